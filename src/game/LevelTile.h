#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// On every tile template: the level's complexity decides how many of its saws stay.
class LevelTile : public Component {
public:
    Ref<GameObject> Background;
    int Complexity = 0;
    // The fairest first: the first round(Complexity / 10) stay, the rest are switched off.
    std::vector<Ref<GameObject>> Saws;

    static void Reflect(TypeBuilder<LevelTile>& b);
    void Start() override;
    // How many saws a tile keeps at a complexity: tenths, halves to even.
    static int SawsKept(int complexity);
};

}  // namespace tw
