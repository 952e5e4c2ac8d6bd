#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/prefs/PrefStore.h"

namespace tw::test {

// A key's stored value as the tests write it into a store and read it back: nothing, a
// number or a text.
using Stored = std::optional<PrefStore::Value>;

// Stores the value under `key` in place of what was there (nothing: the key is deleted).
inline void PutStored(PrefStore& store, const char* key, const Stored& value) {
    store.DeleteKey(key);
    if (!value) return;
    if (const int* i = std::get_if<int>(&*value))
        store.SetInt(key, *i);
    else
        store.SetString(key, std::get<std::string>(*value));
}

inline Stored GetStored(const PrefStore& store, const char* key) {
    for (const auto& [k, v] : store.Entries())
        if (k == key) return v;
    return std::nullopt;
}

}  // namespace tw::test
