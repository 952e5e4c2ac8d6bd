/*
 * Reads a level's colours from a JSON object by matching each key against a table of member
 * pointers. A bad entry fails the result but does not stop the loop, so one load can report
 * several mistakes. Keys left out keep the colour already in the output.
 */
#include "character/LevelDesignConfig.h"

#include <nlohmann/json.hpp>

namespace tw {

bool FieldTraits<LevelDesignConfig>::Load(const nlohmann::json& j, LevelDesignConfig& out,
                                          LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error(ctx.location, "expected an object of colours");
        return false;
    }
    struct Entry {
        const char* name;
        Color LevelDesignConfig::*field;
    };
    static const Entry entries[] = {{"RocksColorTop", &LevelDesignConfig::RocksColorTop},
                                    {"RocksColorBottom", &LevelDesignConfig::RocksColorBottom},
                                    {"SawColor", &LevelDesignConfig::SawColor},
                                    {"BackgroundTop", &LevelDesignConfig::BackgroundTop},
                                    {"BackgroundBottom", &LevelDesignConfig::BackgroundBottom}};
    bool ok = true;
    // Each key extends the location from this saved path, so errors name the exact field and
    // sibling keys don't pile up; it is put back before returning.
    std::string base = ctx.location;
    for (auto& [key, value] : j.items()) {
        const Entry* entry = nullptr;
        for (const Entry& e : entries)
            if (key == e.name) entry = &e;
        ctx.location = base + "." + key;
        if (!entry) {
            ctx.Error(ctx.location, "unknown field");
            ok = false;
            continue;
        }
        // Load stands left of && so that it still runs after an earlier entry has failed.
        ok = FieldTraits<Color>::Load(value, out.*(entry->field), ctx) && ok;
    }
    ctx.location = base;
    return ok;
}

}  // namespace tw
