#include "platform/render/LayerCache.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tw {

struct LayerCache::Layer {
    struct Member {
        const void* id;
        uint64_t look;
    };
    enum State : uint8_t { Unpainted, Clear, Mixed, Solid };
    struct Cell {
        SDL_Texture* texture = nullptr;
        State state = Unpainted;
        SDL_Texture* flat = nullptr;  // pre-blended over the backdrop at row `flatY`
        int flatY = 0;
        long flatMade = -1;           // the backdrop it was blended with
        long flatFrame = -1;          // the frame it is copied instead of `texture`
        SDL_Texture* over = nullptr;  // pre-blended over the solid cell below it
        long overWith = -1;           // the layer below, by serial
        long overFrame = -1;          // the frame it is copied instead of `texture`
    };
    std::vector<Member> members;
    const void* frame = nullptr;
    int group = 0;
    long serial = 0;
    Vec2 anchor;                   // the frame's origin when the shapes were drawn
    SDL_Point base{0, 0};          // whole output pixel of the layer's own (0, 0) then
    std::vector<Batch> batches;    // in the layer's own pixels
    std::vector<SDL_Color> tints;  // the see-through colours among them
    bool hasShapes = false;
    bool used = false;
    // Cells cover the shapes' bounds from `grid` (the layer's own pixels, on the tile grid).
    SDL_Point grid{0, 0};
    int columns = 0, rows = 0;
    std::vector<Cell> cells;
    SDL_Point origin{0, 0};             // this frame: output pixel of the layer's own (0, 0)
    int steadyY = 0, steadyFrames = 0;  // how long the layer has stayed at this height
    long frameDrawn = -2;               // the frame it was last placed in

    Cell* At(int cx, int cy) {
        return cx >= 0 && cy >= 0 && cx < columns && cy < rows
                   ? &cells[static_cast<size_t>(cy * columns + cx)]
                   : nullptr;
    }
    const Cell* At(int cx, int cy) const { return const_cast<Layer*>(this)->At(cx, cy); }
    // The cells a rectangle of output pixels touches this frame, clamped to the grid
    // (inclusive; none when x0 > x1 or y0 > y1).
    struct Span {
        int x0, y0, x1, y1;
    };
    Span CellsUnder(const SDL_Rect& r) const;
    ~Layer() {
        for (Cell& c : cells) {
            if (c.texture) SDL_DestroyTexture(c.texture);
            if (c.flat) SDL_DestroyTexture(c.flat);
            if (c.over) SDL_DestroyTexture(c.over);
        }
    }
};

namespace {

int FloorDiv(int v, int by) {
    return v >= 0 ? v / by : -((-v + by - 1) / by);
}

}  // namespace

LayerCache::Layer::Span LayerCache::Layer::CellsUnder(const SDL_Rect& r) const {
    const int lx = r.x - origin.x - grid.x, ly = r.y - origin.y - grid.y;
    return {std::max(0, FloorDiv(lx, kCell)), std::max(0, FloorDiv(ly, kCell)),
            std::min(columns - 1, FloorDiv(lx + r.w - 1, kCell)),
            std::min(rows - 1, FloorDiv(ly + r.h - 1, kCell))};
}

LayerCache::LayerCache(SDL_Renderer* target) : target_(target) {
    // A solid cell in the window's own format is copied row by row, without a conversion.
    SDL_Window* window = SDL_RenderGetWindow(target);
    opaqueFormat_ = !window || SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888
                        ? SDL_PIXELFORMAT_RGB888
                        : SDL_PIXELFORMAT_ARGB8888;
}

LayerCache::~LayerCache() {
    layers_.clear();
    if (blend_) SDL_FreeSurface(blend_);
    if (painter_) SDL_DestroyRenderer(painter_);
    if (scratch_) SDL_FreeSurface(scratch_);
}

bool LayerCache::Matches(const Layer& layer, const std::vector<Item>& items, size_t at) const {
    if (at + layer.members.size() > items.size()) return false;
    for (size_t k = 0; k < layer.members.size(); ++k) {
        const Item& it = items[at + k];
        if (it.id != layer.members[k].id || it.look != layer.members[k].look ||
            it.frame != layer.frame || !it.cacheable)
            return false;
    }
    return true;
}

