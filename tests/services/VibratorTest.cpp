/*
 * Checks that Vibrator turns its requests into the right calls on a VibrationDevice, using a
 * device that records what it receives. A Vibrator object talks to the device given to its
 * constructor, while the static MakeVibration functions share one instance that takes the
 * installed device at its first use and keeps it. A test of the static functions must therefore
 * install its device before the first such call. The fixture resets both the installed device and
 * the shared instance around each test, since they outlive it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <type_traits>
#include <vector>

#include "platform/device/VibrationDevice.h"
#include "services/Vibrator.h"
#include "support/LogCapture.h"

namespace tw {

using Call = RecordingVibrationDevice::Call;
using Kind = RecordingVibrationDevice::Kind;

// Lets GoogleTest print a failed comparison readably, for example "VibratePattern(50 5 repeat 0)".
// It is found through the namespace of Call's enclosing class, so it has to stay in tw, outside
// the unnamed namespace.
void PrintTo(const Call& c, std::ostream* os) {
    // Indexed by the value of Kind, so the names must keep the order of that enum.
    static const char* const kNames[] = {"Vibrate", "VibratePattern", "Cancel", "HasVibrator"};
    *os << kNames[static_cast<int>(c.kind)] << "(";
    for (int64_t d : c.durations) *os << d << " ";
    *os << "repeat " << c.repeat << ")";
}

namespace {

// Durations travel as the platform's 64-bit type all the way down.
static_assert(std::is_same_v<decltype(Call::durations)::value_type, int64_t>);
static_assert(std::is_invocable_v<void (Vibrator::*)(int64_t), Vibrator&, int64_t>);
static_assert(std::is_invocable_v<void (VibrationDevice::*)(int64_t), VibrationDevice&, int64_t>);

// The expected record of a single one-shot vibration; repeat keeps the default that Call gives it.
Call Buzz(int64_t ms) {
    return {Kind::Vibrate, {ms}};
}

class VibratorTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // Resetting afterwards too keeps the shared Vibrator from holding on to the fixture's device,
    // which is destroyed with the fixture.
    void TearDown() override { Fresh(); }
    static void Fresh() {
        VibrationDevice::Install(nullptr);
        Vibrator::ResetInstanceForTesting();
    }
    RecordingVibrationDevice device;
};

struct StrengthCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; the
    // static cases ignore the argument.
    void (*request)(Vibrator&);
    int64_t milliseconds;
};

TEST_F(VibratorTest, LightIsFiveAndHardThirtyMilliseconds) {
    const StrengthCase cases[] = {
        {"static light", [](Vibrator&) { Vibrator::MakeVibrationLight(); }, 5},
        {"static hard", [](Vibrator&) { Vibrator::MakeVibrationHard(); }, 30},
        {"instance light", [](Vibrator& v) { v.VibrateLight(); }, 5},
        {"instance hard", [](Vibrator& v) { v.VibrateHard(); }, 30},
    };
    VibrationDevice::Install(&device);
    Vibrator instance(&device);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the record would grow from case to case and the comparison with a single
        // call would fail from the second case on.
        device.Clear();
        c.request(instance);
        EXPECT_EQ(device.calls(), std::vector<Call>{Buzz(c.milliseconds)});
    }
}

TEST_F(VibratorTest, DurationsBeyondThirtyTwoBitsArriveIntact) {
    // The low 32 bits of 2^40 are all zero, so a narrowing to 32 bits anywhere on the way would
    // arrive as 0 and be noticed.
    const int64_t longest = int64_t{1} << 40;
    Vibrator(&device).Vibrate(longest);
    EXPECT_EQ(device.calls(), std::vector<Call>{Buzz(longest)});
}

// Two equal requests in a row must stay two calls: nothing is merged, and a stronger request does
// not replace a weaker one.
TEST_F(VibratorTest, EveryRequestInAFrameReachesTheDevice) {
    VibrationDevice::Install(&device);
    Vibrator::MakeVibrationLight();
    Vibrator::MakeVibrationLight();
    Vibrator::MakeVibrationHard();
    EXPECT_EQ(device.calls(), (std::vector<Call>{Buzz(5), Buzz(5), Buzz(30)}));
}

TEST_F(VibratorTest, PatternsAndCancelAreForwarded) {
    Vibrator v(&device);
    // The two patterns differ in length and in repeat value, so a fixed or dropped argument would
    // show up in the record.
    v.Vibrate({0, 30, 100, 30}, -1);
    v.Vibrate({50, 5}, 0);
    v.Cancel();
    EXPECT_EQ(device.calls(), (std::vector<Call>{{Kind::VibratePattern, {0, 30, 100, 30}, -1},
                                                 {Kind::VibratePattern, {50, 5}, 0},
                                                 {Kind::Cancel, {}}}));
}

TEST_F(VibratorTest, HasVibratorIsTheDevicesAnswer) {
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        device.Clear();
        device.hasVibrator = answer;
        EXPECT_EQ(Vibrator(&device).HasVibrator(), answer);
        // The question itself is recorded, which proves that the device is asked and that no
        // vibration is started to find out.
        EXPECT_EQ(device.calls(), (std::vector<Call>{{Kind::HasVibrator, {}}}));
    }
}

TEST_F(VibratorTest, WithoutADeviceEveryOperationIsSilent) {
    test::LogCapture log;
    // Covers both ways of having no device: null passed to the constructor here, and none
    // installed for the static calls below.
    Vibrator v(nullptr);
    v.VibrateLight();
    v.VibrateHard();
    v.Vibrate(30);
    v.Vibrate({0, 30}, 0);
    v.Cancel();
    EXPECT_FALSE(v.HasVibrator());
    Vibrator::MakeVibrationLight();
    Vibrator::MakeVibrationHard();
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(VibratorTest, ADeviceInstalledAfterFirstUseIsNeverTaken) {
    // This first call creates the shared instance while nothing is installed, and that absence is
    // kept just as a device would be.
    Vibrator::MakeVibrationLight();
    VibrationDevice::Install(&device);
    Vibrator::MakeVibrationLight();
    Vibrator::MakeVibrationHard();
    EXPECT_TRUE(device.calls().empty());
}

TEST_F(VibratorTest, TheDeviceTakenAtFirstUseServesTheWholeRun) {
    RecordingVibrationDevice later;
    VibrationDevice::Install(&device);
    Vibrator::MakeVibrationLight();
    VibrationDevice::Install(&later);
    Vibrator::MakeVibrationHard();
    // Even removing the installed device changes nothing: the last light request still reaches the
    // first one, giving 5, 30, 5 there.
    VibrationDevice::Install(nullptr);
    Vibrator::MakeVibrationLight();
    EXPECT_EQ(device.calls(), (std::vector<Call>{Buzz(5), Buzz(30), Buzz(5)}));
    EXPECT_TRUE(later.calls().empty());
}

}  // namespace
}  // namespace tw
