// Writes preferences as fast as it can until killed; after each successful FlushAndWait it
// prints the counter value that is now on disk, one line at a time.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/prefs/PrefStore.h"

int main(int argc, char** argv) {
    using namespace std::chrono;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PREFS_DB\n", argv[0]);
        return 2;
    }
    auto store = tw::PrefStore::Open({.path = argv[1], .commitDelay = milliseconds(5)});
    const int start = store->GetInt("counter", 0);
    // Bounded, so a parent that never kills it does not leave it running.
    const auto deadline = steady_clock::now() + seconds(30);
    for (int i = start + 1; i < start + 2'000'000 && steady_clock::now() < deadline; ++i) {
        store->SetInt("counter", i);
        store->SetString("label", "round " + std::to_string(i));
        store->SetInt("slot" + std::to_string(i % 16), i);
        if (i % 3 == 0) store->DeleteKey("slot" + std::to_string((i + 5) % 16));
        if (i % 4 == 0 && store->FlushAndWait()) {
            std::printf("%d\n", i);
            std::fflush(stdout);
        }
    }
    return 0;
}
