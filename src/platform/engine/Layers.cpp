/*
 * Keeps one process-wide table of layer names, indexed by layer number, which SetNames rewrites
 * whole and the lookups read.
 */
#include "platform/engine/Layers.h"

#include <array>
#include <mutex>

namespace tw {

namespace {

std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names{"Default"};
    return names;
}

}  // namespace

void Layers::SetNames(const std::vector<std::string>& names) {
    auto& table = Names();
    // A shorter list blanks the remaining slots, so no earlier name survives; entries past the
    // sixteenth are dropped.
    for (size_t i = 0; i < table.size(); ++i) table[i] = i < names.size() ? names[i] : "";
    if (table[0].empty()) table[0] = "Default";
}

int Layers::NameToLayer(std::string_view name) {
    auto& table = Names();
    // Unnamed slots are skipped, so an empty name gives -1; a duplicate name resolves to its
    // lowest index.
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i].empty() && table[i] == name) return static_cast<int>(i);
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return "";
    return Names()[static_cast<size_t>(layer)];
}

unsigned Layers::Mask(const std::vector<std::string>& names) {
    unsigned mask = 0;
    for (const std::string& n : names) {
        int layer = NameToLayer(n);
        // Shifting by -1 would be undefined. Layers 0 and 3 give 1 | 8 = 9.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

}  // namespace tw
