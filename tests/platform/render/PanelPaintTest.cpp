#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"
#include "platform/render/SdlRenderer.h"

namespace tw {
namespace {

struct PanelCase {
    const char* color;  // the panel's, over a light backdrop
    float y;            // the panel's offset from the middle, in design units
};

// A rounded panel drawn by the software renderer is one colour from its top to its bottom:
// the rows its rounded ends are drawn in meet the rectangle of its middle exactly.
class PanelPaintTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelPaintTest, ARoundedPanelHasNoSeamBetweenItsCornersAndItsMiddle) {
    const PanelCase c = GetParam();
    std::optional<FontFiles> fonts = FindGameFonts();
    if (!fonts) GTEST_SKIP() << "no DejaVu fonts";
    ASSERT_EQ(TTF_WasInit() ? 0 : TTF_Init(), 0);
    const int w = 1024, h = 768;
    Screen::SetWindow({static_cast<float>(w), static_cast<float>(h)});
    RegisterRenderTypes();
    Engine engine;
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Back", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         {"type": "Image", "color": "#F0F0F0FF"}],
       "children": [{"name": "Panel", "components": [
         {"type": "RectTransform", "sizeDelta": [700, 420]},
         {"type": "Image", "cornerRadius": 36}]}]}
    ]})");
    scene["objects"][0]["children"][0]["components"][0]["anchoredPosition"] = {0, c.y};
    scene["objects"][0]["children"][0]["components"][1]["color"] = c.color;
    ASSERT_TRUE(engine.BuildScene(scene, "panel"));
    engine.Frame(1.0f / 60);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        SdlRenderer draw(renderer, *fonts);
        draw.Draw(engine);
        SDL_RenderFlush(renderer);
    }
    const Uint32* pixels = static_cast<const Uint32*>(surface->pixels);
    auto at = [&](int x, int y) { return pixels[y * surface->pitch / 4 + x] & 0xFFFFFF; };
    // Down the middle column: backdrop, then the panel's colour on every row, then backdrop.
    const int x = w / 2;
    const Uint32 back = at(x, 0), panel = at(x, h / 2);
    ASSERT_NE(back, panel);
    int top = 0;
    while (top < h && at(x, top) == back) ++top;
    int bottom = h - 1;
    while (bottom > top && at(x, bottom) == back) --bottom;
    ASSERT_GT(bottom - top, 200);
    for (int y = top; y <= bottom; ++y)
        ASSERT_EQ(at(x, y), panel)
            << "row " << y << " of the panel from " << top << " to " << bottom;
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    Screen::Reset();
}

// Opaque, and see-through (where a row covered twice would show darker); the offsets move
// the corners' ends across a whole window pixel in steps of about a quarter.
INSTANTIATE_TEST_SUITE_P(
    Offsets, PanelPaintTest,
    ::testing::Values(PanelCase{"#3050A0FF", 0.0f}, PanelCase{"#3050A0FF", 0.3f},
                      PanelCase{"#3050A0FF", 0.6f}, PanelCase{"#3050A0FF", 0.9f},
                      PanelCase{"#3050A0FF", 1.2f}, PanelCase{"#20304080", 0.0f},
                      PanelCase{"#20304080", 0.3f}, PanelCase{"#20304080", 0.6f},
                      PanelCase{"#20304080", 0.9f}, PanelCase{"#20304080", 1.2f}));

}  // namespace
}  // namespace tw
