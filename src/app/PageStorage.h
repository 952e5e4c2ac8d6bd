#pragma once

#include "platform/prefs/PrefStore.h"

namespace tw {

// The page's saved files live in IndexedDB, mounted at /data: a commit reaches the browser's
// memory, and is durable once the file system is synced back to IndexedDB. The store calls
// this after each commit; it reports when the browser has written (or refused: private
// mode, a full quota), which the store turns into its save notice.
void PersistPageStorage(PrefStore::PersistDone done);

}  // namespace tw
