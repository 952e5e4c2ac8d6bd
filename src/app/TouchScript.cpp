/*
 * Turns a text of timed holds into touches. Parse accepts the whole list or nothing, and Apply,
 * called once per frame, compares the game time with each stored hold and passes the resulting
 * finger through the tracker to the input.
 */
#include "app/TouchScript.h"

#include <cstdlib>
#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"

namespace tw {

std::optional<TouchScript> TouchScript::Parse(const std::string& text) {
    TouchScript script;
    std::stringstream list(text);
    double last = -1;
    for (std::string item; std::getline(list, item, ',');) {
        // The search starts at 1 so a leading minus stays with the number: "-1-2" splits into -1
        // and 2, and the range test then refuses it.
        size_t dash = item.find('-', 1);
        if (dash == std::string::npos) return std::nullopt;
        std::string a = item.substr(0, dash), b = item.substr(dash + 1);
        char* endA = nullptr;
        char* endB = nullptr;
        double from = std::strtod(a.c_str(), &endA), to = std::strtod(b.c_str(), &endB);
        // The negated comparisons also refuse NaN. A hold may start exactly where the last ended,
        // as in "1-2,2-3".
        if (a.empty() || b.empty() || *endA || *endB || !(from >= 0) || !(to > from) || from < last)
            return std::nullopt;
        script.holds_.emplace_back(from, to);
        last = to;
    }
    if (script.holds_.empty()) return std::nullopt;
    return script;
}

void TouchScript::Apply(Engine& engine) {
    double now = engine.time().time();
    PointerSources sources;
    // The end is exclusive: for 0.5-1.2 the finger is down at 0.5 and gone at 1.2.
    for (auto& [from, to] : holds_)
        if (now >= from && now < to) sources.fingers[0] = Screen::Center();
    Input::Of(engine).SetTouches(tracker_.Update(sources, Screen::Center()));
}

}  // namespace tw
