#include "effects/FramerateControl.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"
#include "platform/render/UiSystem.h"

namespace tw {

namespace {

// to_chars ignores the locale, so the decimal separator is always '.'. The browser build's
// C++ library has no floating-point to_chars; its locale is always "C", so printf does.
std::string Fixed(double value, int decimals) {
    char buf[64];
#ifdef __cpp_lib_to_chars
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
#else
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return n > 0 && n < static_cast<int>(sizeof buf) ? std::string(buf, n) : std::string("?");
#endif
}

// "16.7 ms (60 fps)" for frames of 1/60 s; whole frames per second round half away from zero.
std::string Readout(float frameSeconds) {
    // No frame time yet (or frames of length 0): 0 fps rather than a division by zero.
    double fps = frameSeconds > 0 ? std::round(1.0 / frameSeconds) : 0.0;
    return Fixed(frameSeconds * 1000.0, 1) + " ms (" + Fixed(fps, 0) + " fps)";
}

}  // namespace

void FramerateControl::Reflect(TypeBuilder<FramerateControl>& b) {
    b.Field("TargetFPS", &FramerateControl::TargetFPS)
        .Field("DisplayFPSCounter", &FramerateControl::DisplayFPSCounter);
}

void FramerateControl::Start() {
    // The target frame rate alone paces the frames.
    engine().time().SetVSyncCount(0);
}

void FramerateControl::Update() {
    Time& t = engine().time();
    if (t.targetFrameRate() != TargetFPS) t.SetTargetFrameRate(TargetFPS);
    // Weight 0.1 on the newest frame: steady enough to read, quick enough to follow.
    deltaTime += (t.unscaledDeltaTime() - deltaTime) * 0.1f;
}

void FramerateControl::OnGUI() {
    if (!DisplayFPSCounter) return;
    const float w = Screen::Width();
    const int size = Screen::kDesignHeight * 2 / 100;
    GuiStyle style;
    style.alignment = TextAnchor::UpperLeft;
    style.fontSize = static_cast<float>(size);
    style.color = Color{0, 0, 0.5f, 1};
    GUI::Label(engine(), Rect{0, 0, w, static_cast<float>(size)}, Readout(deltaTime), style);
}

}  // namespace tw
