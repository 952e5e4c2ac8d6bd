/*
 * Copies unscaled 32-bit pictures from streaming textures straight into the surface a software
 * renderer draws on. Begin picks that surface for the frame, and Copy refuses everything while
 * there is none. Copy chooses one of four row treatments from the texture's format, blend mode and
 * alpha, clips the area, flushes SDL's queue and works row by row. The blends take four pixels at
 * a time under SSE2 and finish with the one-pixel versions, so both must round alike. Copy returns
 * false only before a pixel is written, so the caller can still give the same copy to SDL.
 */
#include "platform/render/DirectBlit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tw {

namespace {

constexpr Uint32 kOpaque = 0xFF000000u;

// The blends shift channels by fixed amounts, so the masks must match exactly. The top byte may be
// alpha or unused; a null format fails.
bool Rgb32(const SDL_PixelFormat* f) {
    return f && f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
           f->Bmask == 0x000000FFu;
}

// SDL's blend with an alpha per pixel as this build does it: each side's share rounded down
// on its own, alpha 0 and 255 exact.
inline Uint32 BlendPixel(Uint32 d, Uint32 s) {
    // With alpha 128, 200 over 100 gives 100 + 49 = 149. The two shares never add up to more than
    // 255, so no channel carries into its neighbour. The formula at alpha 255 would turn 255 into
    // 254, hence the early returns.
    const Uint32 a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const Uint32 ia = 255 - a;
    auto mix = [&](int shift) {
        const Uint32 sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        return ((sc * a >> 8) + (dc * ia >> 8)) << shift;
    };
    return kOpaque | mix(16) | mix(8) | mix(0);
}

// SDL's blend at one alpha for a whole picture: the difference's share rounded down.
inline Uint32 BlendPixelAt(Uint32 d, Uint32 s, Uint32 a) {
    // The weights add up to 256, so equal colours stay unchanged. At alpha 128, 200 over 100 gives
    // 38400 >> 8 = 150, where BlendPixel gives 149; the two are not interchangeable.
    auto mix = [&](int shift) {
        const Uint32 sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        return ((dc * (256 - a) + sc * a) >> 8) << shift;
    };
    return kOpaque | mix(16) | mix(8) | mix(0);
}

}  // namespace

DirectBlit::DirectBlit(SDL_Renderer* renderer) : renderer_(renderer) {}

void DirectBlit::Begin(bool software) {
    // Cleared first, so a frame that finds no usable surface cannot draw into the last frame's.
    // The window's surface is asked for again each frame because SDL replaces it when the window
    // is resized.
    target_ = nullptr;
    if (!software) return;
    SDL_Surface* s = given_;
    if (!s)
        if (SDL_Window* w = SDL_RenderGetWindow(renderer_)) s = SDL_GetWindowSurface(w);
    if (s && Rgb32(s->format)) target_ = s;
}

void DirectBlit::BlendRow(Uint32* dst, const Uint32* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255),
                  a255 = _mm_set1_epi32(255), opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i a32 = _mm_srli_epi32(s, 24);
        const __m128i none = _mm_cmpeq_epi32(a32, zero);
        // Four fully transparent pixels leave the target untouched, without even loading it.
        if (_mm_movemask_epi8(none) == 0xFFFF) continue;
        const __m128i all = _mm_cmpeq_epi32(a32, a255);
        if (_mm_movemask_epi8(all) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        auto half = [&](__m128i s16, __m128i d16) {
            // Word 3 of each widened pixel is its alpha; the shuffles spread it over all four
            // words. Products reach at most 255 * 255 = 65025, which fits 16 unsigned bits, so the
            // shift must be the logical one.
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
            return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, a), 8),
                                 _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)), 8));
        };
        __m128i out =
            _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                             half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        out = _mm_or_si128(out, opaque);
        // In a mixed group, opaque pixels take the source and transparent ones keep the target,
        // top byte included, just as BlendPixel's early returns do.
        out = _mm_or_si128(_mm_and_si128(all, s), _mm_andnot_si128(all, out));
        out = _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    for (; i < n; ++i) dst[i] = BlendPixel(dst[i], src[i]);
}

