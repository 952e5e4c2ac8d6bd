#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tw {

// Named object layers (at most 16, one collision category bit each). Project-wide, set once
// from the engine settings at start-up.
class Layers {
public:
    static constexpr int kCount = 16;

    static void SetNames(const std::vector<std::string>& names);
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names are ignored.
    static unsigned Mask(const std::vector<std::string>& names);
};

}  // namespace tw
