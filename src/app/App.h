#pragma once

namespace tw {

// The whole program: command line, data folder, store, engine, backend. Returns the exit code.
int RunApp(int argc, char** argv);

}  // namespace tw
