/*
 * Checks the small interface effects by running an engine with hand-picked frame times and
 * comparing alpha, position, scale, fill or visibility with values worked out frame by frame. Most
 * tests build a hidden object, set the effect's fields, show it and then count frames from that
 * moment. Frame 1 is where an effect stands at its start, so a timed change of n frames is
 * complete in frame n + 1. Several tests show the object again to tell what restarts from what
 * happens once.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "effects/AnimatedHint.h"
#include "effects/BlinkPanel.h"
#include "effects/DelayedDisabler.h"
#include "effects/EffectTypes.h"
#include "effects/FadeIn.h"
#include "effects/FramerateControl.h"
#include "effects/ProgressVisualizer.h"
#include "effects/SelfDestroyer.h"
#include "effects/TextJumpUp.h"
#include "effects/TextPulseOnEnabled.h"
#include "platform/device/VibrationDevice.h"
#include "platform/engine/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Text.h"
#include "platform/render/UiSystem.h"
#include "services/Vibrator.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

// Binary-exact frame time, so timers land on zero without rounding.
constexpr float kDt = 1.0f / 32;

// Holds an engine with the render and effect types registered and a vibration device that records
// its calls instead of making them.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        RegisterEffectTypes();
        VibrationDevice::Install(&vibrations);
        // Drops any Vibrator left by an earlier test, so that the one used here starts with the
        // recording device in place.
        Vibrator::ResetInstanceForTesting();
    }
    void TearDown() override {
        // The Vibrator goes first and the device after it, while the recording device, a member of
        // this fixture, still exists.
        Vibrator::ResetInstanceForTesting();
        VibrationDevice::Install(nullptr);
    }

    // A UI element created hidden, so its fields are set before it is first shown, as a
    // screen's or template's are.
    GameObject* Element(const char* name, GameObject* parent = nullptr) {
        GameObject* o = engine.CreateGameObject(name, parent);
        o->SetActive(false);
        o->AddComponent<RectTransform>();
        return o;
    }
    // Hides and shows with no frame in between, so whatever has restarted afterwards was restarted
    // by the showing itself and not by an update.
    static void Reshow(GameObject* o) {
        o->SetActive(false);
        o->SetActive(true);
    }
    // Counts single vibrations of exactly the light length since the test began. Calls of another
    // kind, or with other durations, are left out, and the count is never reset between showings.
    int LightVibrations() const {
        int n = 0;
        for (const auto& c : vibrations.calls())
            n += c.kind == RecordingVibrationDevice::Kind::Vibrate &&
                 c.durations == std::vector<int64_t>{Vibrator::LIGHT_MILLISECONDS};
        return n;
    }
    template <class T>
    T* Get(const char* path) const {
        // The path must name an object in the scene, since the result of Find is used without a
        // check.
        return engine.Find(path)->GetComponent<T>();
    }
    // What the overlay was asked to draw in the frame that just ran.
    const std::vector<GuiLabel>& LastFrameLabels() {
        // The frame counter has already moved on when a frame returns, so the labels just drawn
        // are filed under the number before it.
        return Overlay::Of(engine).Labels(engine.time().frameCount() - 1);
    }

    // Declared before the engine and so destroyed after it.
    RecordingVibrationDevice vibrations;
    Engine engine;
};

TEST_F(EffectsTest, EveryEffectLoadsItsFieldsByName) {
    // Has to exist before the scene is built, to catch the errors logged while fields are read.
    test::LogCapture log;
    // References are given by name: "Flash" must resolve to the Image on the effect's own object,
    // "Star" to another object, and "Bar/Fill" to the Image of a child found by its path.
    auto scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Hint", "components": [{"type": "Text"},
         {"type": "AnimatedHint", "FlyTime": 1.5, "FlyHeight": 2, "AlphaDelay": 0.5, "AlphaTime": 0.25}]},
      {"name": "Flash", "components": [{"type": "Image"},
         {"type": "BlinkPanel", "image": "Flash", "blinkDuration": 0.3}]},
      {"name": "Backdrop", "components": [{"type": "Image"},
         {"type": "FadeIn", "FadeInTime": 0.4, "alpha": 0.6}]},
      {"name": "Jump", "components": [
         {"type": "TextJumpUp", "JumpHeight": 1.2, "JumpTime": 0.7, "DestroyDelay": 3}]},
      {"name": "Star"},
      {"name": "Pulse", "components": [
         {"type": "TextPulseOnEnabled", "PulseScaleAmplitude": 0.3, "PulseTime": 0.6,
          "ShowDelay": 2, "Target": "Star", "Vibrate": true}]},
      {"name": "Bar", "components": [
         {"type": "ProgressVisualizer", "Target": "Bar/Fill", "StartDelay": 2, "ProgressFillTime": 0.9}],
       "children": [{"name": "Fill", "components": [{"type": "Image"}]}]},
      {"name": "Toast", "components": [{"type": "DelayedDisabler", "disableTime": 2.5}]},
      {"name": "Smoke", "components": [{"type": "SelfDestroyer", "DestroyDelay": 4}]},
      {"name": "Fps", "components": [
         {"type": "FramerateControl", "TargetFPS": 30, "DisplayFPSCounter": true}]}
    ]})");
    ASSERT_TRUE(engine.BuildScene(scene, "effects"));
    EXPECT_TRUE(log.Errors().empty());

    auto* hint = Get<AnimatedHint>("Hint");
    EXPECT_EQ(hint->FlyTime, 1.5f);
    EXPECT_EQ(hint->AlphaTime, 0.25f);
    auto* flash = Get<BlinkPanel>("Flash");
    // The reference must lead to the very component in the scene, so the pointers are compared.
    EXPECT_EQ(flash->image.get(), Get<Image>("Flash"));
    EXPECT_EQ(flash->blinkDuration, 0.3f);
    EXPECT_EQ(Get<FadeIn>("Backdrop")->alpha, 0.6f);
    EXPECT_EQ(Get<TextJumpUp>("Jump")->DestroyDelay, 3.0f);
    auto* pulse = Get<TextPulseOnEnabled>("Pulse");
    EXPECT_EQ(pulse->Target.get(), engine.Find("Star"));
    EXPECT_TRUE(pulse->Vibrate);
    auto* bar = Get<ProgressVisualizer>("Bar");
    EXPECT_EQ(bar->ProgressFillTime, 0.9f);
    EXPECT_NE(bar->Target.get(), nullptr);
    EXPECT_EQ(Get<DelayedDisabler>("Toast")->disableTime, 2.5f);
    EXPECT_EQ(Get<SelfDestroyer>("Smoke")->DestroyDelay, 4.0f);
    auto* fps = Get<FramerateControl>("Fps");
    EXPECT_EQ(fps->TargetFPS, 30);
    EXPECT_TRUE(fps->DisplayFPSCounter);
}

TEST_F(EffectsTest, BlinkPanelFlashFadesOnceAndARequestDuringItIsIgnored) {
    GameObject* o = Element("Flash");
    auto* image = o->AddComponent<Image>();
    image->color = {1, 0, 0, 0};
    image->SetEnabled(false);
    auto* panel = o->AddComponent<BlinkPanel>();
    // The panel's image is off and clear at this point, so the flash has to switch it on as well
    // as set its alpha.
    panel->image = image;
    panel->blinkDuration = 0.25f;
    o->SetActive(true);

    engine.RunFrames(3, kDt);
    EXPECT_FALSE(image->enabled()) << "an idle panel leaves its image alone";

    // (frame of the flash, alpha): 0.392 falling linearly over 8 frames.
    const std::pair<int, float> curve[] = {{1, 0.392f}, {2, 0.343f}, {3, 0.294f}, {4, 0.245f},
                                           {5, 0.196f}, {6, 0.147f}, {7, 0.098f}, {8, 0.049f}};
    // A request takes effect in the next frame. The flash lasts 0.25 s, 8 frames, so alpha drops
    // by 0.392 / 8 = 0.049 a frame, and frame 4 shows 0.392 - 3 * 0.049 = 0.245.
    panel->Blink();
    for (auto [frame, alpha] : curve) {
        engine.Frame(kDt);
        EXPECT_TRUE(image->enabled());
        EXPECT_FLOAT_EQ(image->color.a, alpha) << "frame " << frame;
        // A restart would put frame 4 back at 0.392 where the curve has 0.245.
        if (frame == 3) panel->Blink();  // running: no restart
    }
    // Right after the last flash frame a request starts a new full flash.
    panel->Blink();
    engine.Frame(kDt);
    EXPECT_FLOAT_EQ(image->color.a, 0.392f);

    // Once over, the image stays on with the last frame's alpha and its own colour.
    engine.RunFrames(7 + 5, kDt);
    // Seven frames finish the second flash and five more pass idle. The effect neither switches
    // the image off nor takes the alpha to 0: it stops at the last step, 0.049.
    EXPECT_TRUE(image->enabled());
    EXPECT_FLOAT_EQ(image->color.a, 0.049f);
    EXPECT_EQ(image->color.r, 1.0f);
    EXPECT_EQ(image->color.g, 0.0f);
    EXPECT_FALSE(panel->blinking());
}

TEST_F(EffectsTest, SelfDestroyerGoesItsDelayAfterItsFirstFrameAndZeroKeepsTheObject) {
    GameObject* smoke = Element("Smoke");
    // The delay counts the first frame as one of its own: with 4 frames the object is there after
    // the third and gone after the fourth.
    smoke->AddComponent<SelfDestroyer>()->DestroyDelay = 4 * kDt;
    smoke->SetActive(true);
    GameObject* kept = Element("Kept");
    kept->AddComponent<SelfDestroyer>()->DestroyDelay = 0;
    kept->SetActive(true);
    // Each Ref turns false once its object is destroyed, which a plain pointer could not show. The
    // plain smoke pointer must not be used after that.
    Ref<GameObject> smokeRef = smoke, keptRef = kept;

    engine.RunFrames(3, kDt);
    EXPECT_TRUE(smokeRef) << "asked again every frame, the first deadline stands";
    engine.Frame(kDt);
    EXPECT_FALSE(smokeRef);
    // A delay of 0 means never, not at once: the object outlives a hundred frames.
    engine.RunFrames(100, kDt);
    EXPECT_TRUE(keptRef);
}

TEST_F(EffectsTest, AnimatedHintFadesWhileRisingAndGoesWhenTheFadeEnds) {
    GameObject* o = Element("Hint");
    auto* text = o->AddComponent<Text>();
    text->color = {1, 0.5f, 0, 0.8f};
    auto* hint = o->AddComponent<AnimatedHint>();
    // The rise is 2 / 32 = 0.0625 a frame, so frame 8 is at 1 + 7 * 0.0625 = 1.4375. Fading starts
    // after the 8 frames of delay and takes 0.8 / 16 = 0.05 a frame: frame 9 still shows 0.8,
    // frame 10 shows 0.75 and frame 16 shows 0.45.
    hint->FlyTime = 1;  // 32 frames
    hint->FlyHeight = 2;
    hint->AlphaDelay = 0.25f;  // 8 frames
    hint->AlphaTime = 0.5f;    // 16 frames
    o->transform().SetPosition({3, 1, 0.5f});
    o->SetActive(true);
    Ref<GameObject> ref = o;

    struct Row {
        int frame;
        float y, alpha;
    };
    const Row rows[] = {{1, 1, 0.8f},       {2, 1.0625f, 0.8f},   {8, 1.4375f, 0.8f},
                        {9, 1.5f, 0.8f},    {10, 1.5625f, 0.75f}, {16, 1.9375f, 0.45f},
                        {23, 2.375f, 0.1f}, {24, 2.4375f, 0.05f}};
    int frame = 0;
    for (const Row& r : rows) {
        // Steps up to the row's frame, so the table can skip frames while `frame` goes on counting
        // from the showing.
        while (frame < r.frame) {
            engine.Frame(kDt);
            ++frame;
        }
        Vec3 p = o->transform().position();
        EXPECT_FLOAT_EQ(p.y, r.y) << "frame " << r.frame;
        // On the screen the element's layout rises with it.
        EXPECT_FLOAT_EQ(o->GetComponent<RectTransform>()->anchoredPosition.y, r.y - 1);
        EXPECT_EQ(p.x, 3.0f);
        EXPECT_EQ(p.z, 0.5f);
        EXPECT_FLOAT_EQ(text->color.a, r.alpha) << "frame " << r.frame;
        // The fade may touch alpha alone; the text's own colour has to survive it.
        EXPECT_EQ(text->color.g, 0.5f);
    }
    // Alpha would reach 0 in this frame, and the object goes with it. The rise alone would have
    // lasted until frame 33, so it is the fade that decides when the hint ends.
    engine.Frame(kDt);  // frame 25: the fade has run out, the rise has not
    EXPECT_FALSE(ref);
}

TEST_F(EffectsTest, FadeInRisesToItsAlphaEachTimeItIsShown) {
    GameObject* o = Element("Backdrop");
    auto* image = o->AddComponent<Image>();
    // Starts opaque, so the check right after the showing proves that the effect clears the image
    // before a frame is drawn, without a flash of the full backdrop.
    image->color = {0.25f, 0.5f, 0.75f, 1};
    auto* fade = o->AddComponent<FadeIn>();
    fade->FadeInTime = 0.25f;
    fade->alpha = 0.8f;
    o->SetActive(true);
    EXPECT_EQ(image->color.a, 0.0f) << "clear as soon as it is shown";

    // (frame, alpha): from 0 in the first frame up by a tenth a frame, then held.
    const std::pair<int, float> curve[] = {{1, 0},    {2, 0.1f}, {5, 0.4f},
                                           {8, 0.7f}, {9, 0.8f}, {40, 0.8f}};
    // The second pass starts from an image left at its final alpha of 0.8, so it passes only if
    // the showing resets both the alpha and the timer.
    for (int pass = 0; pass < 2; ++pass) {
        int frame = 0;
        for (auto [at, alpha] : curve) {
            while (frame < at) {
                engine.Frame(kDt);
                ++frame;
            }
            EXPECT_FLOAT_EQ(image->color.a, alpha) << "pass " << pass << " frame " << at;
        }
        EXPECT_EQ(image->color.b, 0.75f);
        Reshow(o);
        EXPECT_EQ(image->color.a, 0.0f) << "shown again: the fade restarts";
    }

    // No fade time: the final alpha in the first frame.
    fade->FadeInTime = 0;
    Reshow(o);
    // A time of 0 must skip the ramp and not divide by it: the image goes straight to 0.8.
    engine.Frame(kDt);
    EXPECT_EQ(image->color.a, 0.8f);
}

TEST_F(EffectsTest, TextJumpUpRisesOnceThenGoesItsDelayAfterTheTop) {
    GameObject* o = Element("Label");
    auto* jump = o->AddComponent<TextJumpUp>();
    // One unit over 8 frames is 0.125 a frame: frame 5 is at 2 + 4 * 0.125 = 2.5 and frame 9
    // reaches the top at 3. These values are exact in binary, so the heights are compared for
    // equality.
    jump->JumpHeight = 1;
    jump->JumpTime = 0.25f;        // 8 frames
    jump->DestroyDelay = 4 * kDt;  // 4 frames
    o->transform().SetPosition({4, 2, 1});
    o->SetActive(true);
    Ref<GameObject> ref = o;

    const std::pair<int, float> curve[] = {{1, 2},      {2, 2.125f}, {5, 2.5f},
                                           {8, 2.875f}, {9, 3},      {11, 3}};
    int frame = 0;
    for (auto [at, y] : curve) {
        while (frame < at) {
            engine.Frame(kDt);
            ++frame;
        }
        // Stops the test if the object has gone too early, since the lines below use its plain
        // pointer.
        ASSERT_TRUE(ref) << "frame " << at;
        EXPECT_EQ(o->transform().position().y, y) << "frame " << at;
        EXPECT_EQ(o->transform().position().x, 4.0f);
        EXPECT_EQ(o->transform().position().z, 1.0f);
    }
    // The delay starts at the top, in frame 9, and not at the showing. Frames 9 to 12 are its
    // four, so the label is still there in frame 11.
    engine.Frame(kDt);  // frame 12: four frames from the top, counting the first
    EXPECT_FALSE(ref);
}

TEST_F(EffectsTest, TextPulseOnEnabledShowsTargetVibratesOnceAndEndsAtItsScale) {
    GameObject* star = engine.CreateGameObject("Star");
    GameObject* o = Element("Label");
    // A scale other than 1 shows that the amplitude is relative to it: in frame 1 the label grows
    // by 0.75 * 0.5 * 2 = 0.75, to 2.75.
    o->transform().SetLocalScale({2, 2, 1});
    auto* pulse = o->AddComponent<TextPulseOnEnabled>();
    pulse->PulseScaleAmplitude = 0.5f;
    pulse->PulseTime = 0.25f;  // 8 frames
    pulse->ShowDelay = 0;
    pulse->Target = star;
    pulse->Vibrate = true;

    // (frame, scale) for an original scale of 2: 0.75 of the amplitude at once, swelling
    // toward all of it, a quarter at half time, then back down to exactly 2.
    const std::pair<int, float> curve[] = {{1, 2.75f}, {2, 2.8125f}, {3, 2.875f}, {4, 2.9375f},
                                           {5, 2.25f}, {6, 2.1875f}, {7, 2.125f}, {8, 2.0625f},
                                           {9, 2},     {20, 2}};
    // A second showing must pulse from the original scale of 2 again, with no growth carried over
    // from the first.
    for (int pass = 0; pass < 2; ++pass) {
        o->SetActive(true);
        // The star was active when it was created; showing the label hides it before a frame has
        // run, even with a delay of 0.
        EXPECT_FALSE(star->activeSelf()) << "hidden until the delay is over";
        int frame = 0;
        for (auto [at, scale] : curve) {
            while (frame < at) {
                engine.Frame(kDt);
                ++frame;
            }
            Vec3 s = o->transform().localScale();
            EXPECT_FLOAT_EQ(s.x, scale) << "pass " << pass << " frame " << at;
            EXPECT_EQ(s.y, s.x);
            // The pulse gives x and y the same scale and sets z to 0, though z started at 1.
            EXPECT_EQ(s.z, 0.0f);
            EXPECT_TRUE(star->activeSelf());
            // The recorder keeps the calls of both passes, so the total is 1 all through the first
            // and 2 all through the second.
            EXPECT_EQ(LightVibrations(), pass + 1) << "one tick each time it is shown";
        }
        EXPECT_EQ(o->transform().localScale().x, 2.0f);
        o->SetActive(false);
    }

    // With a delay the target stays hidden and the scale untouched until it has passed;
    // without Vibrate there is never a tick.
    pulse->ShowDelay = 4 * kDt;
    pulse->Vibrate = false;
    o->SetActive(true);
    // The four frames of the delay pass with nothing changed. The fifth shows the target and is
    // the pulse's first frame, with the same 2.75 as without a delay.
    engine.RunFrames(4, kDt);
    EXPECT_FALSE(star->activeSelf());
    EXPECT_EQ(o->transform().localScale().x, 2.0f);
    engine.Frame(kDt);
    EXPECT_TRUE(star->activeSelf());
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 2.75f);
    engine.RunFrames(20, kDt);
    EXPECT_EQ(o->transform().localScale().x, 2.0f);
    // Still the two from the passes above: this showing added none.
    EXPECT_EQ(LightVibrations(), 2);
}

TEST_F(EffectsTest, ProgressVisualizerStaysHiddenAndEmptyThenFillsToExactlyOne) {
    GameObject* bar = Element("Bar");
    GameObject* fillObject = engine.CreateGameObject("Fill", bar);
    fillObject->AddComponent<RectTransform>();
    auto* fill = fillObject->AddComponent<Image>();
    fill->fillMethod = FillMethod::Horizontal;
    // A showing must clear this value at once, or the bar would flash up part filled before its
    // delay is over.
    fill->fillAmount = 0.6f;  // left over from an earlier showing
    auto* progress = bar->AddComponent<ProgressVisualizer>();
    progress->Target = fill;
    progress->StartDelay = 4 * kDt;
    progress->ProgressFillTime = 0.25f;  // 8 frames

    // (frame, shown, fill)
    struct Row {
        int frame;
        bool shown;
        float fill;
    };
    // The delay takes 4 frames, so the bar appears empty in frame 5 and gains 1/8 a frame: frame 8
    // is at 3/8 = 0.375 and frame 13 is full.
    const Row rows[] = {{1, false, 0},     {4, false, 0},      {5, true, 0},  {6, true, 0.125f},
                        {8, true, 0.375f}, {12, true, 0.875f}, {13, true, 1}, {40, true, 1}};
    for (int pass = 0; pass < 2; ++pass) {
        bar->SetActive(true);
        EXPECT_EQ(fill->fillAmount, 0.0f);
        int frame = 0;
        for (const Row& r : rows) {
            while (frame < r.frame) {
                engine.Frame(kDt);
                ++frame;
                // Checked in every frame, including those the table skips, so that an overshoot
                // past full between two rows would show.
                EXPECT_LE(fill->fillAmount, 1.0f);
            }
            // It is the fill that is hidden during the delay, not the bar: the effect sits on the
            // bar, which has to stay active to be updated.
            EXPECT_EQ(fillObject->activeSelf(), r.shown) << "pass " << pass << " frame " << r.frame;
            EXPECT_EQ(fill->fillAmount, r.fill) << "pass " << pass << " frame " << r.frame;
        }
        bar->SetActive(false);
    }
}

TEST_F(EffectsTest, DelayedDisablerHidesItsObjectOnceAndThenAtEveryShowing) {
    GameObject* o = Element("Toast");
    // The delay is waited out once, in the first showing: visible for 4 frames, hidden in the
    // fifth. It is not started anew, so each later showing ends in its first frame.
    o->AddComponent<DelayedDisabler>()->disableTime = 4 * kDt;
    o->SetActive(true);

    engine.RunFrames(4, kDt);
    EXPECT_TRUE(o->activeSelf());
    engine.Frame(kDt);
    EXPECT_FALSE(o->activeSelf());
    for (int showing = 0; showing < 3; ++showing) {
        o->SetActive(true);
        engine.Frame(kDt);
        EXPECT_FALSE(o->activeSelf()) << "showing " << showing;
    }
}

TEST_F(EffectsTest, FramerateControlAppliesItsTargetAndAveragesWithTheCounterOff) {
    GameObject* o = Element("Fps");
    auto* control = o->AddComponent<FramerateControl>();
    control->TargetFPS = 30;
    control->DisplayFPSCounter = false;
    o->SetActive(true);
    // Showing the object changes nothing yet; the settings are applied when a frame runs. Vertical
    // sync is then turned off along with setting the target.
    EXPECT_EQ(engine.time().vSyncCount(), 1);

    engine.Frame(0.02f);
    EXPECT_EQ(engine.time().vSyncCount(), 0);
    EXPECT_EQ(engine.time().targetFrameRate(), 30);
    EXPECT_TRUE(LastFrameLabels().empty());
    // Stands for other code changing the target. The control writes its own value every frame, so
    // a change made elsewhere lasts until the next one.
    engine.time().SetTargetFrameRate(120);
    engine.Frame(0.02f);
    EXPECT_EQ(engine.time().targetFrameRate(), 30) << "put back in the next frame";

    // Real frame time is averaged, whatever the time scale.
    engine.time().SetTimeScale(0.25f);
    // Long enough for the average to settle: the gap left after 150 frames is 0.9 to the power of
    // 150, far below the digit shown. Scaled time would settle at 5 ms.
    engine.RunFrames(150, 0.02f);
    EXPECT_TRUE(LastFrameLabels().empty());
    control->DisplayFPSCounter = true;
    // The first readout already shows the settled 20 ms, so the average was kept while the counter
    // was off. An average started only now would read 2.0 ms.
    engine.Frame(0.02f);
    ASSERT_EQ(LastFrameLabels().size(), 1u);
    EXPECT_EQ(LastFrameLabels()[0].text, "20.0 ms (50 fps)");
}

TEST_F(EffectsTest, FramerateControlReadoutFollowsTheAverageInTheTopLeftCorner) {
    GameObject* o = Element("Fps");
    auto* control = o->AddComponent<FramerateControl>();
    control->DisplayFPSCounter = true;
    o->SetActive(true);

    // Frames of no length yet: no average, and no division by zero.
    engine.RunFrames(3, 0);
    ASSERT_EQ(LastFrameLabels().size(), 1u);
    EXPECT_EQ(LastFrameLabels()[0].text, "0.0 ms (0 fps)");

    // The average closes a tenth of the gap each frame: 20 ms frames read 2 ms after one.
    const std::pair<int, const char*> readouts[] = {
        {1, "2.0 ms (500 fps)"}, {2, "3.8 ms (263 fps)"}, {10, "13.0 ms (77 fps)"}};
    int frame = 0;
    // From 0 with frames of 20 ms: 0 + 20 / 10 = 2.0, then 2 + 18 / 10 = 3.8, and 1000 / 3.8 gives
    // 263 fps. After ten frames it is 20 * (1 - 0.9^10), about 13.0.
    for (auto [at, text] : readouts) {
        while (frame < at) {
            engine.Frame(0.02f);
            ++frame;
        }
        ASSERT_EQ(LastFrameLabels().size(), 1u);
        EXPECT_EQ(LastFrameLabels()[0].text, text) << "frame " << at;
    }
    // The average also comes down: from 13 ms, 200 frames of 1/60 s bring it to 16.7 ms after it
    // has first closed in from below.
    engine.RunFrames(200, 1.0f / 60);
    // This refers into the overlay's own list, so no further frame is run while it is in use.
    const GuiLabel& label = LastFrameLabels()[0];
    EXPECT_EQ(label.text, "16.7 ms (60 fps)");
    // A strip the width of the screen, 2% of its height, in dark blue.
    EXPECT_EQ(label.rect, (Rect{0, 0, 1280, 14}));
    EXPECT_EQ(label.style.fontSize, 14.0f);
    EXPECT_EQ(label.style.alignment, TextAnchor::UpperLeft);
    EXPECT_EQ(label.style.color, (Color{0, 0, 0.5f, 1}));
}

}  // namespace
}  // namespace tw
