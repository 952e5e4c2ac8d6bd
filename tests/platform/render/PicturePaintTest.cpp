#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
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

// A turning blade is copied from its picture within a degree and half a pixel of where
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

// A concave outline (a star's), opaque and see-through, is filled once: every pixel well
// inside it has the fill's one colour, so no piece overlaps another (a darker seam, as
// cutting it into bands between its corners' heights left) or leaves a gap (the sky showing),
// and every pixel well outside is the sky's.
TEST(PicturePaintTest, AConcaveOutlineIsFilledOnceInsideAndNotOutside) {
    std::optional<FontFiles> fonts = FindGameFonts();
    if (!fonts) GTEST_SKIP() << "no DejaVu fonts";
    ASSERT_EQ(TTF_WasInit() ? 0 : TTF_Init(), 0);
    RegisterRenderTypes();
    std::vector<Vec2> star;
    for (int i = 0; i < 14; ++i) {
        const float r = i % 2 == 0 ? 1.7f : 0.6f, t = static_cast<float>(i) * 3.14159265f / 7;
        star.push_back({r * std::sin(t) + 0.013f, r * std::cos(t) - 0.07f});
    }
    nlohmann::json points = nlohmann::json::array();
    for (const Vec2& p : star) points.push_back({p.x, p.y});
    // World to window: 90 pixels a unit (a view 4 units tall), y down, centred.
    auto window = [](Vec2 p) { return Vec2{kW / 2.0f + p.x * 90, kH / 2.0f - p.y * 90}; };
    std::vector<Vec2> outline;
    for (const Vec2& p : star) outline.push_back(window(p));
    auto distance = [&](Vec2 c) {  // signed: negative inside
        float d = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            const Vec2 a = outline[j], b = outline[i], ab = b - a;
            const float t = std::clamp(Vec2::Dot(c - a, ab) / Vec2::Dot(ab, ab), 0.0f, 1.0f);
            d = std::min(d, (c - (a + ab * t)).Length());
            if ((a.y > c.y) != (b.y > c.y) && c.x < a.x + (b.x - a.x) * (c.y - a.y) / (b.y - a.y))
                inside = !inside;
        }
        return inside ? -d : d;
    };
    for (const char* color : {"#FF8000FF", "#FF800080"}) {
        nlohmann::json sprite = {
            {"type", "SpriteRenderer"}, {"shape", "Polygon"}, {"color", color}, {"points", points}};
        nlohmann::json object = {{"name", "Star"}};
        object["components"] = nlohmann::json::array({sprite});
        const std::vector<Uint32> px =
            Paint(WithCamera(nlohmann::json::array({object})), false, *fonts);
        const Uint32 sky = px[0];
        Uint32 fill = 0;
        int inside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float d =
                    distance({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                const Uint32 got = px[static_cast<size_t>(y) * kW + x];
                if (d > 1.5f) {
                    ASSERT_EQ(got, sky) << color << " outside at " << x << "," << y;
                } else if (d < -1.5f) {
                    if (inside++ == 0) fill = got;
                    ASSERT_EQ(got, fill) << color << " inside at " << x << "," << y;
                }
            }
        EXPECT_GT(inside, 20000) << color;
        EXPECT_NE(fill, sky) << color;
    }
}

}  // namespace
}  // namespace tw