void DirectBlit::BlendRowFaded(Uint32* dst, const Uint32* src, int n, Uint8 alpha) {
    if (alpha == 0) return;
    if (alpha == 255) {
        BlendRow(dst, src, n);
        return;
    }
    // The faded alpha as SDL's tinted copy makes it, then the blend of a plain copy. A row at
    // a time through a scratch row keeps the blend's fast loop.
    constexpr int kChunk = 256;
    // Bounds the stack use whatever the row's width. Pixel alpha 200 faded by 128 becomes 25600 /
    // 255 = 100.
    Uint32 faded[kChunk];
    for (int at = 0; at < n; at += kChunk) {
        const int m = std::min(kChunk, n - at);
        for (int i = 0; i < m; ++i) {
            const Uint32 p = src[at + i];
            faded[i] = ((p >> 24) * alpha / 255) << 24 | (p & 0x00FFFFFFu);
        }
        BlendRow(dst + at, faded, m);
    }
}

void DirectBlit::BlendRowAt(Uint32* dst, const Uint32* src, int n, Uint8 alpha) {
    if (alpha == 0) return;
    if (alpha == 255) {
        std::memcpy(dst, src, static_cast<size_t>(n) * 4);
        return;
    }
    const Uint32 a = alpha;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), as = _mm_set1_epi16(static_cast<short>(a)),
                  ad = _mm_set1_epi16(static_cast<short>(256 - a)),
                  opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        auto half = [&](__m128i s16, __m128i d16) {
            // The sum is at most 255 * 256 = 65280, so it still fits an unsigned 16-bit word
            // before the shift.
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, ad), _mm_mullo_epi16(s16, as)),
                                  8);
        };
        const __m128i out =
            _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                             half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(out, opaque));
    }
#endif
    for (; i < n; ++i) dst[i] = BlendPixelAt(dst[i], src[i], a);
}

bool DirectBlit::Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst,
                      const SDL_Rect& clip) {
    // True means the copy is dealt with, even when nothing was visible; false leaves it to the
    // caller.
    if (!target_ || !texture || src.w != dst.w || src.h != dst.h) return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    // Only streaming textures can be locked for their pixels.
    if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING ||
        (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888))
        return false;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 alpha = 255, r = 255, g = 255, b = 255;
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_GetTextureAlphaMod(texture, &alpha);
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    // The AND of the three bytes is 255 only when each one is, that is, when there is no tint.
    if ((r & g & b) != 255 || (mode != SDL_BLENDMODE_NONE && mode != SDL_BLENDMODE_BLEND))
        return false;
    const bool ownAlpha = format == SDL_PIXELFORMAT_ARGB8888;
    // Plain also covers a blended texture without its own alpha at full strength, since nothing
    // would show through.
    enum { Plain, PerPixel, Faded, AtOne } how = Plain;
    if (mode == SDL_BLENDMODE_BLEND) {
        if (ownAlpha)
            how = alpha == 255 ? PerPixel : Faded;
        else if (alpha != 255)
            how = AtOne;
    }
    // A source reaching outside the texture is refused, as the row loops do no bounds check of
    // their own.
    if (src.x < 0 || src.y < 0 || src.x + src.w > tw || src.y + src.h > th) return false;

    SDL_Rect bounds{0, 0, target_->w, target_->h}, area;
    if (!SDL_IntersectRect(&dst, &clip, &area) || !SDL_IntersectRect(&area, &bounds, &area))
        return true;
    if ((how == AtOne || how == Faded) && alpha == 0) return true;
    // What SDL has queued goes first.
    SDL_RenderFlush(renderer_);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    const bool lock = SDL_MUSTLOCK(target_);
    // The texture is already locked here, so a failure must release it before returning.
    if (lock && SDL_LockSurface(target_) != 0) {
        SDL_UnlockTexture(texture);
        return false;
    }
    // Whatever clipping cut off the left and top is skipped in the source too: with dst.x -10,
    // area.x 0 and src.x 32, reading starts at 42.
    const int sx = src.x + (area.x - dst.x), sy = src.y + (area.y - dst.y);
    for (int y = 0; y < area.h; ++y) {
        // The pitch counts bytes and may exceed the row's width, so the row is found on a byte
        // pointer and sx is added in pixels.
        const auto* from =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + (sy + y) * pitch) +
            sx;
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) +
                                             (area.y + y) * target_->pitch) +
                   area.x;
        switch (how) {
            case Plain:
                std::memcpy(to, from, static_cast<size_t>(area.w) * 4);
                break;
            case PerPixel:
                BlendRow(to, from, area.w);
                break;
            case Faded:
                BlendRowFaded(to, from, area.w, alpha);
                break;
            case AtOne:
                BlendRowAt(to, from, area.w, alpha);
                break;
        }
    }
    if (lock) SDL_UnlockSurface(target_);
    SDL_UnlockTexture(texture);
    return true;
}

}  // namespace tw