std::vector<LayerCache::Span> LayerCache::Plan(const std::vector<Item>& items, SDL_Point output) {
    // A new output size changes every look; drop everything rather than trust that.
    if (output.x != output_.x || output.y != output_.y) {
        layers_.clear();
        output_ = output;
    }
    ++frame_;
    std::unordered_map<const void*, Layer*> byFirst;
    for (auto& l : layers_) {
        l->used = false;
        if (!l->members.empty()) byFirst[l->members.front().id] = l.get();
    }
    std::unordered_map<const void*, uint64_t> before(previous_.begin(), previous_.end());
    auto still = [&](const Item& it) {
        if (!it.cacheable) return false;
        auto p = before.find(it.id);
        return p == before.end() || p->second == it.look;
    };
    auto layerAt = [&](size_t at) -> Layer* {
        auto f = byFirst.find(items[at].id);
        return f != byFirst.end() && !f->second->used && Matches(*f->second, items, at) ? f->second
                                                                                        : nullptr;
    };
    // Small runs are cheap to draw as they are, and a layer costs a texture per tile.
    const float outputArea = static_cast<float>(output.x) * static_cast<float>(output.y);
    const float minArea = outputArea / 8, minSize = outputArea / 100;

    // A layer that the next renderer would join is made again with it: neighbours that
    // settled a frame apart (a level's rock painted a frame after the rest) end up as one.
    auto joins = [&](const Layer& l, size_t end) {
        return end < items.size() && still(items[end]) && items[end].frame == l.frame &&
               !l.members.empty() && items[end].group == l.group && items[end].size >= minSize;
    };

    std::vector<Span> spans;
    std::vector<std::unique_ptr<Layer>> fresh;
    size_t i = 0;
    while (i < items.size()) {
        if (Layer* l = layerAt(i); l && !joins(*l, i + l->members.size())) {
            l->used = true;
            spans.push_back({i, i + l->members.size(), l});
            i += l->members.size();
            continue;
        }
        size_t j = i;
        while (j < items.size() && still(items[j]) && items[j].frame == items[i].frame &&
               items[j].group == items[i].group)
            ++j;
        // Small things at either end (coins, rails) are left out: they come and go, and each
        // time the layer would be painted again.
        size_t lo = i, hi = j;
        while (lo < hi && items[lo].size < minSize) ++lo;
        while (hi > lo && items[hi - 1].size < minSize) --hi;
        float area = 0;
        for (size_t k = lo; k < hi; ++k) area += items[k].area;
        if (hi > lo && area >= minArea) {
            if (lo > i) spans.push_back({i, lo, nullptr});
            Layer* l = layerAt(lo);
            if (!l || l->members.size() != hi - lo) {
                auto made = std::make_unique<Layer>();
                for (size_t k = lo; k < hi; ++k)
                    made->members.push_back({items[k].id, items[k].look});
                made->frame = items[lo].frame;
                made->group = items[lo].group;
                made->serial = made_;
                made->anchor = items[lo].anchor;
                l = made.get();
                fresh.push_back(std::move(made));
                ++made_;
            }
            l->used = true;
            spans.push_back({lo, hi, l});
            i = hi;
            continue;
        }
        size_t end = std::max(j, i + 1);
        spans.push_back({i, end, nullptr});
        i = end;
    }
    std::erase_if(layers_, [](const std::unique_ptr<Layer>& l) { return !l->used; });
    for (auto& l : fresh) layers_.push_back(std::move(l));
    previous_.clear();
    for (const Item& it : items) previous_.emplace_back(it.id, it.look);
    return spans;
}

bool LayerCache::NeedsShapes(const Layer& layer) const {
    return !layer.hasShapes;
}

