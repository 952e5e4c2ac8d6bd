#include "platform/engine/Pipes.h"

#include <csignal>
#include <cstdio>
#include <iostream>

namespace tw {

#ifndef __EMSCRIPTEN__
namespace {

void Ignore(int) {}

}  // namespace
#endif

void IgnoreBrokenPipes() {
#ifndef __EMSCRIPTEN__
    // A handler that does nothing rather than SIG_IGN: an ignored signal stays ignored in the
    // programs started from here (the browser a link opens), a handled one is reset at exec.
    struct sigaction action = {};
    action.sa_handler = Ignore;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
#endif
}

bool StandardOutputIntact() {
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    return flushed && !std::ferror(stdout) && !std::cout.fail();
}

}  // namespace tw
