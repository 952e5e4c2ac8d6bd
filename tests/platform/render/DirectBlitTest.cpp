#include "platform/render/DirectBlit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace tw {
namespace {

// SDL picks its blends by what the processor has; ours follow the one this build picks here,
// and stay within two levels of the others.
constexpr int kSlack = 2;

int Worst(Uint32 a, Uint32 b) {
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

struct Canvas {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    Canvas(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    ~Canvas() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Uint32 At(int x, int y) const {
        return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFF;
    }
};

// Every colour level over every level at every alpha, against SDL's own blit.
TEST(DirectBlitTest, BlendsRoundAsSdlsOwnCopies) {
    std::vector<Uint32> src(256), over(256), ours(256);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, 256, 1, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* flat = SDL_CreateRGBSurfaceWithFormat(0, 256, 1, 32, SDL_PIXELFORMAT_RGB888);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceBlendMode(flat, SDL_BLENDMODE_BLEND);
    const char* kinds[] = {"per pixel", "at one alpha", "per pixel, faded"};
    for (Uint32 a = 0; a < 256; a += 3) {
        SDL_SetSurfaceAlphaMod(flat, static_cast<Uint8>(a));
        for (Uint32 level = 0; level < 256; level += 5) {
            for (Uint32 x = 0; x < 256; ++x) {
                // Red and blue run one way, green the other, so every pair meets.
                src[x] = a << 24 | level << 16 | (255 - level) << 8 | x;
                over[x] = 0xFF000000u | x << 16 | x << 8 | (255 - level);
            }
            for (auto [surface, kind] : {std::pair{s, 0}, std::pair{flat, 1}, std::pair{s, 2}}) {
                // Kind 2: the same picture faded as a whole, at a level's alpha.
                SDL_SetSurfaceAlphaMod(s, kind == 2 ? static_cast<Uint8>(level) : 255);
                std::memcpy(surface->pixels, src.data(), 256 * 4);
                std::memcpy(d->pixels, over.data(), 256 * 4);
                ASSERT_EQ(SDL_BlitSurface(surface, nullptr, d, nullptr), 0);
                ours = over;
                if (kind == 1)
                    DirectBlit::BlendRowAt(ours.data(), src.data(), 256, static_cast<Uint8>(a));
                else if (kind == 2)
                    DirectBlit::BlendRowFaded(ours.data(), src.data(), 256,
                                              static_cast<Uint8>(level));
                else
                    DirectBlit::BlendRow(ours.data(), src.data(), 256);
                for (int x = 0; x < 256; ++x)
                    ASSERT_LE(Worst(static_cast<const Uint32*>(d->pixels)[x], ours[x]), kSlack)
                        << kinds[kind] << ": alpha " << a << " level " << level << " at " << x;
            }
        }
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
    SDL_FreeSurface(flat);
}

struct CopyCase {
    SDL_BlendMode mode;
    Uint32 format;
    Uint8 alpha;
    bool copies;  // our loops take it; otherwise it is left to SDL
};

// A copy lands where SDL's would, clipped the same, with the same colours; what our loops
// do not do is refused so that SDL does it.
class DirectCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(DirectCopyTest, LandsWhereSdlsCopyLands) {
    const CopyCase c = GetParam();
    Canvas theirs(96, 64), ours(96, 64);
    for (Canvas* canvas : {&theirs, &ours})
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x)
                static_cast<Uint32*>(canvas->surface->pixels)[y * canvas->surface->pitch / 4 + x] =
                    0xFF000000u | static_cast<Uint32>(x * 2) << 16 |
                    static_cast<Uint32>(y * 3) << 8 | 0x40;
    std::vector<Uint32> picture(40 * 30);
    for (int i = 0; i < 40 * 30; ++i)
        picture[static_cast<size_t>(i)] = static_cast<Uint32>((i * 37) % 256) << 24 |
                                          static_cast<Uint32>(i % 256) << 16 | 0x80A0u;
    auto texture = [&](SDL_Renderer* r) {
        SDL_Texture* t = SDL_CreateTexture(r, c.format, SDL_TEXTUREACCESS_STREAMING, 40, 30);
        SDL_UpdateTexture(t, nullptr, picture.data(), 40 * 4);
        SDL_SetTextureBlendMode(t, c.mode);
        SDL_SetTextureAlphaMod(t, c.alpha);
        return t;
    };
    const SDL_Rect clip{5, 4, 80, 50};
    // Inside, across the clip's corner, and from a part of the picture off the bottom right.
    const std::vector<std::pair<SDL_Rect, SDL_Rect>> copies = {
        {{0, 0, 40, 30}, {20, 10, 40, 30}},
        {{0, 0, 40, 30}, {-10, -12, 40, 30}},
        {{10, 5, 30, 25}, {70, 40, 30, 25}},
    };
    SDL_Texture* a = texture(theirs.renderer);
    SDL_Texture* b = texture(ours.renderer);
    SDL_RenderSetClipRect(theirs.renderer, &clip);
    DirectBlit direct(ours.renderer);
    direct.SetSurface(ours.surface);
    direct.Begin(true);
    for (const auto& [src, dst] : copies) {
        SDL_RenderCopy(theirs.renderer, a, &src, &dst);
        ASSERT_EQ(direct.Copy(b, src, dst, clip), c.copies);
        if (!c.copies) return;
    }
    SDL_RenderFlush(theirs.renderer);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            ASSERT_LE(Worst(theirs.At(x, y), ours.At(x, y)), kSlack) << x << "," << y;
    SDL_DestroyTexture(a);
    SDL_DestroyTexture(b);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DirectCopyTest,
    ::testing::Values(CopyCase{SDL_BLENDMODE_NONE, SDL_PIXELFORMAT_RGB888, 255, true},
                      CopyCase{SDL_BLENDMODE_BLEND, SDL_PIXELFORMAT_ARGB8888, 255, true},
                      CopyCase{SDL_BLENDMODE_BLEND, SDL_PIXELFORMAT_RGB888, 90, true},
                      CopyCase{SDL_BLENDMODE_BLEND, SDL_PIXELFORMAT_RGB888, 255, true},
                      CopyCase{SDL_BLENDMODE_BLEND, SDL_PIXELFORMAT_ARGB8888, 90, true},
                      CopyCase{SDL_BLENDMODE_ADD, SDL_PIXELFORMAT_ARGB8888, 255, false}));

}  // namespace
}  // namespace tw
