#pragma once

#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/input/Input.h"

union SDL_Event;

namespace tw {

class UiSystem;

// What an event asks of the window itself, for the backend to carry out.
enum class WindowAction {
    None,
    Quit,
    ToggleMute,
    ToggleFullscreen,
    Minimised,
    Restored,
    FocusGained,
    FocusLost,
    ControllerAdded,  // open the controller at the event's device index
};

// The window's events as the game sees them: fingers, the left mouse button, the space bar
// and a controller's A button held (in design pixels, through the current Screen), each
// press and release passed on to the interface, and the shortcut keys pressed. Touches
// SDL synthesises as mouse events and key repeats are ignored: a touch is already a finger,
// and a held key is one press.
class WindowInput {
public:
    explicit WindowInput(UiSystem& ui) : ui_(ui) {}

    // One event; `windowSize` is the window's size in window pixels (a finger's position
    // comes as a fraction of it).
    WindowAction Handle(const SDL_Event& event, Vec2 windowSize);

    const PointerSources& sources() const { return sources_; }
    // The keys pressed since the last call, by name ("F3").
    std::vector<std::string> TakeKeysPressed();

private:
    WindowAction Key(const SDL_Event& event);
    void MouseButton(const SDL_Event& event);
    void Finger(const SDL_Event& event, Vec2 windowSize);
    void CentrePointer(int pointerId, bool down);
    static WindowAction Window(const SDL_Event& event);

    UiSystem& ui_;
    PointerSources sources_;
    std::vector<std::string> keysPressed_;
};

}  // namespace tw
