/*
 * Hand-made SDL events go into a WindowInput, and the tests check what comes out: the held sources
 * that a TouchTracker turns into touches, the presses and releases the UiSystem reports to its
 * observer, and the returned WindowAction with the shortcut keys collected beside it. Small
 * builders make one zeroed event each, so a test sets just the fields it cares about. The fixture
 * gives the same window size to Screen and to the handler, since positions are checked in design
 * pixels. Screen's size is shared static state, so it is set before the events and reset after
 * each test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/render/UiSystem.h"
#include "platform/render/WindowInput.h"

namespace tw {

// GoogleTest finds this through argument-dependent lookup when it prints a failed comparison,
// including a Vec2 inside a tuple. That lookup does not enter an unnamed namespace, so the
// function has to stay outside the one below.
void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}

namespace {

// SDL gives finger positions as fractions of the window from its top left corner, not as pixels;
// the default is the centre.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x = 0.5f, float y = 0.5f) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Positions are window pixels with y down. A `which` of 0 stands for an ordinary mouse.
SDL_Event Mouse(Uint32 type, int x = 100, int y = 100, Uint8 button = SDL_BUTTON_LEFT,
                Uint32 which = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// What SDL makes of a touch when its touch-to-mouse hint is on.
SDL_Event TouchMouse(Uint32 type) {
    // Only `which` tells this event from a real left click, so the handler has to look at it to
    // avoid counting one touch twice.
    return Mouse(type, 100, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
}

// Only the key code is filled in. The scancode stays zero, so a handler that matched on scancodes
// would recognise none of these keys.
SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL puts window events two levels deep: one shared type, with the actual kind in `window.event`.
SDL_Event Window(Uint8 event) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// Also builds SDL_CONTROLLERDEVICEADDED, which has no button. SDL's A button is 0, so the default
// leaves everything but the type zeroed, and the device index reads as 0.
SDL_Event Controller(Uint32 type, Uint8 button = SDL_CONTROLLER_BUTTON_A) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.cbutton.button = button;
    return e;
}

SDL_Event Quit() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    return e;
}

// A portrait phone-shaped window, so design pixels and window pixels differ.
class WindowInputTest : public ::testing::Test {
protected:
    // Screen makes this window 1120 design pixels wide, about 1.56 to a window pixel, so a
    // position passed on unscaled fails the tests.
    static constexpr Vec2 kWindow{720, 1280};
    void SetUp() override {
        Screen::SetWindow(kWindow);
        // Records calls in the order they arrive, each as pointer id, design position, and true
        // for a press or false for a release.
        UiSystem::Of(engine).SetPointerObserver(
            [this](int id, Vec2 p, bool down) { presses.emplace_back(id, p, down); });
    }
    void TearDown() override { Screen::Reset(); }

    WindowAction Send(const SDL_Event& e) { return input.Handle(e, kWindow); }

    // Members are initialised in the order they are declared, so the engine must stay above the
    // input, whose initialiser uses it.
    Engine engine;
    WindowInput input{UiSystem::Of(engine)};
    std::vector<std::tuple<int, Vec2, bool>> presses;
};

TEST_F(WindowInputTest, HoldsWhileAnySourceIsDownAndReleasesWhenTheLastLifts) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        size_t held;
    };
    // Each source that is down counts as one touch. The zero cases fix what must not start a hold:
    // other buttons, a touch's own mouse click, and a key repeat arriving after the release.
    // Lifting an unknown finger must leave the known one held.
    const Case cases[] = {
        {"a finger down", {Finger(SDL_FINGERDOWN, 1)}, 1},
        {"a finger sliding", {Finger(SDL_FINGERDOWN, 1), Finger(SDL_FINGERMOTION, 1, 0.2f)}, 1},
        {"two fingers down", {Finger(SDL_FINGERDOWN, 1), Finger(SDL_FINGERDOWN, 2)}, 2},
        {"one of two fingers up",
         {Finger(SDL_FINGERDOWN, 1), Finger(SDL_FINGERDOWN, 2), Finger(SDL_FINGERUP, 1)},
         1},
        {"the last finger up",
         {Finger(SDL_FINGERDOWN, 1), Finger(SDL_FINGERDOWN, 2), Finger(SDL_FINGERUP, 2),
          Finger(SDL_FINGERUP, 1)},
         0},
        {"a finger up of an unknown id", {Finger(SDL_FINGERDOWN, 1), Finger(SDL_FINGERUP, 9)}, 1},
        {"the left button down", {Mouse(SDL_MOUSEBUTTONDOWN)}, 1},
        {"the left button down and up", {Mouse(SDL_MOUSEBUTTONDOWN), Mouse(SDL_MOUSEBUTTONUP)}, 0},
        {"the right button down", {Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT)}, 0},
        {"a touch's mouse click", {TouchMouse(SDL_MOUSEBUTTONDOWN)}, 0},
        {"a touch's mouse release under a finger",
         {Finger(SDL_FINGERDOWN, 1), TouchMouse(SDL_MOUSEBUTTONUP)},
         1},
        {"space down", {Key(SDL_KEYDOWN, SDLK_SPACE)}, 1},
        {"space down and up", {Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYUP, SDLK_SPACE)}, 0},
        {"space repeating after its release",
         {Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYUP, SDLK_SPACE),
          Key(SDL_KEYDOWN, SDLK_SPACE, true)},
         0},
        {"the controller's A down", {Controller(SDL_CONTROLLERBUTTONDOWN)}, 1},
        {"the controller's A down and up",
         {Controller(SDL_CONTROLLERBUTTONDOWN), Controller(SDL_CONTROLLERBUTTONUP)},
         0},
        {"the controller's B down",
         {Controller(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B)},
         0},
        {"mouse and finger, the finger up",
         {Finger(SDL_FINGERDOWN, 1), Mouse(SDL_MOUSEBUTTONDOWN), Finger(SDL_FINGERUP, 1)},
         1},
        {"mouse and finger, both up",
         {Finger(SDL_FINGERDOWN, 1), Mouse(SDL_MOUSEBUTTONDOWN), Finger(SDL_FINGERUP, 1),
          Mouse(SDL_MOUSEBUTTONUP)},
         0},
        {"finger, mouse and space, the mouse and space up",
         {Finger(SDL_FINGERDOWN, 1), Mouse(SDL_MOUSEBUTTONDOWN), Key(SDL_KEYDOWN, SDLK_SPACE),
          Mouse(SDL_MOUSEBUTTONUP), Key(SDL_KEYUP, SDLK_SPACE)},
         1},
        // Losing the window does not lift anything: the release comes when the player lets go.
        {"focus lost while held",
         {Finger(SDL_FINGERDOWN, 1), Mouse(SDL_MOUSEBUTTONDOWN),
          Window(SDL_WINDOWEVENT_FOCUS_LOST)},
         2},
        {"hidden and minimised while held",
         {Key(SDL_KEYDOWN, SDLK_SPACE), Window(SDL_WINDOWEVENT_HIDDEN),
          Window(SDL_WINDOWEVENT_MINIMIZED)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new input for each case, because many cases end with something still held, which would
        // add to the next count. Send would feed the fixture's shared input instead.
        WindowInput fresh(UiSystem::Of(engine));
        for (const SDL_Event& e : c.events) fresh.Handle(e, kWindow);
        // The tracker is new as well and sees only the state after the last event, so the size
        // counts what is still down, not what was pressed on the way.
        EXPECT_EQ(TouchTracker().Update(fresh.sources(), Screen::Center()).size(), c.held);
    }
}

TEST_F(WindowInputTest, AFingerIsAtItsFractionOfTheWindowInDesignPixels) {
    const float w = Screen::Width(), h = Screen::Height();
    struct Case {
        Vec2 fraction, design;
    };
    // Design y runs upwards from the bottom, so the fraction (0.25, 0.75) lands at (w / 4, h / 4).
    // These fractions give whole window pixels, here 180 and 960, so the mouse's integer cast
    // loses nothing.
    const Case cases[] = {
        {{0, 0}, {0, h}},
        {{1, 1}, {w, 0}},
        {{0.5f, 0.5f}, {w / 2, h / 2}},
        {{0.25f, 0.75f}, {w / 4, h / 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fraction.x << ", " << c.fraction.y);
        // Neither the finger nor the button is lifted between cases, so a repeated press has to
        // replace the stored position.
        Send(Finger(SDL_FINGERDOWN, 1, c.fraction.x, c.fraction.y));
        // The mouse at the same window pixel lands on the same design point.
        Send(Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.fraction.x * kWindow.x),
                   static_cast<int>(c.fraction.y * kWindow.y)));
        // at() throws when finger 1 is not held, which fails the test rather than reading a
        // made-up position.
        const Vec2 finger = input.sources().fingers.at(1);
        EXPECT_NEAR(finger.x, c.design.x, 1e-2);
        EXPECT_NEAR(finger.y, c.design.y, 1e-2);
        EXPECT_NEAR(input.sources().mousePosition.x, c.design.x, 1e-2);
        EXPECT_NEAR(input.sources().mousePosition.y, c.design.y, 1e-2);
    }
}

TEST_F(WindowInputTest, TheInterfaceHearsEachPressAndReleaseOnce) {
    // The id needs more than 32 bits, and its low 32 bits are 5. The cast comes first because
    // shifting a plain int by 40 is undefined.
    const SDL_FingerID device = (SDL_FingerID{1} << 40) + 5;
    Send(Finger(SDL_FINGERDOWN, device, 0.5f, 0.5f));
    Send(Finger(SDL_FINGERMOTION, device, 0.25f, 0.5f));
    Send(TouchMouse(SDL_MOUSEBUTTONDOWN));
    Send(Key(SDL_KEYDOWN, SDLK_SPACE));
    Send(Key(SDL_KEYDOWN, SDLK_SPACE, true));
    Send(Key(SDL_KEYUP, SDLK_SPACE));
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 0, 1280));
    Send(Finger(SDL_FINGERUP, device, 0.25f, 0.5f));

    const Vec2 c = Screen::Center();
    // Eight events leave five entries: the motion, the touch's mouse click and the repeated space
    // are silent. The finger's release is reported where it slid to, a quarter of the width, which
    // is half the centre's x. The mouse press at window pixel (0, 1280) is the bottom left corner,
    // design (0, 0), and has no release because the button stays down.
    const std::vector<std::tuple<int, Vec2, bool>> expected = {
        {5, c, true},  // a finger's pointer keeps the low bits of the device's id
        {TouchTracker::kSpaceId, c, true},
        {TouchTracker::kSpaceId, c, false},
        {TouchTracker::kMouseId, {0, 0}, true},
        {5, {c.x / 2, c.y}, false},
    };
    EXPECT_EQ(presses, expected);
}

TEST_F(WindowInputTest, AsksTheWindowToQuitMuteAndSoOnAndCollectsShortcutKeys) {
    struct Case {
        const char* what;
        SDL_Event event;
        WindowAction action;
        std::vector<std::string> keys;
    };
    // Repeats are not treated alike: Esc and F11 give their action again, while a held M must not
    // flip the sound back and forth and a held F3 is collected once. Hidden alone asks for
    // nothing, though shown counts as restored.
    const Case cases[] = {
        {"window closed", Quit(), WindowAction::Quit, {}},
        {"Esc", Key(SDL_KEYDOWN, SDLK_ESCAPE), WindowAction::Quit, {}},
        {"Esc repeating", Key(SDL_KEYDOWN, SDLK_ESCAPE, true), WindowAction::Quit, {}},
        {"F11", Key(SDL_KEYDOWN, SDLK_F11), WindowAction::ToggleFullscreen, {}},
        {"F11 repeating", Key(SDL_KEYDOWN, SDLK_F11, true), WindowAction::ToggleFullscreen, {}},
        {"M", Key(SDL_KEYDOWN, SDLK_m), WindowAction::ToggleMute, {}},
        {"M repeating", Key(SDL_KEYDOWN, SDLK_m, true), WindowAction::None, {}},
        {"M up", Key(SDL_KEYUP, SDLK_m), WindowAction::None, {}},
        {"F3", Key(SDL_KEYDOWN, SDLK_F3), WindowAction::None, {"F3"}},
        {"F3 repeating", Key(SDL_KEYDOWN, SDLK_F3, true), WindowAction::None, {}},
        {"minimised", Window(SDL_WINDOWEVENT_MINIMIZED), WindowAction::Minimised, {}},
        {"restored", Window(SDL_WINDOWEVENT_RESTORED), WindowAction::Restored, {}},
        {"shown", Window(SDL_WINDOWEVENT_SHOWN), WindowAction::Restored, {}},
        {"hidden", Window(SDL_WINDOWEVENT_HIDDEN), WindowAction::None, {}},
        {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), WindowAction::FocusGained, {}},
        {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), WindowAction::FocusLost, {}},
        {"controller plugged in",
         Controller(SDL_CONTROLLERDEVICEADDED),
         WindowAction::ControllerAdded,
         {}},
        {"a finger", Finger(SDL_FINGERDOWN, 1), WindowAction::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the fixture's input, and the event must be sent before its keys are
        // taken.
        EXPECT_EQ(Send(c.event), c.action);
        // Taking the keys must also empty the list: otherwise the F3 from one case would show up
        // again in the repeating case after it.
        EXPECT_EQ(input.TakeKeysPressed(), c.keys);
    }
}

}  // namespace
}  // namespace tw
