#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/Input.h"

namespace tw {

class Engine;

// `--touches 0.5-1.2,2-2.4`: one touch at the screen centre held from game second A to B,
// then from C to D, and so on: scripted play for tests and bug reports.
class TouchScript {
public:
    // Nullopt for text that is not a list of increasing A-B pairs.
    static std::optional<TouchScript> Parse(const std::string& text);
    // Sets this frame's touches from the game time reached so far.
    void Apply(Engine& engine);
    const std::vector<std::pair<double, double>>& holds() const { return holds_; }

private:
    std::vector<std::pair<double, double>> holds_;
    TouchTracker tracker_;
};

}  // namespace tw
