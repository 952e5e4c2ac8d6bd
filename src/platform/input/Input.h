#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"

namespace tw {

enum class TouchPhase { Began, Moved, Stationary };

// One touch on the screen, in design pixels from the bottom left.
struct Touch {
    int fingerId = 0;
    Vec2 position;
    TouchPhase phase = TouchPhase::Began;
};

// What is held down right now, as the window sees it.
struct PointerSources {
    std::map<long long, Vec2> fingers;  // touch fingers by device finger id
    bool mouseHeld = false;
    Vec2 mousePosition;
    bool spaceHeld = false;
    bool controllerAHeld = false;
};

// Turns what is held into touches: each finger, the left mouse button (at the mouse), the
// space bar and a controller's A button (at the screen centre) is one touch. A source keeps
// its finger id while held; a touch is Began in the first frame it is seen.
class TouchTracker {
public:
    static constexpr int kMouseId = -1, kSpaceId = -2, kControllerId = -3;
    std::vector<Touch> Update(const PointerSources& sources, Vec2 screenCentre);

private:
    std::map<long long, int> fingerIds_;
    std::map<int, Vec2> previous_;
    int nextFingerId_ = 0;
};

// The touches of the current frame, set by the backend before the frame runs, so a touch
// that begins in a frame is seen by that frame's physics steps.
class Input final : public EngineService {
public:
    static Input& Of(Engine& engine) { return engine.GetOrAddService<Input>(); }
    void SetTouches(std::vector<Touch> touches);
    // What the game reads: the touches set, less those the block hides.
    const std::vector<Touch>& touches() const { return visible_; }
    // The touches as set, before the block: what a recording keeps.
    const std::vector<Touch>& touchesSet() const { return touches_; }
    // While something covers the whole game (a full-screen ad) the game reads no touches;
    // buttons still get presses, which reach UiSystem without passing through here. A touch
    // held when the block ends stays hidden until it lifts, so the tap that closed the cover
    // does not also reach the game.
    void SetTouchesBlocked(bool blocked);
    // Keys pressed since the last frame, by name ("F3"): desktop shortcuts.
    void SetKeysPressed(std::vector<std::string> keys) { keysPressed_ = std::move(keys); }
    const std::vector<std::string>& keysPressed() const { return keysPressed_; }
    bool KeyPressed(std::string_view key) const {
        for (const std::string& k : keysPressed_)
            if (k == key) return true;
        return false;
    }

private:
    void Filter();

    std::vector<Touch> touches_, visible_;
    std::vector<int> hidden_;  // ids of fingers held while blocked and not lifted since
    bool blocked_ = false;
    std::vector<std::string> keysPressed_;
};

// The touches on the screen now, in the platform's order.
class InputHelper {
public:
    static std::vector<Touch> GetTouches(Engine& engine) { return Input::Of(engine).touches(); }
};

}  // namespace tw
