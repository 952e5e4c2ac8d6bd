/*
 * Tests how vibration requests become controller rumble, first as plain numbers and then on
 * virtual SDL controllers that record the motor strengths sent to them. The tests attach
 * controllers through VirtualControllers and never hand them to the rumble device, which has to
 * find them through SDL. The fixture skips its tests where SDL's controller support does not start
 * or a real controller is connected.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/device/ControllerRumbleDevice.h"
#include "platform/device/VirtualControllers.h"

namespace tw {
namespace {

using Rumble = ControllerRumbleDevice::Rumble;
using Motors = VirtualControllers::Motors;

constexpr Rumble kTick = ControllerRumbleDevice::kTick;
constexpr uint16_t kBuzz = ControllerRumbleDevice::kBuzzStrength;
// Motors holds strengths without a duration, so the recorded lists tell a tick from a buzz but not
// how long either lasts. Durations are checked on ForRequest alone.
constexpr Motors kTickMotors{kTick.low, kTick.high};
constexpr Motors kBuzzMotors{kBuzz, kBuzz};
constexpr Motors kStopped{0, 0};

TEST(ControllerRumbleTest, RequestsBecomeATickOrAFeelableBuzz) {
    // Zero and negative requests give no rumble, 1 to 10 ms a tick, and anything longer a buzz of
    // at least 120 ms: 11 and 30 both become 120, while 500 stays. The duration has 32 bits, so
    // 2^40 is capped at the maximum; a plain cast would wrap it to 0.
    const struct {
        int64_t request;
        Rumble expected;
    } cases[] = {
        {-5, {}},
        {0, {}},
        {1, kTick},
        {5, kTick},
        {10, kTick},
        {11, {kBuzz, kBuzz, 120}},
        {30, {kBuzz, kBuzz, 120}},
        {500, {kBuzz, kBuzz, 500}},
        {int64_t{1} << 40, {kBuzz, kBuzz, std::numeric_limits<uint32_t>::max()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        Rumble r = ControllerRumbleDevice::ForRequest(c.request);
        EXPECT_EQ(r.low, c.expected.low);
        EXPECT_EQ(r.high, c.expected.high);
        EXPECT_EQ(r.milliseconds, c.expected.milliseconds);
    }
    // The SDL tests tell ticks and buzzes apart by strength, so the two must differ.
    EXPECT_LT(kTick.high, kBuzz);
}

// Covers a tick, a buzz, a repeating pattern and a cancel. Its callers check nothing afterwards:
// getting through without a crash is the result.
void RequestEverything(ControllerRumbleDevice& device) {
    device.Vibrate(5);
    device.Vibrate(30);
    device.Vibrate({0, 30, 100, 30}, 0);
    device.Cancel();
}

TEST(ControllerRumbleTest, BeforeSdlIsUpNothingHappens) {
    // Uses no fixture, because the fixture's VirtualControllers member would start SDL.
    ControllerRumbleDevice device;
    EXPECT_FALSE(device.HasVibrator());
    RequestEverything(device);
}

class ControllerRumbleSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sdl.ok())
            GTEST_SKIP() << "SDL's game-controller subsystem does not start here: " << sdl.error();
        // A real controller could answer HasVibrator and receive the rumbles, which would spoil
        // the tests that expect none.
        if (sdl.Connected() > 0) GTEST_SKIP() << "a real controller is connected";
    }
    // A fatal assertion needs a function returning void, so this records a plain failure and
    // returns the negative number; callers have to check it and stop.
    int Add(bool canRumble, bool open) {
        int pad = sdl.Add(canRumble, open);
        if (pad < 0) ADD_FAILURE() << "SDL refused a virtual controller: " << sdl.error();
        return pad;
    }
    // Declared before the device so that it is destroyed after it, with SDL still running.
    VirtualControllers sdl;
    ControllerRumbleDevice device;
};

TEST_F(ControllerRumbleSdlTest, WithoutAControllerEveryRequestIsDropped) {
    EXPECT_FALSE(device.HasVibrator());
    RequestEverything(device);
}

TEST_F(ControllerRumbleSdlTest, OnlyAnOpenControllerThatRumblesIsUsed) {
    const struct {
        const char* name;
        bool canRumble, open, used;
    } cases[] = {
        {"closed, can rumble", true, false, false},
        {"open, no rumble", false, true, false},
        {"open, can rumble", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case attaches its own single controller, while the same rumble device serves all
        // three. The device therefore has to notice a controller that appears after it was built.
        VirtualControllers fresh;
        ASSERT_TRUE(fresh.ok()) << fresh.error();
        int pad = fresh.Add(c.canRumble, c.open);
        ASSERT_GE(pad, 0) << fresh.error();
        EXPECT_EQ(device.HasVibrator(), c.used);
        device.Vibrate(30);
        EXPECT_EQ(fresh.Rumbles(pad).empty(), !c.used);
    }
}

TEST_F(ControllerRumbleSdlTest, TickBuzzAndCancelReachTheMotors) {
    int pad = Add(true, true);
    if (pad < 0) return;
    device.Vibrate(5);
    device.Vibrate(30);
    device.Cancel();
    EXPECT_EQ(sdl.Rumbles(pad), (std::vector<Motors>{kTickMotors, kBuzzMotors, kStopped}));
}

TEST_F(ControllerRumbleSdlTest, APatternPlaysItsSummedOnTimeOnce) {
    int pad = Add(true, true);
    if (pad < 0) return;
    device.Vibrate({500}, -1);             // no on-segment: nothing
    // Entries alternate off and on, starting with off. Here 5 + 5 = 10 ms on is still a tick, and
    // 5 + 6 = 11 ms below is already a buzz. The repeat index 0 changes nothing: a pattern gives
    // one rumble.
    device.Vibrate({100, 5, 1000, 5}, 0);  // 10 ms on
    device.Vibrate({0, 5, 0, 6}, -1);      // 11 ms on
    EXPECT_EQ(sdl.Rumbles(pad), (std::vector<Motors>{kTickMotors, kBuzzMotors}));
}

TEST_F(ControllerRumbleSdlTest, EveryOpenControllerRumbles) {
    int first = Add(true, true);
    int second = Add(true, true);
    if (first < 0 || second < 0) return;
    // One request has to reach both controllers, and each must record it exactly once.
    device.Vibrate(30);
    EXPECT_EQ(sdl.Rumbles(first), std::vector<Motors>{kBuzzMotors});
    EXPECT_EQ(sdl.Rumbles(second), std::vector<Motors>{kBuzzMotors});
}

}  // namespace
}  // namespace tw
