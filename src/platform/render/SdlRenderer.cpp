#include "platform/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/engine/Debug.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Template.h"
#include "platform/render/Button.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectBlit.h"
#include "platform/render/Fonts.h"
#include "platform/render/Image.h"
#include "platform/render/LayerCache.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderList.h"
#include "platform/render/Renderers.h"
#include "platform/render/TemplatePreview.h"
#include "platform/render/Text.h"
#include "platform/render/UiSystem.h"

namespace tw {

namespace {

// World shapes sorted below this are behind the rock's face, with what moves between the
// rock's back and its face (blood drops): still runs are cut here, so the rock's back and
// front are layers of their own from the start and a drop between them breaks neither.
constexpr int kFaceOrder = 0;
// Edges fade out over this many output pixels: cheap anti-aliasing.
constexpr float kFeather = 1.0f;
// The width of the sky's picture.
constexpr int kSkyWidth = 256;
// The side of a flat colour's picture.
constexpr int kFlatTile = 128;
// Cached texts unused for this many frames are released: a count running up makes a new
// text every frame, each a large picture in a large window.
constexpr long kTextIdleFrames = 45;

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// An alpha that rounds to nothing in the output's 8 bits leaves every pixel as it was: a fade
// that ends a hair above zero costs nothing.
bool Shows(float alpha) {
    return Byte(alpha) > 0;
}

Color Scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// A running hash of what decides a renderer's pixels.
struct Look {
    uint64_t h = 1469598103934665603ull;
    Look& Add(uint64_t v) {
        h = (h ^ v) * 1099511628211ull;
        h ^= h >> 29;
        return *this;
    }
    Look& Add(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return Add(static_cast<uint64_t>(bits));
    }
    Look& Add(Vec2 v) { return Add(v.x).Add(v.y); }
    Look& Add(Vec3 v) { return Add(v.x).Add(v.y).Add(v.z); }
    Look& Add(Color c) { return Add(c.r).Add(c.g).Add(c.b).Add(c.a); }
};

// The upright box around some points: x0 <= x1 and y0 <= y1 (all 0 for none).
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Box BoundsOf(const std::vector<Vec2>& points) {
    if (points.empty()) return {};
    Box b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Vec2& p : points) {
        b.x0 = std::min(b.x0, p.x);
        b.x1 = std::max(b.x1, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// A convex outline pushed out by `by` along its corners' mitres (limited at sharp corners).
std::vector<Vec2> Expand(const std::vector<Vec2>& poly, float by) {
    float sign = geom::SignedArea(poly) >= 0 ? 1.0f : -1.0f;
    std::vector<Vec2> out(poly.size());
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 prev = poly[(i + poly.size() - 1) % poly.size()], at = poly[i],
             next = poly[(i + 1) % poly.size()];
        Vec2 e1 = (at - prev).Normalized(), e2 = (next - at).Normalized();
        // Outward normals: to the right of the edges of a counter-clockwise outline.
        Vec2 n1 = Vec2{e1.y, -e1.x} * sign, n2 = Vec2{e2.y, -e2.x} * sign;
        Vec2 m = (n1 + n2).Normalized();
        float d = Vec2::Dot(m, n1);
        out[i] = at + m * (by / std::max(d, 0.5f));
    }
    return out;
}

// Keeps the part of a convex polygon left of x = limit.
std::vector<Vec2> ClipRight(const std::vector<Vec2>& poly, float limit) {
    std::vector<Vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        bool ain = a.x <= limit, bin = b.x <= limit;
        if (ain) out.push_back(a);
        if (ain != bin) {
            float t = (limit - a.x) / (b.x - a.x);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

// A convex outline cut from its top down into triangles between its two sides, each as
// tall as the step to the next corner: SDL's software renderer walks (and, blending, copies)
// every pixel of a triangle's box, and a fan's long thin triangles have boxes as large as
// the whole shape. A slab that is an upright rectangle (the middle of a rounded box) goes to
// `rect` instead when given, which may refuse it. False when the outline is not convex.
bool FillConvexInSlabs(geom::Mesh& mesh, const std::vector<Vec2>& outline, Color color,
                       const std::function<bool(const std::vector<Vec2>&)>& rect) {
    const size_t n = outline.size();
    if (n < 3 || !geom::IsConvex(outline)) return false;
    size_t top = 0, bottom = 0;
    for (size_t i = 1; i < n; ++i) {
        if (outline[i].y < outline[top].y) top = i;
        if (outline[i].y > outline[bottom].y) bottom = i;
    }
    int first = 0;
    auto corners = [&] {
        first = static_cast<int>(mesh.vertices.size());
        for (const Vec2& p : outline) mesh.vertices.push_back({p, color});
    };
    corners();
    auto next = [&](size_t i) { return (i + 1) % n; };
    auto prev = [&](size_t i) { return (i + n - 1) % n; };
    auto tri = [&](size_t a, size_t b, size_t c) {
        if (a == b || b == c || a == c) return;
        for (size_t v : {a, b, c}) mesh.indices.push_back(first + static_cast<int>(v));
    };
    // One side walks forwards from the top, the other backwards, the higher corner first.
    size_t a = top, b = top;
    auto same = [](float u, float v) { return std::abs(u - v) < 1e-3f; };
    for (size_t guard = 0; (a != bottom || b != bottom) && guard < n; ++guard) {
        if (rect && a != b && a != bottom && b != bottom) {
            const Vec2 &p = outline[a], &q = outline[next(a)], &u = outline[b],
                       &v = outline[prev(b)];
            if (same(p.x, q.x) && same(u.x, v.x) && same(p.y, u.y) && same(q.y, v.y) &&
                rect({p, q, v, u})) {
                a = next(a);
                b = prev(b);
                // Drawing it flushed the batch, corners and all.
                if (mesh.vertices.size() < static_cast<size_t>(first) + n) corners();
                continue;
            }
        }
        bool stepA = b == bottom || (a != bottom && outline[next(a)].y <= outline[prev(b)].y);
        if (stepA) {
            tri(a, next(a), b);
            a = next(a);
        } else {
            tri(a, prev(b), b);
            b = prev(b);
        }
    }
    return true;
}

}  // namespace

struct SdlRenderer::Impl {
    // A text's picture in its colour, with its shadow under it when it has one: SDL's
    // software renderer copies a picture tinted or faded per copy through its slowest
    // per-pixel path, and the shadow was a second such copy of every text.
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;    // the text's own size, which places it
        int tw = 0, th = 0;  // the picture's, with the shadow's offset
        long lastFrame = 0;
    };

    SDL_Renderer* r;
    FontFiles files;
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
    std::unordered_map<std::string, TextEntry> texts;
    geom::Mesh mesh;
    std::vector<SDL_Vertex> vertices;
    Viewport box;
    long frame = 0;
    bool fontError = false;
    bool software = false;
    bool pictured = true;
    std::unique_ptr<DirectBlit> direct;

    // A copy of a whole picture (src null) or of a part of one, unscaled, through our own
    // loops where they can, else through SDL.
    void Copy(SDL_Texture* t, const SDL_Rect* src, const SDL_Rect& dst) {
        if (direct) {
            SDL_Rect from{0, 0, dst.w, dst.h};
            int tw = 0, th = 0;
            if (src)
                from = *src;
            else if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0 || tw != dst.w ||
                     th != dst.h)
                from.w = -1;
            if (from.w >= 0 && direct->Copy(t, from, dst, view)) return;
        }
        SDL_RenderCopy(r, t, src, &dst);
    }
    // Pictures the software renderer may copy with our own loops are kept where they can be
    // read.
    int Access() const { return software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC; }

    ~Impl() {
        layers.reset();
        for (auto& [k, p] : pictures) SDL_DestroyTexture(p.texture);
        for (auto& [k, p] : spun) SDL_DestroyTexture(p.texture);
        if (painter) SDL_DestroyRenderer(painter);
        if (canvas) SDL_FreeSurface(canvas);
        for (auto& [k, f] : flats) SDL_DestroyTexture(f.texture);
        if (sky) SDL_DestroyTexture(sky);
        for (auto& [k, e] : texts) SDL_DestroyTexture(e.texture);
        for (auto& [k, f] : fonts) TTF_CloseFont(f);
    }

    // ---- geometry -----------------------------------------------------------------------

    Vec2 Out(Vec2 design) const { return box.DesignToWindow(design); }

    // Triangles wholly outside the view are dropped before they reach SDL, which pays for
    // every triangle it is given.
    SDL_Rect view{};
    void Cull() {
        float x0 = static_cast<float>(view.x), y0 = static_cast<float>(view.y);
        float x1 = x0 + static_cast<float>(view.w), y1 = y0 + static_cast<float>(view.h);
        size_t kept = 0;
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const Vec2& a = mesh.vertices[static_cast<size_t>(mesh.indices[i])].position;
            const Vec2& b = mesh.vertices[static_cast<size_t>(mesh.indices[i + 1])].position;
            const Vec2& c = mesh.vertices[static_cast<size_t>(mesh.indices[i + 2])].position;
            if (std::max({a.x, b.x, c.x}) < x0 || std::min({a.x, b.x, c.x}) > x1 ||
                std::max({a.y, b.y, c.y}) < y0 || std::min({a.y, b.y, c.y}) > y1)
                continue;
            for (int k = 0; k < 3; ++k)
                mesh.indices[kept++] = mesh.indices[i + static_cast<size_t>(k)];
        }
        mesh.indices.resize(kept);
    }

