/*
 * Translates SDL events into held-pointer state, interface presses and actions for the window's
 * owner. Handle sorts events by type: mouse, finger, space bar and controller A update sources_
 * and call UiSystem, while quit, mute, fullscreen and window changes come back as a WindowAction.
 * Mouse and finger positions go through Design first, so both sources_ and the interface get
 * design pixels.
 */
#include "platform/render/WindowInput.h"

#include <SDL.h>

#include "platform/render/Screen.h"
#include "platform/render/UiSystem.h"

namespace tw {

namespace {

Vec2 Design(float windowX, float windowY) {
    return Screen::Current().WindowToDesign({windowX, windowY});
}

}  // namespace

WindowAction WindowInput::Handle(const SDL_Event& e, Vec2 windowSize) {
    switch (e.type) {
        case SDL_QUIT:
            return WindowAction::Quit;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return Key(e);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            MouseButton(e);
            break;
        case SDL_MOUSEMOTION:
            // SDL also reports touches as mouse motion under this id; taking them would drag
            // mousePosition along with a finger that is already tracked in fingers.
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                sources_.mousePosition =
                    Design(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            Finger(e, windowSize);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            return WindowAction::ControllerAdded;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                sources_.controllerAHeld = e.type == SDL_CONTROLLERBUTTONDOWN;
                // The A button has no position of its own, so it acts as a pointer at the screen's
                // centre, with its own id to keep its press apart from the others.
                CentrePointer(TouchTracker::kControllerId, sources_.controllerAHeld);
            }
            break;
        case SDL_WINDOWEVENT:
            return Window(e);
        default:
            break;
    }
    return WindowAction::None;
}

std::vector<std::string> WindowInput::TakeKeysPressed() {
    std::vector<std::string> keys;
    // Swapping with the empty local list hands the names over and clears the member in one step,
    // so each press is reported once.
    keys.swap(keysPressed_);
    return keys;
}

WindowAction WindowInput::Key(const SDL_Event& e) {
    const SDL_Keycode key = e.key.keysym.sym;
    if (e.type == SDL_KEYUP) {
        // Space is the one key with held state to clear; the other shortcuts act on the press
        // alone.
        if (key == SDLK_SPACE) {
            sources_.spaceHeld = false;
            CentrePointer(TouchTracker::kSpaceId, false);
        }
        return WindowAction::None;
    }
    // Esc and F11 act on key repeats too; the rest wait for a fresh press.
    if (key == SDLK_ESCAPE) return WindowAction::Quit;
    if (key == SDLK_F11) return WindowAction::ToggleFullscreen;
    // Without this, a held space bar would send PointerDown again on each repeat, and a held M
    // would keep flipping the mute.
    if (e.key.repeat) return WindowAction::None;
    if (key == SDLK_F3) keysPressed_.push_back("F3");
    if (key == SDLK_m) return WindowAction::ToggleMute;
    if (key == SDLK_SPACE) {
        sources_.spaceHeld = true;
        CentrePointer(TouchTracker::kSpaceId, true);
    }
    return WindowAction::None;
}

void WindowInput::MouseButton(const SDL_Event& e) {
    if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    sources_.mouseHeld = down;
    sources_.mousePosition = Design(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    if (down)
        ui_.PointerDown(TouchTracker::kMouseId, sources_.mousePosition);
    else
        ui_.PointerUp(TouchTracker::kMouseId, sources_.mousePosition);
}

void WindowInput::Finger(const SDL_Event& e, Vec2 windowSize) {
    // Finger coordinates are fractions of the window: (0.5, 0.25) in an 800x600 window is window
    // pixel (400, 150), which Design then converts.
    const Vec2 p = Design(e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y);
    // The full id keys sources_.fingers, while the interface gets the low 30 bits, which are never
    // negative: 0x40000005 becomes 5.
    const auto id = static_cast<long long>(e.tfinger.fingerId);
    // The interface's pointer ids are ints; the low bits tell a device's fingers apart.
    const int pointer = static_cast<int>(id & 0x3FFFFFFF);
    if (e.type == SDL_FINGERUP) {
        sources_.fingers.erase(id);
        ui_.PointerUp(pointer, p);
        return;
    }
    if (e.type == SDL_FINGERDOWN) ui_.PointerDown(pointer, p);
    // Down and motion both end here, adding the finger or moving it; motion is not passed to the
    // interface, which compares only the press and release points.
    sources_.fingers[id] = p;
}

// Press and release use the same point, so a tap of space or A clicks the button at the screen's
// centre, provided the same one is found there both times.
void WindowInput::CentrePointer(int pointerId, bool down) {
    if (down)
        ui_.PointerDown(pointerId, Screen::Center());
    else
        ui_.PointerUp(pointerId, Screen::Center());
}

WindowAction WindowInput::Window(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            return WindowAction::Minimised;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            return WindowAction::Restored;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return WindowAction::FocusGained;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return WindowAction::FocusLost;
        default:
            return WindowAction::None;
    }
}

}  // namespace tw
