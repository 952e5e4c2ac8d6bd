#pragma once

namespace tw {

// From here on a write to a pipe or a socket whose reader has gone (a TLS fetch cut off at
// exit, `| head` that has read enough) fails with EPIPE where it is made, to be handled
// there, instead of ending the process with SIGPIPE before its last save. For the whole
// process; call it first thing. Nothing to do in a page.
void IgnoreBrokenPipes();

// Flushes the standard output; false when a write to it failed at any time.
bool StandardOutputIntact();

}  // namespace tw