    void Flush() {
        if (mesh.indices.empty()) {
            mesh.Clear();
            return;
        }
        // A layer keeps what is out of view now: the view moves over it later.
        if (!capturing) Cull();
        SDL_SetRenderDrawBlendMode(r, opaqueBatch ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        vertices.resize(mesh.vertices.size());
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            const geom::Vertex& v = mesh.vertices[i];
            vertices[i].position = {v.position.x, v.position.y};
            vertices[i].color = {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b),
                                 Byte(v.color.a)};
            vertices[i].tex_coord = {0, 0};
        }
        if (capturing)
            captured.push_back({vertices, mesh.indices, opaqueBatch});
        else
            SDL_RenderGeometry(r, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                               mesh.indices.data(), static_cast<int>(mesh.indices.size()));
        mesh.Clear();
    }

    bool opaqueBatch = false;
    // While a layer's shapes are drawn, batches are kept for it instead of drawn.
    bool capturing = false;
    std::vector<LayerCache::Batch> captured;
    // SDL's software renderer blends each triangle through a scratch surface the size of its
    // bounding box, so there opaque shapes go in batches drawn without blending, and edges
    // are not feathered (the feather's triangles would all be blended).
    void Batch(bool opaque) {
        if (opaque != opaqueBatch) {
            Flush();
            opaqueBatch = opaque;
        }
    }

    void Fill(const std::vector<Vec2>& outline, Color color, bool convex,
              float feather = kFeather) {
        if (!Shows(color.a) || outline.size() < 3) return;
        if (software) feather = 0;
        if (software && !capturing && color.a < 0.999f && FlatRect(outline, color, true)) return;
        Batch(feather == 0 && color.a >= 0.999f);
        if (convex && software &&
            FillConvexInSlabs(mesh, outline, color, capturing ? nullptr : RectOf(color)))
            return;
        if (convex)
            geom::FillConvex(mesh, outline, color, feather);
        else
            geom::FillPolygon(mesh, outline, color, feather);
    }

    void Stroke(const std::vector<Vec2>& points, float w0, float w1, Color c0, Color c1,
                bool closed) {
        if (points.size() < 2 || (!Shows(c0.a) && !Shows(c1.a))) return;
        float feather = software ? 0.0f : kFeather;
        Batch(feather == 0 && c0.a >= 0.999f && c1.a >= 0.999f);
        geom::StrokePolyline(mesh, points, w0, w1, c0, c1, closed, feather);
    }

    // ---- text ---------------------------------------------------------------------------

    TTF_Font* Font(int px, bool bold) {
        px = std::clamp(px, 4, 400);
        auto key = std::make_pair(px, bold);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        TTF_Font* f = TTF_OpenFont((bold ? files.bold : files.regular).c_str(), px);
        if (!f && !fontError) {
            fontError = true;
            Debug::LogError(std::string("Cannot open the font: ") + TTF_GetError());
        }
        if (f) fonts[key] = f;
        return f;
    }

    // Offsets of a shadow under text of `px` pixels.
    static SDL_Point ShadowOffset(int px) {
        const float d = std::max(1.0f, static_cast<float>(px) * 0.06f);
        return {static_cast<int>(std::lround(d * 0.5f)), static_cast<int>(std::lround(d))};
    }