void LayerCache::SetShapes(Layer& layer, std::vector<Batch> batches) {
    layer.base = {static_cast<int>(std::floor(layer.anchor.x)),
                  static_cast<int>(std::floor(layer.anchor.y))};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Batch& b : batches)
        for (SDL_Vertex& v : b.vertices) {
            v.position.x -= static_cast<float>(layer.base.x);
            v.position.y -= static_cast<float>(layer.base.y);
            x0 = std::min(x0, v.position.x);
            y0 = std::min(y0, v.position.y);
            x1 = std::max(x1, v.position.x);
            y1 = std::max(y1, v.position.y);
        }
    if (x1 >= x0) {
        layer.grid = {FloorDiv(static_cast<int>(std::floor(x0)), kTile) * kTile,
                      FloorDiv(static_cast<int>(std::floor(y0)), kTile) * kTile};
        layer.columns = (static_cast<int>(std::ceil(x1)) - layer.grid.x) / kCell + 1;
        layer.rows = (static_cast<int>(std::ceil(y1)) - layer.grid.y) / kCell + 1;
        layer.cells.assign(static_cast<size_t>(layer.columns) * static_cast<size_t>(layer.rows),
                           {});
    }
    for (const Batch& b : batches)
        for (const SDL_Vertex& v : b.vertices)
            if (v.color.a > 0 && v.color.a < 255 && layer.tints.size() < 16 &&
                std::none_of(layer.tints.begin(), layer.tints.end(), [&](const SDL_Color& c) {
                    return c.r == v.color.r && c.g == v.color.g && c.b == v.color.b &&
                           c.a == v.color.a;
                }))
                layer.tints.push_back(v.color);
    layer.batches = std::move(batches);
    layer.hasShapes = true;
}

