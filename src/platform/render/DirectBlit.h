#pragma once

#include <SDL.h>

namespace tw {

// Copies pictures straight onto the pixels SDL's software renderer draws into (the window's
// surface), with loops of our own: SDL's copy of a picture with an alpha per pixel costs
// about 2.6 ns a pixel here, and the still rock, the sky, the panels and a full-screen flash
// are most of a frame's pixels. The blends round as SDL's own do on this machine's build, so
// a cell copied here meets a cell SDL pre-blended without a seam.
//
// It handles a picture in SDL's 32-bit RGB formats copied unscaled and untinted, with no
// blending, blended by its alpha (times one alpha for all of it, as a fade), or (without an
// alpha of its own) at one alpha over all of it; anything else, and any renderer but the software
// one drawing into a 32-bit RGB surface, is left to SDL (Copy returns false).
class DirectBlit {
public:
    explicit DirectBlit(SDL_Renderer* renderer);

    // The surface a software renderer was made for with SDL_CreateSoftwareRenderer, which
    // SDL does not give back; a window's renderer finds its window's surface itself.
    void SetSurface(SDL_Surface* surface) { given_ = surface; }
    // Readies a frame: finds the pixels, or turns itself off for the frame.
    void Begin(bool software);
    // True when this frame's copies can go straight to the pixels.
    bool active() const { return target_ != nullptr; }

    // As SDL_RenderCopy(renderer, texture, src, dst) with src and dst the same size, clipped
    // to `clip`. SDL's queue is drawn first, so the copy lands in order.
    bool Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& clip);

    // The blends, one row at a time (exposed for the tests that hold them to SDL's).
    static void BlendRow(Uint32* dst, const Uint32* src, int n);
    // Blended by its alpha times `alpha` (a picture fading as a whole).
    static void BlendRowFaded(Uint32* dst, const Uint32* src, int n, Uint8 alpha);
    static void BlendRowAt(Uint32* dst, const Uint32* src, int n, Uint8 alpha);

private:
    SDL_Renderer* renderer_;
    SDL_Surface* given_ = nullptr;
    SDL_Surface* target_ = nullptr;
};

}  // namespace tw
