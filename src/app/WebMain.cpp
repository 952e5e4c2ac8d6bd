// The page's entry: a browser never lets a loop block, so the frames run from its own main
// loop (emscripten_set_main_loop), one Backend::Frame each. The saved state lives in
// IndexedDB: /data is mounted from it and read back in full before the game starts, so the
// store never writes before it has read the saved file.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/engine/Debug.h"

namespace {

std::vector<std::string> gArgs;
std::unique_ptr<tw::App> gApp;

// The run is over (or never started): the page hears its exit code.
void End(int code) {
    gApp.reset();
    emscripten_cancel_main_loop();
    // The store's last commit came with its closing, while an earlier sync may still have
    // been out: one more sync takes the files as they are now.
    EM_ASM({
        FS.syncfs(
            false, function(err) {
                if (err) console.warn('The last save did not reach the browser storage: ' + err);
            });
    });
    EM_ASM(
        {
            if (Module.onGameEnded) Module.onGameEnded($0);
        },
        code);
}

// A window's frame is one per display refresh. Headless (the bot measuring itself, a replay)
// runs frames back to back and gives the browser its turn every few milliseconds.
bool gHeadless = false;
constexpr double kHeadlessSliceMs = 12;

void Step() {
    tw::Backend& backend = gApp->backend();
    const double until = emscripten_get_now() + (gHeadless ? kHeadlessSliceMs : 0);
    do {
        if (!backend.Frame()) {
            End(gApp->Finish(backend.Close()));
            return;
        }
    } while (emscripten_get_now() < until);
    gApp->Pump();
}

// A page put in the background may be closed without another frame: save now.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (gApp && event->hidden) gApp->Save();
    return EM_FALSE;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tw_start(int readOk) {
    if (!readOk)
        tw::Debug::LogError(
            "The browser's storage could not be read: this visit plays without its saved "
            "progress.");
    std::vector<char*> argv;
    for (std::string& a : gArgs) argv.push_back(a.data());
    tw::ParsedOptions parsed = tw::ParseAppOptions(static_cast<int>(argv.size()), argv.data());
    if (!parsed.options) {
        End(parsed.exitCode);
        return;
    }
    gHeadless = parsed.options->headless;
    gApp = std::make_unique<tw::App>(std::move(*parsed.options));
    if (!gApp->Start()) {
        End(gApp->Finish(gApp->exitCode()));
        return;
    }
    if (!gApp->backend().Open(gApp->engine(), gApp->runOptions())) {
        End(gApp->Finish(gApp->backend().Close()));
        return;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    // 0: at the browser's display rate, through requestAnimationFrame.
    emscripten_set_main_loop(Step, 0, 0);
    // Headless has no display to wait for: the next turn comes as soon as the browser has
    // had its own.
    if (gHeadless) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

int main(int argc, char** argv) {
    gArgs.assign(argv, argv + argc);
    EM_ASM({
        FS.mkdir('/data');
        FS.mount(IDBFS, {}, '/data');
        FS.syncfs(
            true, function(err) {
                if (err) console.error('Reading the saved state failed: ' + err);
                Module.ccall('tw_start', null, ['number'], [err ? 0 : 1]);
            });
    });
    return 0;
}