    // The text's coverage laid in `rgb` over its shadow (black at 0.45 of the coverage,
    // moved by `offset`), in straight alpha as SDL blends it.
    static SDL_Surface* WithShadow(SDL_Surface* text, SDL_Point offset) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, text->w + offset.x, text->h + offset.y,
                                                          32, SDL_PIXELFORMAT_ARGB8888);
        if (!out) return nullptr;
        if (SDL_LockSurface(text) != 0) {
            SDL_FreeSurface(out);
            return nullptr;
        }
        auto alphaAt = [&](int x, int y) -> float {
            if (x < 0 || y < 0 || x >= text->w || y >= text->h) return 0;
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(text->pixels) + static_cast<ptrdiff_t>(y) * text->pitch);
            return static_cast<float>(row[x] >> 24) / 255.0f;
        };
        Uint32 rgb = 0;
        if (text->w > 0 && text->h > 0)
            rgb = *static_cast<const Uint32*>(text->pixels) & 0x00FFFFFFu;
        const float cr = static_cast<float>((rgb >> 16) & 0xFF),
                    cg = static_cast<float>((rgb >> 8) & 0xFF), cb = static_cast<float>(rgb & 0xFF);
        for (int y = 0; y < out->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                                  static_cast<ptrdiff_t>(y) * out->pitch);
            for (int x = 0; x < out->w; ++x) {
                const float at = alphaAt(x, y), as = 0.45f * alphaAt(x - offset.x, y - offset.y);
                const float ao = at + as * (1 - at);
                if (ao <= 0) {
                    row[x] = 0;
                    continue;
                }
                const float k = at / ao;
                auto byte = [](float v) { return static_cast<Uint32>(std::lround(v)); };
                row[x] =
                    byte(ao * 255) << 24 | byte(cr * k) << 16 | byte(cg * k) << 8 | byte(cb * k);
            }
        }
        SDL_UnlockSurface(text);
        return out;
    }

    const TextEntry* GetText(const std::string& text, int px, bool bold, int wrap, int align,
                             SDL_Color rgb, bool shadow) {
        std::string key = text;
        key += '\x1f';
        key += std::to_string(px) + (bold ? "b" : "r") + std::to_string(wrap) + "a" +
               std::to_string(align) + "c" + std::to_string(rgb.r << 16 | rgb.g << 8 | rgb.b) +
               (shadow ? "s" : "");
        auto it = texts.find(key);
        if (it == texts.end()) {
            TTF_Font* font = Font(px, bold);
            if (!font) return nullptr;
            TTF_SetFontWrappedAlign(font, align);
            // One line that fits is rendered tight: a wrapped surface is as wide as the wrap,
            // and every blank pixel of it would be blended each frame.
            int width = 0, height = 0;
            if (wrap > 0 && TTF_SizeUTF8(font, text.c_str(), &width, &height) == 0 &&
                width <= wrap && text.find('\n') == std::string::npos)
                wrap = 0;
            rgb.a = 255;
            SDL_Surface* s = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), rgb,
                                                                       static_cast<Uint32>(wrap))
                                      : TTF_RenderUTF8_Blended(font, text.c_str(), rgb);
            if (!s) return nullptr;
            TextEntry e;
            e.w = e.tw = s->w;
            e.h = e.th = s->h;
            if (shadow) {
                SDL_Surface* both = WithShadow(s, ShadowOffset(px));
                SDL_FreeSurface(s);
                if (!both) return nullptr;
                s = both;
                e.tw = s->w;
                e.th = s->h;
            }
            if (s->format->format == SDL_PIXELFORMAT_ARGB8888) {
                e.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, Access(), s->w, s->h);
                if (e.texture) SDL_UpdateTexture(e.texture, nullptr, s->pixels, s->pitch);
            } else {
                e.texture = SDL_CreateTextureFromSurface(r, s);
            }
            SDL_FreeSurface(s);
            if (!e.texture) return nullptr;
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            it = texts.emplace(std::move(key), e).first;
        }
        it->second.lastFrame = frame;
        return &it->second;
    }

    // Draws text with its top-left at `topLeft` (output pixels), scaled by `scale`.
    void DrawText(const TextEntry& t, Vec2 topLeft, float scale, Color color) {
        Flush();
        SDL_FRect dst{topLeft.x, topLeft.y, static_cast<float>(t.tw) * scale,
                      static_cast<float>(t.th) * scale};
        SDL_SetTextureAlphaMod(t.texture, Byte(color.a));
        if (scale == 1) {
            Copy(t.texture, nullptr,
                 {static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)), t.tw,
                  t.th});
            return;
        }
        SDL_RenderCopyF(r, t.texture, nullptr, &dst);
    }

    // Text in a design-space rectangle, horizontally aligned, vertically placed.
    void TextInRect(const std::string& text, Rect rect, float fontSize, bool bold, Color color,
                    int hAlign, int vAlign, bool shadow, float scale, bool wrapToWidth) {
        if (text.empty() || !Shows(color.a)) return;
        int px = static_cast<int>(std::lround(fontSize * box.scale));
        int wrap = wrapToWidth ? std::max(1, static_cast<int>(rect.width * box.scale)) : 0;
        int ttfAlign = hAlign == 0   ? TTF_WRAPPED_ALIGN_LEFT
                       : hAlign == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                     : TTF_WRAPPED_ALIGN_RIGHT;
        const TextEntry* t = GetText(text, px, bold, wrap, ttfAlign,
                                     {Byte(color.r), Byte(color.g), Byte(color.b), 255}, shadow);
        if (!t) return;
        Vec2 topLeft = Out({rect.x, rect.y + rect.height});
        float w = rect.width * box.scale, h = rect.height * box.scale;
        float tw = t->w * scale, th = t->h * scale;
        float x = hAlign == 0   ? topLeft.x
                  : hAlign == 1 ? topLeft.x + (w - tw) * 0.5f
                                : topLeft.x + w - tw;
        float y = vAlign == 0   ? topLeft.y
                  : vAlign == 1 ? topLeft.y + (h - th) * 0.5f
                                : topLeft.y + h - th;
        DrawText(*t, {std::round(x), std::round(y)}, scale, color);
    }

    // A large see-through rectangle (a dim over the screen, a panel) on the software
    // renderer: a plain picture of its colour copied at its alpha costs SDL a quarter of two
    // blended triangles, which it fills and blends through a scratch copy of each one's box.
    struct Flat {
        SDL_Texture* texture = nullptr;
        long lastFrame = 0;
    };
    std::map<std::tuple<int, int, Uint32, bool>, Flat> flats;

    // The pixels SDL's software renderer fills for an upright rectangle given as triangles: it
    // cuts each corner to whole pixels towards zero, then fills the pixels whose centres lie
    // inside. A rectangle drawn in their place must cover exactly these, or a row between it and
    // the triangles beside it is left out (a light seam under a rounded box's top corners) or
    // covered twice.
    static SDL_Rect AsTrianglesFill(const std::vector<Vec2>& quad) {
        const auto [x0, y0, x1, y1] = BoundsOf(quad);
        SDL_Rect rect{static_cast<int>(x0), static_cast<int>(y0), 0, 0};
        rect.w = static_cast<int>(x1) - rect.x;
        rect.h = static_cast<int>(y1) - rect.y;
        return rect;
    }

    // Upright rectangles of a fill in that colour, drawn at once (after what is batched), or
    // left to the batch when small.
    std::function<bool(const std::vector<Vec2>&)> RectOf(Color color) {
        return [this, color](const std::vector<Vec2>& quad) {
            if (color.a < 0.999f) return FlatRect(quad, color, false);
            SDL_Rect rect = AsTrianglesFill(quad);
            if (rect.w * rect.h < 64 * 64) return false;
            Flush();
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, Byte(color.r), Byte(color.g), Byte(color.b), 255);
            SDL_RenderFillRect(r, &rect);
            return true;
        };
    }

    // `whole` when the rectangle is the whole shape; a part of one takes SDL's copy with an
    // alpha per pixel, as its triangles do, since the copy at one alpha rounds a level higher
    // and would show a seam.
    bool FlatRect(const std::vector<Vec2>& outline, Color color, bool whole) {
        if (outline.size() != 4) return false;
        const auto [x0, y0, x1, y1] = BoundsOf(outline);
        for (const Vec2& p : outline)
            if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
        SDL_Rect rect = AsTrianglesFill(outline);
        if (rect.w <= 0 || rect.h <= 0) return true;
        if (rect.w * rect.h < 64 * 64) return false;
        Uint32 rgb = static_cast<Uint32>(Byte(color.r)) << 16 |
                     static_cast<Uint32>(Byte(color.g)) << 8 | Byte(color.b);
        Uint32 argb = whole ? rgb : static_cast<Uint32>(Byte(color.a)) << 24 | rgb;
        // One small picture per colour, copied unscaled tile by tile: a picture the size of
        // each rectangle took ten megabytes per dim of a large window.
        Flat& f = flats[{kFlatTile, kFlatTile, argb, whole}];
        if (!f.texture) {
            f.texture =
                SDL_CreateTexture(r, whole ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                                  Access(), kFlatTile, kFlatTile);
            if (!f.texture) return false;
            std::vector<Uint32> pixels(static_cast<size_t>(kFlatTile) * kFlatTile, argb);
            SDL_UpdateTexture(f.texture, nullptr, pixels.data(), kFlatTile * 4);
            SDL_SetTextureBlendMode(f.texture, SDL_BLENDMODE_BLEND);
        }
        f.lastFrame = frame;
        Flush();
        if (whole) SDL_SetTextureAlphaMod(f.texture, Byte(color.a));
        for (int y = 0; y < rect.h; y += kFlatTile)
            for (int x = 0; x < rect.w; x += kFlatTile) {
                const SDL_Rect src{0, 0, std::min(kFlatTile, rect.w - x),
                                   std::min(kFlatTile, rect.h - y)};
                const SDL_Rect dst{rect.x + x, rect.y + y, src.w, src.h};
                if (!UnderCover(dst)) Copy(f.texture, &src, dst);
            }
        return true;
    }

    // A small rounded box of the interface (a button, a chip, an ad's rock teeth) painted
    // once into a picture of its own and copied after: SDL's software renderer walks every
    // pixel of each of its corners' triangles' boxes every frame, and a screen has hundreds.
    // The picture holds the box as the triangles would paint it at full alpha, at the same
    // fraction of a pixel, so the copy lands on the same pixels.
    struct Picture {
        SDL_Texture* texture = nullptr;
        long lastFrame = 0;
    };
    std::unordered_map<uint64_t, Picture> pictures;
    struct Seen {
        long frame = -2;
        Uint8 alpha = 0;
    };
    std::unordered_map<uint64_t, Seen> seenAlpha;  // a box's alpha last frame, by its shape
    SDL_Surface* canvas = nullptr;
    SDL_Renderer* painter = nullptr;
    int picturesMade = 0;
    long picturesFrame = -1;
    // Larger opaque boxes keep their middle as one unblended fill, cheaper than any copy.
    static constexpr int kPictureOpaqueArea = 160 * 160;
    // A side past this is a large panel: its middle is a flat colour copied as fast, and its
    // picture would hold megabytes in a large window.
    static constexpr int kPictureSide = 600;
    // New pictures a frame: a box that changes size every frame is drawn as it was.
    static constexpr int kPicturesPerFrame = 64;

    // Counts a picture about to be made: false once this frame has made its share.
    bool TakePictureBudget() {
        if (picturesFrame != frame) {
            picturesFrame = frame;
            picturesMade = 0;
        }
        return picturesMade++ < kPicturesPerFrame;
    }

    bool DrawAsPicture(const std::vector<Vec2>& outline, Color color) {
        if (!software || !pictured || capturing || outline.size() < 3) return false;
        const auto [x0, y0, x1, y1] = BoundsOf(outline);
        if (!(x1 > x0) || !(y1 > y0)) return false;
        const int ix = static_cast<int>(std::floor(x0)), iy = static_cast<int>(std::floor(y0));
        const int w = static_cast<int>(std::ceil(x1)) - ix + 1;
        const int h = static_cast<int>(std::ceil(y1)) - iy + 1;
        if (w > kPictureSide || h > kPictureSide) return false;
        if (color.a >= 0.999f && w * h > kPictureOpaqueArea) return false;
        const SDL_Rect dst{ix, iy, w, h};
        if (!SDL_HasIntersection(&dst, &view)) return true;
        if (UnderCover(dst)) return true;
        std::vector<Vec2> local(outline);
        for (Vec2& p : local) p = {p.x - static_cast<float>(ix), p.y - static_cast<float>(iy)};
        // A still alpha is in the picture. A box whose alpha moves (a fade) is copied faded
        // from its picture at full alpha rather than make a picture a frame, where our own
        // copies can fade it (SDL's faded copy is its slowest), else drawn as triangles.
        const Uint8 alpha = Byte(color.a);
        Look look;
        look.Add(static_cast<uint64_t>(w) << 32 | static_cast<uint64_t>(h))
            .Add(Color{color.r, color.g, color.b, 1});
        for (const Vec2& p : local) look.Add(p);
        Seen& seen = seenAlpha[look.h];
        // A box first seen this frame (new, or changing its size or place every frame) is
        // drawn as triangles: a picture is made only for a box that stays.
        const bool steady = seen.frame == frame - 1 || seen.frame == frame;
        const bool fading = seen.frame == frame - 1 && seen.alpha != alpha;
        seen = {frame, alpha};
        if (fading && !direct->active()) return false;
        const Uint8 baked = fading ? 255 : alpha;
        look.Add(static_cast<uint64_t>(baked));
        const Color rgb{color.r, color.g, color.b, static_cast<float>(baked) / 255.0f};
        auto it = pictures.find(look.h);
        if (it == pictures.end()) {
            if (!steady || !TakePictureBudget()) return false;
            SDL_Texture* t = PaintPicture(local, rgb, w, h);
            if (!t) return false;
            it = pictures.emplace(look.h, Picture{t, 0}).first;
        }
        it->second.lastFrame = frame;
        Flush();
        SDL_SetTextureAlphaMod(it->second.texture, fading ? alpha : 255);
        Copy(it->second.texture, nullptr, dst);
        return true;
    }

    SDL_Texture* PaintPicture(const std::vector<Vec2>& outline, Color color, int w, int h) {
        geom::Mesh shape;
        if (!FillConvexInSlabs(shape, outline, color, nullptr))
            geom::FillConvex(shape, outline, color, 0);
        return PaintMesh(shape, w, h);
    }

    // Opaque or see-through triangles, in the picture's pixels, painted without blending:
    // later triangles paint over earlier ones, as an opaque batch does on the output.
    SDL_Texture* PaintMesh(const geom::Mesh& shape, int w, int h) {
        if (!canvas || canvas->w < w || canvas->h < h) {
            const int side = std::max({w, h, canvas ? canvas->w : 0, 256});
            if (painter) SDL_DestroyRenderer(painter);
            if (canvas) SDL_FreeSurface(canvas);
            painter = nullptr;
            canvas = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!canvas) return nullptr;
            painter = SDL_CreateSoftwareRenderer(canvas);
            if (!painter) return nullptr;
        }
        const SDL_Rect area{0, 0, w, h};
        SDL_FillRect(canvas, &area, 0);
        std::vector<SDL_Vertex> v(shape.vertices.size());
        for (size_t i = 0; i < v.size(); ++i) {
            const geom::Vertex& p = shape.vertices[i];
            v[i].position = {p.position.x, p.position.y};
            v[i].color = {Byte(p.color.r), Byte(p.color.g), Byte(p.color.b), Byte(p.color.a)};
            v[i].tex_coord = {0, 0};
        }
        SDL_SetRenderDrawBlendMode(painter, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(painter, nullptr, v.data(), static_cast<int>(v.size()),
                           shape.indices.data(), static_cast<int>(shape.indices.size()));
        SDL_RenderFlush(painter);
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, Access(), w, h);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, canvas->pixels, canvas->pitch);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    // Drops the pictures in `cache` (texture and last frame used, by key) idle too long.
    template <class Cache>
    void ReleaseIdle(Cache& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (frame - it->second.lastFrame > kTextIdleFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    }

    void ReleaseIdleTexts() {
        ReleaseIdle(spun);
        ReleaseIdle(pictures);
        ReleaseIdle(flats);
        ReleaseIdle(texts);
        if (folds.size() > 4096) folds.clear();
        for (auto it = seenSpun.begin(); it != seenSpun.end();)
            it = frame - it->second > kTextIdleFrames ? seenSpun.erase(it) : std::next(it);
        for (auto it = seenAlpha.begin(); it != seenAlpha.end();)
            it = frame - it->second.frame > kTextIdleFrames ? seenAlpha.erase(it) : std::next(it);
    }

    // ---- the frame ----------------------------------------------------------------------

    // The sky is drawn into a texture once per size and colour pair and then copied: a
    // full-screen gradient costs the software renderer ten times a plain copy.
    SDL_Texture* sky = nullptr;
    int skyW = 0, skyH = 0;
    Color skyTop, skyBottom;

    // The scene's gradient, looked for again only after the hierarchy changed.
    Ref<GradientBackground> gradient;
    uint64_t gradientVersion = 0;
    bool gradientKnown = false;

    void SkyColors(Engine& engine, Camera* cam, Color& top, Color& bottom) {
        top = cam ? cam->backgroundColor : Color{0.1f, 0.12f, 0.2f, 1};
        bottom = top;
        if (!gradientKnown || gradientVersion != engine.hierarchyVersion()) {
            gradient = engine.FindObjectOfType<GradientBackground>();
            gradientVersion = engine.hierarchyVersion();
            gradientKnown = true;
        }
        if (auto* g = gradient.get(); g && g->enabled()) {
            top = g->topColor;
            bottom = g->bottomColor;
        }
    }
    static Uint32 SkyRow(Color top, Color bottom, int y, int h) {
        float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0;
        auto mix = [&](float a, float b) { return static_cast<Uint32>(Byte(a + (b - a) * t)); };
        return 0xFF000000u | mix(top.r, bottom.r) << 16 | mix(top.g, bottom.g) << 8 |
               mix(top.b, bottom.b);
    }

    // Rows of the sky, from x on: each row is one colour, so the picture is a strip copied
    // unscaled along it (a picture as wide as a large window took ten megabytes).
    void CopySky(const SDL_Rect& area, int x, int y, int w, int h) {
        for (int at = x; at < x + w; at += kSkyWidth) {
            const int part = std::min(kSkyWidth, x + w - at);
            const SDL_Rect src{0, y, part, h}, dst{area.x + at, area.y + y, part, h};
            Copy(sky, &src, dst);
        }
    }

    void Background(Engine& engine, Camera* cam, const SDL_Rect& area) {
        Color top, bottom;
        SkyColors(engine, cam, top, bottom);
        if (!sky || skyW != area.w || skyH != area.h || !(skyTop == top) ||
            !(skyBottom == bottom)) {
            if (sky) SDL_DestroyTexture(sky);
            // In the window's own format the copy needs no conversion.
            SDL_Window* window = SDL_RenderGetWindow(r);
            const Uint32 format =
                window && SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888
                    ? SDL_PIXELFORMAT_RGB888
                    : SDL_PIXELFORMAT_ARGB8888;
            sky = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING,
                                    std::min(area.w, kSkyWidth), area.h);
            if (!sky) return;
            skyW = area.w;
            skyH = area.h;
            skyTop = top;
            skyBottom = bottom;
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(sky, nullptr, &pixels, &pitch) == 0) {
                for (int y = 0; y < area.h; ++y) {
                    Uint32 px = SkyRow(top, bottom, y, area.h);
                    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
                    std::fill(row, row + std::min(area.w, kSkyWidth), px);
                }
                SDL_UnlockTexture(sky);
            }
            SDL_SetTextureBlendMode(sky, SDL_BLENDMODE_NONE);
        }
        if (placed.empty() && covers.empty()) {
            CopySky(area, 0, 0, area.w, area.h);
            return;
        }
        // In strips of cells, leaving out runs that solid layers or the interface cover anyway.
        constexpr int cell = LayerCache::kCell;
        for (int y = 0; y < area.h; y += cell) {
            int h = std::min(cell, area.h - y);
            int run = -1;
            for (int x = 0; x < area.w + cell; x += cell) {
                SDL_Rect c{area.x + x, area.y + y, std::min(cell, area.w - x), h};
                bool show = x < area.w && !LayerCache::Hidden(c, placed) && !UnderCover(c);
                if (show && run < 0) run = x;
                if (!show && run >= 0) {
                    int end = std::min(x, area.w);
                    CopySky(area, run, y, end - run, h);
                    run = -1;
                }
            }
        }
    }

    // A turning sprite that looks the same turned by a k-th of a turn (a saw's blade and hub,
    // a coin) is painted once per step of that turn, at whole output pixels, and copied: its
    // concave outline cut into triangles, its stroke and their pixels cost more every frame
    // than a copy. It shows up to half a pixel and a degree from where it is.
    struct Spun {
        SDL_Texture* texture = nullptr;
        SDL_Point at{};  // the picture's top left from the sprite's centre pixel
        int w = 0, h = 0;
        long lastFrame = 0;
    };
    std::unordered_map<uint64_t, Spun> spun;
    std::unordered_map<uint64_t, int> folds;      // by outline: the turns it repeats in, 0: none
    std::unordered_map<uint64_t, long> seenSpun;  // the frame a look was last drawn in
    static constexpr int kSpunSide = 256;
    static constexpr int kSpunSteps = 60;

    // The largest k >= 3 such that the outline maps onto itself turned by 1/k of a turn, or 0.
    static int Fold(const std::vector<Vec2>& pts, Vec2 centre) {
        const size_t n = pts.size();
        float radius = 0;
        for (const Vec2& p : pts) radius = std::max(radius, (p - centre).Length());
        if (n < 3 || radius <= 0) return 0;
        for (size_t k = n; k >= 3; --k) {
            if (n % k != 0) continue;
            const float a = 360.0f / static_cast<float>(k);
            const size_t shift = n / k;
            bool same = true;
            for (size_t i = 0; i < n && same; ++i) {
                const Vec2 turned = centre + math::Rotate(pts[i] - centre, a);
                same = (turned - pts[(i + shift) % n]).Length() <= radius * 2e-3f;
            }
            if (same) return static_cast<int>(k);
        }
        return 0;
    }

    bool SpriteAsPicture(SpriteRenderer& s, const Camera& cam) {
        if (!software || !pictured || capturing) return false;
        const bool circle = s.shape == SpriteShape::Circle;
        if (!circle && s.shape != SpriteShape::Polygon && s.shape != SpriteShape::Saw) return false;
        const bool outlined = s.outlineWidth > 0 && s.outlineColor.a > 0;
        if (s.color.a < 0.999f || (outlined && s.outlineColor.a < 0.999f)) return false;
        const Transform& t = s.transform();
        const Vec3 scale = t.lossyScale();
        const float k = cam.pixelsPerUnit() * box.scale;
        const float radiusPx =
            0.5f * std::max(std::abs(s.size.x * scale.x), std::abs(s.size.y * scale.y)) * k;
        const int segments = geom::SegmentsFor(radiusPx);
        const std::vector<Vec2> local = s.LocalOutline(segments);
        Look shape;
        shape.Add(static_cast<uint64_t>(s.shape))
            .Add(s.size)
            .Add(s.offset)
            .Add(static_cast<uint64_t>(s.teeth))
            .Add(s.toothDepth);
        for (const Vec2& p : local) shape.Add(p);
        int fold = 0;
        if (!circle) {
            auto f = folds.find(shape.h);
            if (f == folds.end()) f = folds.emplace(shape.h, Fold(local, {0, 0})).first;
            fold = f->second;
            if (fold == 0) return false;
        }
        // Turned to the nearest step of its period (none for a circle): 1.5 degrees, and at
        // most 60 steps, since a saw's pictures are a large window's megabytes.
        const float period = circle ? 0.0f : 360.0f / static_cast<float>(fold);  // degrees
        const int steps =
            circle ? 1 : std::clamp(static_cast<int>(std::lround(period / 1.5f)), 1, kSpunSteps);
        int step = 0;
        if (!circle) {
            float turn = std::fmod(t.rotation(), period);
            if (turn < 0) turn += period;
            step = static_cast<int>(std::lround(turn / period * static_cast<float>(steps))) % steps;
        }
        Look look = shape;
        look.Add(scale).Add(k).Add(s.color).Add(s.outlineColor).Add(s.outlineWidth);
        // As for boxes: a look first seen this frame (a coin growing as it is collected) is
        // drawn as triangles.
        long& seen = seenSpun[look.h];
        const bool steady = seen == frame - 1 || seen == frame;
        seen = frame;
        look.Add(static_cast<uint64_t>(step));
        const Vec2 centre = Out(cam.WorldToScreenPoint(t.position()));
        const SDL_Point pixel{static_cast<int>(std::lround(centre.x)),
                              static_cast<int>(std::lround(centre.y))};
        auto it = spun.find(look.h);
        if (it == spun.end()) {
            if (!steady || !TakePictureBudget()) return false;
            const float angle = period * static_cast<float>(step) / static_cast<float>(steps);
            std::vector<Vec2> out;
            out.reserve(local.size());
            for (const Vec2& p : local) {
                const Vec2 v = math::Rotate({p.x * scale.x, p.y * scale.y}, angle);
                out.push_back({v.x * k, -v.y * k});
            }
            const bool convex = circle || geom::IsConvex(out);
            const float w = s.outlineWidth * k * std::max(std::abs(scale.x), std::abs(scale.y));
            geom::Mesh mesh;
            auto fill = [&](const std::vector<Vec2>& o, Color c) {
                if (!convex)
                    geom::FillPolygon(mesh, o, c, 0);
                else if (!FillConvexInSlabs(mesh, o, c, nullptr))
                    geom::FillConvex(mesh, o, c, 0);
            };
            if (outlined && convex) fill(Expand(out, w * 0.5f), s.outlineColor);
            fill(out, s.color);
            if (outlined && !convex)
                geom::StrokePolyline(mesh, out, w, w, s.outlineColor, s.outlineColor, true, 0);
            if (mesh.vertices.empty()) return false;
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (const geom::Vertex& v : mesh.vertices) {
                x0 = std::min(x0, v.position.x);
                y0 = std::min(y0, v.position.y);
                x1 = std::max(x1, v.position.x);
                y1 = std::max(y1, v.position.y);
            }
            Spun p;
            p.at = {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0))};
            p.w = static_cast<int>(std::ceil(x1)) - p.at.x + 1;
            p.h = static_cast<int>(std::ceil(y1)) - p.at.y + 1;
            if (p.w > kSpunSide || p.h > kSpunSide) return false;
            for (geom::Vertex& v : mesh.vertices)
                v.position = {v.position.x - static_cast<float>(p.at.x),
                              v.position.y - static_cast<float>(p.at.y)};
            p.texture = PaintMesh(mesh, p.w, p.h);
            if (!p.texture) return false;
            it = spun.emplace(look.h, p).first;
        }
        Spun& p = it->second;
        p.lastFrame = frame;
        const SDL_Rect dst{pixel.x + p.at.x, pixel.y + p.at.y, p.w, p.h};
        if (!SDL_HasIntersection(&dst, &view)) return true;
        Flush();
        Copy(p.texture, nullptr, dst);
        return true;
    }

    void Sprite(SpriteRenderer& s, const Camera& cam) {
        if (SpriteAsPicture(s, cam)) return;
        const Transform& t = s.transform();
        Vec3 pos = t.position();
        float rot = t.rotation();
        Vec3 scale = t.lossyScale();
        float ppu = cam.pixelsPerUnit();
        float radiusPx = 0.5f *
                         std::max(std::abs(s.size.x * scale.x), std::abs(s.size.y * scale.y)) *
                         ppu * box.scale;
        std::vector<Vec2> local = s.LocalOutline(geom::SegmentsFor(radiusPx));
        std::vector<Vec2> out;
        out.reserve(local.size());
        for (const Vec2& p : local) {
            Vec2 w = pos.xy() + math::Rotate({p.x * scale.x, p.y * scale.y}, rot);
            out.push_back(Out(cam.WorldToScreenPoint({w.x, w.y, 0})));
        }
        bool convex = s.shape != SpriteShape::Polygon && s.shape != SpriteShape::Saw
                          ? true
                          : geom::IsConvex(out);
        bool outlined = s.outlineWidth > 0 && s.outlineColor.a > 0 && out.size() >= 2;
        float w = s.outlineWidth * ppu * box.scale * std::max(std::abs(scale.x), std::abs(scale.y));
        // A convex shape's outline is the shape grown by half the width, filled behind it:
        // half the triangles of a stroke, and the same look.
        bool ring = outlined && convex && s.color.a >= 0.999f;
        if (ring) Fill(Expand(out, w * 0.5f), s.outlineColor, true);
        Fill(out, s.color, convex);
        if (outlined && !ring) Stroke(out, w, w, s.outlineColor, s.outlineColor, true);
    }

    void Line(LineRenderer& l, const Camera& cam) {
        if (l.positions.size() < 2 || !Shows(l.color.a)) return;
        std::vector<Vec2> out;
        out.reserve(l.positions.size());
        for (const Vec3& p : l.positions) {
            Vec3 w = l.useWorldSpace ? p : l.transform().TransformPoint(p);
            out.push_back(Out(cam.WorldToScreenPoint(w)));
        }
        float k = cam.pixelsPerUnit() * box.scale;
        Stroke(out, LineRenderer::WindowWidth(l.startWidth, k),
               LineRenderer::WindowWidth(l.endWidth, k), l.color, l.color, l.loop);
    }

    void WorldText(TextMesh& m, const Camera& cam) {
        float px = m.characterSize * cam.pixelsPerUnit();  // design pixels
        Vec2 c = cam.WorldToScreenPoint(m.transform().position());
        float scale = std::abs(m.transform().lossyScale().y);
        Rect rect{c.x - 2000, c.y - px, 4000, 2 * px};
        TextInRect(m.text, rect, px, m.bold, m.color, 1, 1, true, scale, false);
    }

    // A template's sprites scaled to fit the rectangle, centred, drawn as Sprite draws them.
    void Preview(const TemplatePreview& p, const Rect& rect, float alpha) {
        Vec2 lo, hi;
        std::vector<TemplatePreview::Shape> shapes =
            TemplatePreview::Shapes(p.source->root(), &lo, &hi);
        if (shapes.empty() || !(hi.x > lo.x) || !(hi.y > lo.y)) return;
        const float pad = std::clamp(p.padding, 0.0f, 0.45f);
        const float k = std::min(rect.width * (1 - 2 * pad) / (hi.x - lo.x),
                                 rect.height * (1 - 2 * pad) / (hi.y - lo.y));
        const Vec2 mid = (lo + hi) * 0.5f, centre = rect.center();
        auto tint = [&](Color c) {
            return Color{c.r * p.tint.r, c.g * p.tint.g, c.b * p.tint.b, c.a * p.tint.a * alpha};
        };
        for (const TemplatePreview::Shape& s : shapes) {
            std::vector<Vec2> out;
            out.reserve(s.points.size());
            for (const Vec2& q : s.points) out.push_back(Out(centre + (q - mid) * k));
            const bool convex = geom::IsConvex(out);
            const float w = s.outlineWidth * k * box.scale;
            const Color fill = tint(s.color), line = tint(s.outlineColor);
            const bool outlined = w > 0 && line.a > 0 && out.size() >= 2;
            const bool ring = outlined && convex && fill.a >= 0.999f;
            if (ring) Fill(Expand(out, w * 0.5f), line, true);
            Fill(out, fill, convex);
            if (outlined && !ring) Stroke(out, w, w, line, line, true);
        }
    }

    void Ui(GameObject& o) {
        auto* rt = o.GetComponent<RectTransform>();
        Rect rect = rt->ScreenRect();
        Button* button = o.GetComponent<Button>();
        float shade = 1, alpha = 1;
        if (button && button->isActiveAndEnabled()) {
            if (!button->interactable) alpha = 0.5f;
            if (button->pressed()) {
                shade = 0.82f;
                Vec2 c = rect.center();
                rect = {c.x - rect.width * 0.48f, c.y - rect.height * 0.48f, rect.width * 0.96f,
                        rect.height * 0.96f};
            }
        }
        for (Image* image : o.GetComponents<Image>()) {
            if (!image->enabled()) continue;
            Color c = Scaled(image->color, shade);
            c.a *= alpha;
            if (!Shows(c.a) || rect.width <= 0 || rect.height <= 0) continue;
            float radius = std::min({image->cornerRadius, rect.width * 0.5f, rect.height * 0.5f});
            int seg = std::max(2, geom::SegmentsFor(radius * box.scale) / 4);
            std::vector<Vec2> shape =
                radius > 0 ? geom::RoundedBoxOutline(rect.center(), {rect.width, rect.height},
                                                     radius, 0, seg)
                           : std::vector<Vec2>{{rect.x, rect.y},
                                               {rect.x + rect.width, rect.y},
                                               {rect.x + rect.width, rect.y + rect.height},
                                               {rect.x, rect.y + rect.height}};
            if (image->fillMethod == FillMethod::Horizontal) {
                Rect filled = image->FilledRect(rect);
                if (filled.width <= 0) continue;
                shape = ClipRight(shape, filled.x + filled.width);
            }
            for (Vec2& p : shape) p = Out(p);
            if (radius > 0 && image->fillMethod != FillMethod::Horizontal &&
                DrawAsPicture(shape, c))
                continue;
            // Square edges on the pixel grid need no smoothing, and a feather would show as a
            // faint seam along full-screen panels.
            Fill(shape, c, true, radius > 0 ? kFeather : 0.0f);
        }
        if (auto* preview = o.GetComponent<TemplatePreview>();
            preview && preview->enabled() && preview->source)
            Preview(*preview, rect, alpha);
        for (Text* text : o.GetComponents<Text>()) {
            if (!text->enabled()) continue;
            Color c = text->color;
            c.a *= alpha;
            int h = text->alignment == TextAlignment::Left     ? 0
                    : text->alignment == TextAlignment::Center ? 1
                                                               : 2;
            float scale =
                std::abs(o.transform().lossyScale().y) * (button && button->pressed() ? 0.96f : 1);
            TextInRect(text->text, rect, text->fontSize, text->bold, c, h, 1, text->shadow, scale,
                       true);
        }
    }

    // The element's rectangle when Ui draws its images in it as they are: none without one, or
    // while its button dims them (not interactable) or shrinks them (pressed).
    static const RectTransform* AsDrawn(GameObject& o) {
        auto* rt = o.GetComponent<RectTransform>();
        if (Button* button = o.GetComponent<Button>(); rt && button &&
                                                       button->isActiveAndEnabled() &&
                                                       (!button->interactable || button->pressed()))
            return nullptr;
        return rt;
    }

    // True when the element's own images paint every output pixel opaquely, as Ui draws them.
    bool Covers(GameObject& o, int ow, int oh) const {
        // The cheap tests first: most elements have no opaque square image at all.
        bool opaque = false;
        for (Image* image : o.GetComponents<Image>())
            opaque =
                opaque || (image->enabled() && image->color.a >= 0.999f &&
                           image->cornerRadius <= 0 && image->fillMethod != FillMethod::Horizontal);
        if (!opaque) return false;
        const RectTransform* rt = AsDrawn(o);
        if (!rt) return false;
        const Rect rect = rt->ScreenRect();
        const Vec2 a = Out({rect.x, rect.y}), b = Out({rect.x + rect.width, rect.y + rect.height});
        return std::lround(std::min(a.x, b.x)) <= 0 && std::lround(std::min(a.y, b.y)) <= 0 &&
               std::lround(std::max(a.x, b.x)) >= ow && std::lround(std::max(a.y, b.y)) >= oh;
    }

    // The output pixels an element's opaque image surely paints over (two pixels in from its
    // edges and rounded corners, whatever the rounding or feathering), when large enough to
    // leave cells out under it.
    bool SolidRect(GameObject& o, SDL_Rect& out) const {
        const std::vector<Image*> images = o.GetComponents<Image>();
        if (std::none_of(images.begin(), images.end(), [](const Image* i) {
                return i->enabled() && i->color.a >= 0.999f &&
                       i->fillMethod != FillMethod::Horizontal;
            }))
            return false;
        const RectTransform* rt = AsDrawn(o);
        if (!rt) return false;
        const Rect rect = rt->ScreenRect();
        for (Image* image : images) {
            if (!image->enabled() || image->color.a < 0.999f ||
                image->fillMethod == FillMethod::Horizontal)
                continue;
            const float radius = std::max(
                0.0f, std::min({image->cornerRadius, rect.width * 0.5f, rect.height * 0.5f}));
            const Vec2 a = Out({rect.x + radius, rect.y + radius});
            const Vec2 b = Out({rect.x + rect.width - radius, rect.y + rect.height - radius});
            const int x0 = static_cast<int>(std::ceil(std::min(a.x, b.x))) + 2;
            const int y0 = static_cast<int>(std::ceil(std::min(a.y, b.y))) + 2;
            const int x1 = static_cast<int>(std::floor(std::max(a.x, b.x))) - 2;
            const int y1 = static_cast<int>(std::floor(std::max(a.y, b.y))) - 2;
            if (x1 - x0 >= LayerCache::kCell && y1 - y0 >= LayerCache::kCell) {
                out = {x0, y0, x1 - x0, y1 - y0};
                return true;
            }
        }
        return false;
    }

    // Opaque interface rectangles of this frame, with the draw-order index of their element:
    // what is drawn before an element and lies wholly under its rectangle never shows.
    std::vector<std::pair<size_t, SDL_Rect>> covers;
    size_t coversFrom = 0;  // elements before this index are drawn over by the covers

    bool UnderCover(const SDL_Rect& r) const {
        for (const auto& [index, c] : covers)
            if (index >= coversFrom && r.x >= c.x && r.y >= c.y && r.x + r.w <= c.x + c.w &&
                r.y + r.h <= c.y + c.h)
                return true;
        return false;
    }
    std::vector<SDL_Rect> CoverRects() const {
        std::vector<SDL_Rect> out;
        for (const auto& [index, c] : covers) out.push_back(c);
        return out;
    }

    void OverlayLabels(Engine& engine) {
        for (const GuiLabel& l : Overlay::Of(engine).Labels(engine.time().frameCount() - 1)) {
            // Overlay rectangles count from the top left.
            Rect rect{l.rect.x, box.size.y - l.rect.y - l.rect.height, l.rect.width, l.rect.height};
            int a = static_cast<int>(l.style.alignment);
            TextInRect(l.text, rect, l.style.fontSize, l.style.bold, l.style.color, a % 3, a / 3,
                       true, 1, false);
        }
    }

    // ---- still layers (software renderer) -----------------------------------------------

    std::unique_ptr<LayerCache> layers;
    std::vector<LayerCache::Item> items;

    // Output pixels of a world-space box in view, and in all.
    void Area(Vec2 lo, Vec2 hi, const Camera& cam, LayerCache::Item& it) const {
        Vec2 a = Out(cam.WorldToScreenPoint({lo.x, lo.y, 0}));
        Vec2 b = Out(cam.WorldToScreenPoint({hi.x, hi.y, 0}));
        it.size = std::abs((b.x - a.x) * (b.y - a.y));
        float x0 = std::max(std::min(a.x, b.x), static_cast<float>(view.x));
        float x1 = std::min(std::max(a.x, b.x), static_cast<float>(view.x + view.w));
        float y0 = std::max(std::min(a.y, b.y), static_cast<float>(view.y));
        float y1 = std::min(std::max(a.y, b.y), static_cast<float>(view.y + view.h));
        it.area = x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0.0f;
    }

    // What the layer cache needs to know of a renderer: its look relative to what it moves
    // with (a parallax layer above it, else the world) and where that is on the output.
    LayerCache::Item Describe(WorldRenderer& w, const Camera& cam) const {
        LayerCache::Item it;
        it.id = &w;
        const Transform* frameT = nullptr;
        for (const Transform* t = &w.transform(); t; t = t->parent())
            if (t->gameObject().GetComponent<ParallaxLayer>()) {
                frameT = t;
                break;
            }
        it.frame = frameT;
        it.group = w.sortingOrder < kFaceOrder ? 0 : 1;
        Vec3 origin = frameT ? frameT->position() : Vec3{};
        it.anchor = Out(cam.WorldToScreenPoint(origin));
        const Transform& t = w.transform();
        Look look;
        look.Add(cam.pixelsPerUnit()).Add(box.scale).Add(static_cast<uint64_t>(w.sortingOrder));
        if (auto* s = dynamic_cast<SpriteRenderer*>(&w)) {
            Vec3 scale = t.lossyScale();
            look.Add(uint64_t{1})
                .Add(t.position() - origin)
                .Add(t.rotation())
                .Add(scale)
                .Add(static_cast<uint64_t>(s->shape))
                .Add(s->size)
                .Add(s->offset)
                .Add(s->cornerRadius)
                .Add(static_cast<uint64_t>(s->teeth))
                .Add(s->toothDepth)
                .Add(s->color)
                .Add(s->outlineColor)
                .Add(s->outlineWidth)
                .Add(static_cast<uint64_t>(s->points.size()));
            Vec2 lo = s->offset - s->size * 0.5f, hi = s->offset + s->size * 0.5f;
            if (s->shape == SpriteShape::Polygon && !s->points.empty()) {
                lo = hi = s->points.front() + s->offset;
                for (const Vec2& p : s->points) {
                    look.Add(p);
                    lo = {std::min(lo.x, p.x + s->offset.x), std::min(lo.y, p.y + s->offset.y)};
                    hi = {std::max(hi.x, p.x + s->offset.x), std::max(hi.y, p.y + s->offset.y)};
                }
            }
            // The box turned with the object: its corners' bounds.
            Vec2 wlo{1e30f, 1e30f}, whi{-1e30f, -1e30f};
            for (Vec2 c : {lo, hi, Vec2{lo.x, hi.y}, Vec2{hi.x, lo.y}}) {
                Vec2 p =
                    t.position().xy() + math::Rotate({c.x * scale.x, c.y * scale.y}, t.rotation());
                wlo = {std::min(wlo.x, p.x), std::min(wlo.y, p.y)};
                whi = {std::max(whi.x, p.x), std::max(whi.y, p.y)};
            }
            Area(wlo, whi, cam, it);
            it.cacheable = true;
        } else if (auto* l = dynamic_cast<LineRenderer*>(&w)) {
            look.Add(uint64_t{2})
                .Add(l->startWidth)
                .Add(l->endWidth)
                .Add(l->color)
                .Add(static_cast<uint64_t>(l->useWorldSpace))
                .Add(static_cast<uint64_t>(l->loop))
                .Add(static_cast<uint64_t>(l->positions.size()));
            if (!l->useWorldSpace)
                look.Add(t.position() - origin).Add(t.rotation()).Add(t.lossyScale());
            Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
            for (const Vec3& p : l->positions) {
                Vec3 wp = l->useWorldSpace ? p : t.TransformPoint(p);
                look.Add(l->useWorldSpace ? p - origin : p);
                lo = {std::min(lo.x, wp.x), std::min(lo.y, wp.y)};
                hi = {std::max(hi.x, wp.x), std::max(hi.y, wp.y)};
            }
            float half = std::max(l->startWidth, l->endWidth) * 0.5f;
            if (!l->positions.empty()) Area(lo - Vec2{half, half}, hi + Vec2{half, half}, cam, it);
            it.cacheable = true;
        }
        it.look = look.h;
        return it;
    }

    void DrawWorld(WorldRenderer& w, const Camera& cam) {
        if (auto* s = dynamic_cast<SpriteRenderer*>(&w))
            Sprite(*s, cam);
        else if (auto* l = dynamic_cast<LineRenderer*>(&w))
            Line(*l, cam);
        else if (auto* t = dynamic_cast<TextMesh*>(&w))
            WorldText(*t, cam);
    }

    // The software renderer draws still runs of renderers from the layer cache; the rest,
    // and everything on other renderers, as it comes. Planned before the sky is drawn, so
    // that the sky and the layers skip what solid rock in front hides.
    std::vector<LayerCache::Span> spans;
    std::vector<const LayerCache::Layer*> placed;

    void PlanWorld(Engine& engine, const std::vector<WorldRenderer*>& world, Camera& cam,
                   SDL_Point output) {
        spans.clear();
        placed.clear();
        if (!software) return;
        if (!layers) {
            layers = std::make_unique<LayerCache>(r);
            layers->SetDirect(direct.get());
        }
        items.clear();
        for (WorldRenderer* w : world) items.push_back(Describe(*w, cam));
        spans = layers->Plan(items, output);
        for (const LayerCache::Span& span : spans) {
            if (!span.layer) continue;
            if (layers->NeedsShapes(*span.layer)) {
                capturing = true;
                for (size_t k = span.begin; k < span.end; ++k) DrawWorld(*world[k], cam);
                Flush();
                capturing = false;
                layers->SetShapes(*span.layer, std::move(captured));
                captured.clear();
            }
        }
        // From the front back: a layer leaves unpainted what solid cells in front of it hide.
        for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
            if (!it->layer) continue;
            layers->Place(*it->layer, items[it->begin].anchor, view, placed);
            placed.push_back(it->layer);
        }
        std::reverse(placed.begin(), placed.end());
        // The layers drawn first lie straight on the sky, which is the same along each row.
        std::vector<LayerCache::Layer*> bottom;
        for (const LayerCache::Span& span : spans) {
            if (!span.layer) break;
            bottom.push_back(span.layer);
        }
        // The rock's front straight over its back.
        for (size_t k = 1; k < spans.size(); ++k)
            if (spans[k].layer && spans[k - 1].layer)
                layers->FlattenOnto(*spans[k].layer, *spans[k - 1].layer, view);
        if (bottom.empty()) return;
        Color top, low;
        SkyColors(engine, &cam, top, low);
        std::vector<Uint32> rows(static_cast<size_t>(view.h));
        for (int y = 0; y < view.h; ++y) rows[static_cast<size_t>(y)] = SkyRow(top, low, y, view.h);
        layers->SetBackdrop(std::move(rows), view.y);
        layers->Flatten(bottom);
    }

    void World(const std::vector<WorldRenderer*>& world, const Camera& cam) {
        if (!software) {
            for (WorldRenderer* w : world) DrawWorld(*w, cam);
            return;
        }
        std::vector<const LayerCache::Layer*> above = placed;
        const std::vector<SDL_Rect> coverRects = CoverRects();
        for (const LayerCache::Span& span : spans) {
            if (!span.layer) {
                for (size_t k = span.begin; k < span.end; ++k) DrawWorld(*world[k], cam);
                continue;
            }
            Flush();
            above.erase(above.begin());
            layers->Draw(*span.layer, view, above, coverRects);
        }
    }

    void Draw(Engine& engine) {
        ++frame;
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(r, &ow, &oh);
        // The same rule as the window's input mapping; the output may have more pixels than
        // the window (high density), the design size is the same.
        box = Viewport::Fit({static_cast<float>(ow), static_cast<float>(oh)});
        SDL_RenderSetClipRect(r, nullptr);
        SDL_Rect clip{0, 0, ow, oh};
        SDL_RenderSetClipRect(r, &clip);
        view = clip;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        direct->Begin(software && pictured);

        const std::vector<GameObject*>& ui = UiSystem::Of(engine).DrawOrder();
        // What an opaque element over the whole output hides is not drawn at all: the sky, the
        // world and the interface beneath it.
        size_t firstUi = ui.size();
        while (firstUi > 0 && !Covers(*ui[firstUi - 1], ow, oh)) --firstUi;
        const bool covered = firstUi > 0;
        if (covered) --firstUi;
        covers.clear();
        coversFrom = 0;
        if (software)
            for (size_t i = firstUi; i < ui.size(); ++i)
                if (SDL_Rect c; SolidRect(*ui[i], c)) covers.emplace_back(i, c);
        Camera* cam = covered ? nullptr : Camera::main(engine);
        std::vector<WorldRenderer*> world;
        if (cam) {
            for (Component* c : RenderList::Of(engine).Live())
                if (c->isActiveAndEnabled() && !c->destroying())
                    world.push_back(static_cast<WorldRenderer*>(c));
            std::stable_sort(world.begin(), world.end(), [](WorldRenderer* a, WorldRenderer* b) {
                return a->sortingOrder < b->sortingOrder;
            });
            PlanWorld(engine, world, *cam, {ow, oh});
        } else {
            spans.clear();
            placed.clear();
        }
        if (!covered) Background(engine, cam, clip);
        if (cam) World(world, *cam);
        for (size_t i = firstUi; i < ui.size(); ++i) {
            coversFrom = i + 1;
            Ui(*ui[i]);
        }
        covers.clear();
        OverlayLabels(engine);
        Flush();
        ReleaseIdleTexts();
    }
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const FontFiles& fonts)
    : impl_(std::make_unique<Impl>()) {
    impl_->r = renderer;
    impl_->files = fonts;
    impl_->direct = std::make_unique<DirectBlit>(renderer);
    SDL_RendererInfo info;
    impl_->software =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // Open the fonts once now, so that a broken font file fails at start, not mid-game.
    impl_->Font(24, false);
    impl_->Font(24, true);
}

SdlRenderer::~SdlRenderer() = default;

bool SdlRenderer::ok() const {
    return !impl_->fontError;
}

void SdlRenderer::Draw(Engine& engine) {
    impl_->Draw(engine);
}

void SdlRenderer::SetPictures(bool on) {
    impl_->pictured = on;
}

void SdlRenderer::SetSurface(SDL_Surface* surface) {
    impl_->direct->SetSurface(surface);
}

}  // namespace tw
