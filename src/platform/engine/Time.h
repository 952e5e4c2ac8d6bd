#pragma once

namespace tw {

// Frame and physics time of one engine. Scaled values follow timeScale; inside a physics
// step deltaTime is the fixed step, as game code expects.
class Time {
public:
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    long frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    float timeScale() const { return timeScale_; }
    // Scales frame time and the physics clock alike; 0 pauses both.
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

    float maximumDeltaTime() const { return maximumDeltaTime_; }
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
    int maxStepsPerFrame() const { return maxStepsPerFrame_; }
    void SetMaxStepsPerFrame(int steps) { maxStepsPerFrame_ = steps < 1 ? 1 : steps; }
    void SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds > 0 ? seconds : 0.02f; }

    // Frames per second the window backend aims for; 0 or less means as fast as vsync allows.
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Vertical blanks per presented frame the window waits for; 0 turns vsync off.
    int vSyncCount() const { return vSyncCount_; }
    void SetVSyncCount(int count) { vSyncCount_ = count < 0 ? 0 : count; }

private:
    friend class Engine;

    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    int maxStepsPerFrame_ = 8;
    int targetFrameRate_ = 60;
    int vSyncCount_ = 1;
    double time_ = 0;
    double unscaledTime_ = 0;
    double accumulator_ = 0;
    long frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace tw
