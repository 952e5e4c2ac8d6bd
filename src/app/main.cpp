#include <cstdio>

#include "app/App.h"
#include "platform/engine/Pipes.h"

int main(int argc, char** argv) {
    tw::IgnoreBrokenPipes();
    int code = tw::RunApp(argc, argv);
    // A run whose output was cut off did not do all it was asked: never a silent success.
    if (!tw::StandardOutputIntact() && code == 0) {
        std::fputs(
            "tumblewick: the standard output could not be written in full (its reader is gone, "
            "or the disk is full).\n",
            stderr);
        code = 1;
    }
    return code;
}
