#include "app/PageStorage.h"

#include <emscripten.h>

#include <memory>
#include <string>

namespace tw {

// The browser's answer, on the main thread after the frame that asked: 0, or the error's
// number (-1 when it had none).
extern "C" EMSCRIPTEN_KEEPALIVE void tw_page_storage_synced(void* pending, int error) {
    std::unique_ptr<PrefStore::PersistDone> done(static_cast<PrefStore::PersistDone*>(pending));
    if (error == 0)
        (*done)(true, "");
    else
        (*done)(false, "the browser did not keep the save (error " + std::to_string(error) +
                           "): private browsing, or its storage is full");
}

void PersistPageStorage(PrefStore::PersistDone done) {
    auto* pending = new PrefStore::PersistDone(std::move(done));
    // Plain JavaScript: no operators the C++ formatter would split.
    EM_ASM(
        {
            var pending = $0;
            FS.syncfs(
                false, function(err) {
                    var code = 0;
                    if (err) code = err.errno || -1;
                    Module.ccall('tw_page_storage_synced', null, [ 'number', 'number' ],
                                 [ pending, code ]);
                });
        },
        pending);
}

}  // namespace tw
