#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"
#include "platform/render/SdlRenderer.h"

namespace tw {
namespace {

constexpr int kW = 640, kH = 360;

// The frame's pixels as the software renderer paints them, with or without its pictures.
std::vector<Uint32> Paint(const nlohmann::json& scene, bool pictures, const FontFiles& fonts) {
    Screen::SetWindow({static_cast<float>(kW), static_cast<float>(kH)});
    Engine engine;
    EXPECT_TRUE(engine.BuildScene(scene, "pictures"));
    engine.Frame(1.0f / 60);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        SdlRenderer draw(renderer, fonts);
        draw.SetPictures(pictures);
        // Twice: a picture is made on one frame and copied on the next.
        draw.Draw(engine);
        draw.Draw(engine);
        SDL_RenderFlush(renderer);
    }
    std::vector<Uint32> out(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            out[static_cast<size_t>(y) * kW + x] =
                static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFF;
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    Screen::Reset();
    return out;
}

struct Painted {
    int shape = 0;   // pixels that differ from the backdrop in either frame
    int differ = 0;  // pixels that differ between the frames
};

Painted Compare(const nlohmann::json& scene, const FontFiles& fonts) {
    const std::vector<Uint32> direct = Paint(scene, false, fonts);
    const std::vector<Uint32> pictured = Paint(scene, true, fonts);
    Painted p;
    const Uint32 back = direct[0];
    for (size_t i = 0; i < direct.size(); ++i) {
        p.shape += direct[i] != back || pictured[i] != back;
        p.differ += direct[i] != pictured[i];
    }
    return p;
}

nlohmann::json WithCamera(nlohmann::json objects) {
    objects.push_back(nlohmann::json::parse(R"({"name": "Main Camera", "components": [
        {"type": "Camera", "orthographicSize": 2, "backgroundColor": "#203040FF", "isMain": true}]})"));
    return {{"objects", objects}};
}

// A blade with twelve hooked teeth: the same turned by a twelfth of a turn.
nlohmann::json Blade(float rotation, float x) {
    nlohmann::json points = nlohmann::json::array();
    for (int i = 0; i < 12; ++i)
        for (auto [r, a] : {std::pair{0.7f, 0.0f}, {0.6f, 12.0f}, {0.52f, 20.0f}}) {
            const float t = (static_cast<float>(i) * 30.0f + a) * 3.14159265f / 180.0f;
            points.push_back({r * std::cos(t), r * std::sin(t)});
        }
    nlohmann::json sprite = {{"type", "SpriteRenderer"}, {"shape", "Polygon"},
                             {"color", "#DFE5EEFF"},     {"outlineColor", "#1C0A0DFF"},
                             {"outlineWidth", 0.05f},    {"points", points}};
    nlohmann::json blade = {{"name", "Blade"}, {"rotation", rotation}};
    blade["position"] = nlohmann::json::array({x, 0.3f});
    blade["components"] = nlohmann::json::array({sprite});
    return blade;
}

// A turning blade is copied from its picture within half a degree and half a pixel of where
// the triangles would paint it: a wrong turn (degrees taken for radians, a wrong period)
// moves every tooth and differs on a large part of it.
TEST(PicturePaintTest, ATurningBladeIsCopiedCloseToWhereItsTrianglesFall) {
    std::optional<FontFiles> fonts = FindGameFonts();
    if (!fonts) GTEST_SKIP() << "no DejaVu fonts";
    ASSERT_EQ(TTF_WasInit() ? 0 : TTF_Init(), 0);
    RegisterRenderTypes();
    for (float rotation : {0.0f, 7.3f, 41.0f, 200.6f, -95.2f}) {
        for (float x : {0.0f, 0.013f, 1.37f}) {
            const Painted p =
                Compare(WithCamera(nlohmann::json::array({Blade(rotation, x)})), *fonts);
            ASSERT_GT(p.shape, 2000) << rotation;
            EXPECT_LT(p.differ, p.shape / 8) << "turned " << rotation << " at " << x;
        }
    }
}

// Interface boxes are painted at the fraction of a pixel they sit on: the copy covers exactly
// the triangles' pixels, opaque or see-through, over the sky or over another box.
TEST(PicturePaintTest, ARoundedBoxIsCopiedOntoTheSamePixels) {
    std::optional<FontFiles> fonts = FindGameFonts();
    if (!fonts) GTEST_SKIP() << "no DejaVu fonts";
    ASSERT_EQ(TTF_WasInit() ? 0 : TTF_Init(), 0);
    RegisterRenderTypes();
    for (const char* color : {"#F0C040FF", "#10203080"})
        for (float offset : {0.0f, 0.27f, 0.5f, 0.81f}) {
            nlohmann::json ui = nlohmann::json::parse(R"({"name": "Back", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Image", "color": "#E0E0E0FF"}],
              "children": [{"name": "Chip", "components": [
                {"type": "RectTransform", "sizeDelta": [150, 61]},
                {"type": "Image", "cornerRadius": 22}]}]})");
            ui["children"][0]["components"][0]["anchoredPosition"] = {offset * 3, offset};
            ui["children"][0]["components"][1]["color"] = color;
            const Painted p = Compare({{"objects", nlohmann::json::array({ui})}}, *fonts);
            ASSERT_GT(p.shape, 1000) << color;
            EXPECT_EQ(p.differ, 0) << color << " at " << offset;
        }
}

}  // namespace
}  // namespace tw