// Paints the tile whose top-left cell is (cx, cy) and keeps its cells.
void LayerCache::PaintTile(Layer& layer, int cx, int cy) {
    constexpr int per = kTile / kCell;
    for (int y = 0; y < per; ++y)
        for (int x = 0; x < per; ++x)
            if (Layer::Cell* c = layer.At(cx + x, cy + y)) c->state = Layer::Clear;
    if (!painter_) {
        scratch_ = SDL_CreateRGBSurfaceWithFormat(0, kTile, kTile, 32, SDL_PIXELFORMAT_ARGB8888);
        if (scratch_) painter_ = SDL_CreateSoftwareRenderer(scratch_);
        if (!painter_) return;
    }
    SDL_SetRenderDrawColor(painter_, 0, 0, 0, 0);
    SDL_RenderClear(painter_);
    const float ox = static_cast<float>(layer.grid.x + cx * kCell);
    const float oy = static_cast<float>(layer.grid.y + cy * kCell);
    const float edge = static_cast<float>(kTile);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (const Batch& b : layer.batches) {
        vertices = b.vertices;
        for (SDL_Vertex& v : vertices) {
            v.position.x -= ox;
            v.position.y -= oy;
        }
        indices.clear();
        for (size_t k = 0; k + 2 < b.indices.size(); k += 3) {
            const SDL_FPoint& p = vertices[static_cast<size_t>(b.indices[k])].position;
            const SDL_FPoint& q = vertices[static_cast<size_t>(b.indices[k + 1])].position;
            const SDL_FPoint& s = vertices[static_cast<size_t>(b.indices[k + 2])].position;
            if (std::max({p.x, q.x, s.x}) < 0 || std::min({p.x, q.x, s.x}) > edge ||
                std::max({p.y, q.y, s.y}) < 0 || std::min({p.y, q.y, s.y}) > edge)
                continue;
            indices.insert(indices.end(), b.indices.begin() + static_cast<long>(k),
                           b.indices.begin() + static_cast<long>(k) + 3);
        }
        if (indices.empty()) continue;
        SDL_SetRenderDrawBlendMode(painter_, b.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(painter_, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
    }
    SDL_RenderFlush(painter_);

    auto* px = static_cast<Uint32*>(scratch_->pixels);
    const int stride = scratch_->pitch / 4;
    for (int y = 0; y < per; ++y)
        for (int x = 0; x < per; ++x) {
            Layer::Cell* cell = layer.At(cx + x, cy + y);
            if (!cell) continue;
            Uint32 low = 255, high = 0;
            Uint32 known = 0, knownAs = 0;  // the last pixel set to a tint, and to what
            Uint32* first = px + y * kCell * stride + x * kCell;
            for (int j = 0; j < kCell; ++j)
                for (int i = 0; i < kCell; ++i) {
                    Uint32& p = first[j * stride + i];
                    Uint32 a = p >> 24;
                    low = std::min(low, a);
                    high = std::max(high, a);
                    if (a == 0 || a == 255) continue;
                    if (p == known) {
                        p = knownAs;
                        continue;
                    }
                    // Blending onto clear pixels leaves the colour multiplied by the alpha;
                    // divide it out, so the copy blends over the frame as the shapes
                    // themselves would have. At a low alpha that loses most of the colour's
                    // bits, so a pixel that is one see-through colour over nothing gets that
                    // colour back exactly.
                    const Uint32 was = p;
                    Uint32 c[3];
                    for (int k = 0; k < 3; ++k) {
                        Uint32 v = (p >> (16 - 8 * k)) & 0xFF;
                        c[k] = std::min<Uint32>(255, (v * 255 + a / 2) / a);
                    }
                    // SDL's blends round the alpha too, by a level either way.
                    const int slack = static_cast<int>(256 / a) + 2;
                    auto near = [](Uint32 got, Uint8 want, int by) {
                        return std::abs(static_cast<int>(got) - want) <= by;
                    };
                    for (const SDL_Color& t : layer.tints)
                        if (near(a, t.a, 1) && near(c[0], t.r, slack) && near(c[1], t.g, slack) &&
                            near(c[2], t.b, slack)) {
                            a = t.a;
                            c[0] = t.r;
                            c[1] = t.g;
                            c[2] = t.b;
                            break;
                        }
                    p = (a << 24) | c[0] << 16 | c[1] << 8 | c[2];
                    known = was;
                    knownAs = p;
                }
            if (high == 0) continue;
            // Every see-through cell goes through SDL's copy with an alpha per pixel, the one
            // that blended the shapes themselves: its copy at one alpha for a whole picture
            // rounds a level higher, which showed as seams between cells.
            // A see-through cell's pixels are read back from its texture to pre-blend it (the
            // software renderer's streaming texture is a plain surface), rather than kept twice.
            const bool solid = low == 255;
            cell->texture =
                SDL_CreateTexture(target_, solid ? opaqueFormat_ : Uint32{SDL_PIXELFORMAT_ARGB8888},
                                  SDL_TEXTUREACCESS_STREAMING, kCell, kCell);
            if (!cell->texture) continue;
            SDL_UpdateTexture(cell->texture, nullptr, first, scratch_->pitch);
            cell->state = solid ? Layer::Solid : Layer::Mixed;
            SDL_SetTextureBlendMode(cell->texture, cell->state == Layer::Solid
                                                       ? SDL_BLENDMODE_NONE
                                                       : SDL_BLENDMODE_BLEND);
        }
}

void LayerCache::Place(Layer& layer, Vec2 anchor, const SDL_Rect& clip,
                       const std::vector<const Layer*>& above) {
    // Whole pixels: the cells were drawn on the output's grid.
    layer.origin = {layer.base.x + static_cast<int>(std::lround(anchor.x - layer.anchor.x)),
                    layer.base.y + static_cast<int>(std::lround(anchor.y - layer.anchor.y))};
    layer.frameDrawn = frame_;
    if (layer.origin.y == layer.steadyY) {
        ++layer.steadyFrames;
    } else {
        layer.steadyY = layer.origin.y;
        layer.steadyFrames = 0;
    }
    if (layer.cells.empty()) return;
    constexpr int per = kTile / kCell;
    const Layer::Span span = layer.CellsUnder(clip);
    for (int cy = span.y0; cy <= span.y1; ++cy)
        for (int cx = span.x0; cx <= span.x1; ++cx)
            if (layer.At(cx, cy)->state == Layer::Unpainted) {
                const SDL_Rect cell{layer.origin.x + layer.grid.x + cx * kCell,
                                    layer.origin.y + layer.grid.y + cy * kCell, kCell, kCell};
                SDL_Rect seen;
                if (!above.empty() && SDL_IntersectRect(&cell, &clip, &seen) && Hidden(seen, above))
                    continue;
                PaintTile(layer, cx / per * per, cy / per * per);
            }
}

void LayerCache::SetBackdrop(std::vector<Uint32> rows, int top) {
    if (rows == backdrop_ && top == backdropTop_) return;
    backdrop_ = std::move(rows);
    backdropTop_ = top;
    ++backdropMade_;
}

void LayerCache::Flatten(const std::vector<Layer*>& bottom) {
    if (backdrop_.empty()) return;
    auto meets = [](const Layer& l, const SDL_Rect& r) {
        if (l.cells.empty()) return false;
        const Layer::Span span = l.CellsUnder(r);
        for (int cy = span.y0; cy <= span.y1; ++cy)
            for (int cx = span.x0; cx <= span.x1; ++cx)
                if (l.At(cx, cy)->texture) return true;
        return false;
    };
    const SDL_Rect view{0, backdropTop_, output_.x, static_cast<int>(backdrop_.size())};
    for (size_t k = 0; k < bottom.size(); ++k) {
        Layer& layer = *bottom[k];
        if (layer.cells.empty()) continue;
        const Layer::Span span = layer.CellsUnder(view);
        for (int cy = span.y0; cy <= span.y1; ++cy)
            for (int cx = span.x0; cx <= span.x1; ++cx) {
                Layer::Cell& c = *layer.At(cx, cy);
                if (c.state != Layer::Mixed || !c.texture) continue;
                const SDL_Rect dst{layer.origin.x + layer.grid.x + cx * kCell,
                                   layer.origin.y + layer.grid.y + cy * kCell, kCell, kCell};
                bool over = false;
                for (size_t b = 0; b < k && !over; ++b) over = meets(*bottom[b], dst);
                if (over) continue;
                if (!c.flat || c.flatMade != backdropMade_ || c.flatY != dst.y) {
                    // A shaking camera moves the layer up and down for a moment; blend as
                    // usual then rather than make the cells again each frame.
                    if (c.flat && c.flatMade == backdropMade_ && layer.steadyFrames < 8) continue;
                    if (!blend_)
                        blend_ = SDL_CreateRGBSurfaceWithFormat(0, kCell, kCell, 32, opaqueFormat_);
                    if (!blend_) return;
                    auto* px = static_cast<Uint32*>(blend_->pixels);
                    for (int j = 0; j < kCell; ++j) {
                        const int row = std::clamp(dst.y + j - backdropTop_, 0,
                                                   static_cast<int>(backdrop_.size()) - 1);
                        std::fill(px + j * blend_->pitch / 4, px + j * blend_->pitch / 4 + kCell,
                                  backdrop_[static_cast<size_t>(row)]);
                    }
                    if (!BlendOverInto(c.texture, c.flat)) continue;
                    c.flatMade = backdropMade_;
                    c.flatY = dst.y;
                }
                c.flatFrame = frame_;
            }
    }
}

// Blends a see-through cell over what blend_ holds with SDL's own blit, the one that copies
// the cell over the frame, so the pixels come out the same; keeps the result in `out`, an
// opaque texture made on first use.
bool LayerCache::BlendOverInto(SDL_Texture* cell, SDL_Texture*& out) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(cell, nullptr, &pixels, &pitch) != 0) return false;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(pixels, kCell, kCell, 32, pitch,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (src) {
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(src, nullptr, blend_, nullptr);
        SDL_FreeSurface(src);
    }
    SDL_UnlockTexture(cell);
    if (!src) return false;
    if (!out) {
        out = SDL_CreateTexture(target_, opaqueFormat_, SDL_TEXTUREACCESS_STREAMING, kCell, kCell);
        if (!out) return false;
        SDL_SetTextureBlendMode(out, SDL_BLENDMODE_NONE);
    }
    SDL_UpdateTexture(out, nullptr, blend_->pixels, blend_->pitch);
    return true;
}

void LayerCache::FlattenOnto(Layer& front, const Layer& back, const SDL_Rect& clip) {
    if (front.frame != back.frame || front.cells.empty() || back.cells.empty() ||
        front.origin.x != back.origin.x || front.origin.y != back.origin.y)
        return;
    const int dx = front.grid.x - back.grid.x, dy = front.grid.y - back.grid.y;
    if (dx % kCell != 0 || dy % kCell != 0) return;
    const Layer::Span span = front.CellsUnder(clip);
    for (int cy = span.y0; cy <= span.y1; ++cy)
        for (int cx = span.x0; cx <= span.x1; ++cx) {
            Layer::Cell& c = *front.At(cx, cy);
            if (c.state != Layer::Mixed || !c.texture || c.flatFrame == frame_) continue;
            const Layer::Cell* b = back.At(cx + dx / kCell, cy + dy / kCell);
            if (!b || b->state != Layer::Solid || !b->texture) continue;
            if (!c.over || c.overWith != back.serial) {
                if (!blend_)
                    blend_ = SDL_CreateRGBSurfaceWithFormat(0, kCell, kCell, 32, opaqueFormat_);
                if (!blend_) return;
                void* pixels = nullptr;
                int pitch = 0;
                if (SDL_LockTexture(b->texture, nullptr, &pixels, &pitch) != 0) continue;
                for (int j = 0; j < kCell; ++j)
                    std::copy_n(static_cast<const Uint8*>(pixels) + j * pitch, kCell * 4,
                                static_cast<Uint8*>(blend_->pixels) + j * blend_->pitch);
                SDL_UnlockTexture(b->texture);
                if (!BlendOverInto(c.texture, c.over)) continue;
                c.overWith = back.serial;
            }
            c.overFrame = frame_;
        }
}

bool LayerCache::Hidden(const SDL_Rect& rect, const std::vector<const Layer*>& above) {
    for (const Layer* l : above) {
        if (l->cells.empty()) continue;
        const int lx = rect.x - l->origin.x - l->grid.x, ly = rect.y - l->origin.y - l->grid.y;
        bool all = true;
        for (int cy = FloorDiv(ly, kCell); all && cy <= FloorDiv(ly + rect.h - 1, kCell); ++cy)
            for (int cx = FloorDiv(lx, kCell); all && cx <= FloorDiv(lx + rect.w - 1, kCell);
                 ++cx) {
                const Layer::Cell* c = l->At(cx, cy);
                all = c && (c->state == Layer::Solid || c->flatFrame == l->frameDrawn ||
                            c->overFrame == l->frameDrawn);
            }
        if (all) return true;
    }
    return false;
}

void LayerCache::Draw(const Layer& layer, const SDL_Rect& clip,
                      const std::vector<const Layer*>& above, const std::vector<SDL_Rect>& covers) {
    if (layer.cells.empty()) return;
    const Layer::Span span = layer.CellsUnder(clip);
    for (int cy = span.y0; cy <= span.y1; ++cy)
        for (int cx = span.x0; cx <= span.x1; ++cx) {
            const Layer::Cell* c = layer.At(cx, cy);
            if (!c->texture) continue;
            SDL_Rect dst{layer.origin.x + layer.grid.x + cx * kCell,
                         layer.origin.y + layer.grid.y + cy * kCell, kCell, kCell};
            // Only the part in view needs to be hidden.
            SDL_Rect seen;
            if (!SDL_IntersectRect(&dst, &clip, &seen) || Hidden(seen, above) ||
                std::any_of(covers.begin(), covers.end(), [&](const SDL_Rect& c) {
                    return seen.x >= c.x && seen.y >= c.y && seen.x + seen.w <= c.x + c.w &&
                           seen.y + seen.h <= c.y + c.h;
                }))
                continue;
            SDL_Texture* t = c->flatFrame == layer.frameDrawn   ? c->flat
                             : c->overFrame == layer.frameDrawn ? c->over
                                                                : c->texture;
            if (!direct_ || !direct_->Copy(t, {0, 0, kCell, kCell}, dst, clip))
                SDL_RenderCopy(target_, t, nullptr, &dst);
        }
}

size_t LayerCache::cellBytes() const {
    size_t bytes = 0;
    for (const auto& l : layers_)
        for (const Layer::Cell& c : l->cells)
            bytes += static_cast<size_t>(kCell) * kCell * 4 *
                     ((c.texture ? 1 : 0) + (c.flat ? 1 : 0) + (c.over ? 1 : 0));
    return bytes;
}

}  // namespace tw
