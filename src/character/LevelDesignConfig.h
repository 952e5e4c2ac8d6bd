#pragma once

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"

namespace tw {

// The look of a level: rock tints, the saw tint and the sky (our background is a gradient).
// A plain record, stored inside the scene and inside each character template.
struct LevelDesignConfig {
    Color RocksColorTop{0, 0, 0, 0};
    Color RocksColorBottom{0, 0, 0, 0};
    // Each channel 255, far above the usual 0..1: a tint that saturates.
    Color SawColor{255, 255, 255, 255};
    Color BackgroundTop{0.09f, 0.13f, 0.25f, 1};
    Color BackgroundBottom{0.28f, 0.19f, 0.37f, 1};

    bool operator==(const LevelDesignConfig&) const = default;
};

// Written in templates as an object: {"RocksColorTop": "#rrggbb", ...}.
template <>
struct FieldTraits<LevelDesignConfig> {
    static bool Load(const nlohmann::json& j, LevelDesignConfig& out, LoadContext& ctx);
    static void Copy(const LevelDesignConfig& src, LevelDesignConfig& dst, const CloneMap&) {
        dst = src;
    }
};

}  // namespace tw
