#include "platform/render/LayerCache.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace tw {

struct LayerCache::Layer {
    struct Member {
        const void* id;
        uint64_t look;
    };
    struct Tile {
        SDL_Texture* texture = nullptr;  // null once painted when nothing shows in it
        bool painted = false;
    };
    std::vector<Member> members;
    const void* frame = nullptr;
    Vec2 anchor;                  // the frame's origin when the shapes were drawn
    SDL_Point base{0, 0};         // whole output pixel of the layer's own (0, 0) then
    SDL_Rect bounds{0, 0, 0, 0};  // in the layer's own pixels
    std::vector<Batch> batches;   // in the layer's own pixels
    bool hasShapes = false;
    bool used = false;
    std::map<std::pair<int, int>, Tile> tiles;

    ~Layer() {
        for (auto& [k, t] : tiles)
            if (t.texture) SDL_DestroyTexture(t.texture);
    }
};

LayerCache::LayerCache(SDL_Renderer* target) : target_(target) {}

LayerCache::~LayerCache() {
    layers_.clear();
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
    const float minArea = static_cast<float>(output.x) * static_cast<float>(output.y) / 8.0f;

    std::vector<Span> spans;
    std::vector<std::unique_ptr<Layer>> fresh;
    size_t i = 0;
    while (i < items.size()) {
        if (Layer* l = layerAt(i)) {
            l->used = true;
            spans.push_back({i, i + l->members.size(), l});
            i += l->members.size();
            continue;
        }
        size_t j = i;
        float area = 0;
        while (j < items.size() && still(items[j]) && items[j].frame == items[i].frame &&
               (j == i || !layerAt(j))) {
            area += items[j].area;
            ++j;
        }
        if (j > i && area >= minArea) {
            auto l = std::make_unique<Layer>();
            for (size_t k = i; k < j; ++k) l->members.push_back({items[k].id, items[k].look});
            l->frame = items[i].frame;
            l->anchor = items[i].anchor;
            l->used = true;
            spans.push_back({i, j, l.get()});
            fresh.push_back(std::move(l));
            ++made_;
            i = j;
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
    if (x1 >= x0)
        layer.bounds = {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                        static_cast<int>(std::ceil(x1) - std::floor(x0)) + 1,
                        static_cast<int>(std::ceil(y1) - std::floor(y0)) + 1};
    layer.batches = std::move(batches);
    layer.hasShapes = true;
}

void LayerCache::PaintTile(Layer& layer, int tx, int ty) {
    Layer::Tile& tile = layer.tiles[{tx, ty}];
    tile.painted = true;
    if (!painter_) {
        scratch_ = SDL_CreateRGBSurfaceWithFormat(0, kTile, kTile, 32, SDL_PIXELFORMAT_ARGB8888);
        if (scratch_) painter_ = SDL_CreateSoftwareRenderer(scratch_);
        if (!painter_) return;
    }
    SDL_SetRenderDrawColor(painter_, 0, 0, 0, 0);
    SDL_RenderClear(painter_);
    const float ox = static_cast<float>(tx * kTile), oy = static_cast<float>(ty * kTile);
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

    // Blending onto clear pixels leaves the colour multiplied by the alpha; divide it out so
    // that the copy blends over the frame as the shapes themselves would have.
    auto* px = static_cast<Uint32*>(scratch_->pixels);
    const int stride = scratch_->pitch / 4;
    long clear = 0, solid = 0;
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            Uint32& p = px[y * stride + x];
            Uint32 a = p >> 24;
            if (a == 0) {
                ++clear;
            } else if (a == 255) {
                ++solid;
            } else {
                auto un = [&](int shift) {
                    Uint32 c = (p >> shift) & 0xFF;
                    return std::min<Uint32>(255, (c * 255 + a / 2) / a) << shift;
                };
                p = (a << 24) | un(16) | un(8) | un(0);
            }
        }
    if (clear == static_cast<long>(kTile) * kTile) return;
    tile.texture = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     kTile, kTile);
    if (!tile.texture) return;
    SDL_UpdateTexture(tile.texture, nullptr, scratch_->pixels, scratch_->pitch);
    // A tile with no see-through pixel is copied without blending, the cheaper copy.
    SDL_SetTextureBlendMode(tile.texture, solid == static_cast<long>(kTile) * kTile
                                              ? SDL_BLENDMODE_NONE
                                              : SDL_BLENDMODE_BLEND);
}

void LayerCache::Draw(Layer& layer, Vec2 anchor, const SDL_Rect& clip) {
    if (!layer.hasShapes || layer.bounds.w <= 0) return;
    // Whole pixels: the tiles were drawn on the output's grid.
    SDL_Point origin{layer.base.x + static_cast<int>(std::lround(anchor.x - layer.anchor.x)),
                     layer.base.y + static_cast<int>(std::lround(anchor.y - layer.anchor.y))};
    SDL_Rect local{clip.x - origin.x, clip.y - origin.y, clip.w, clip.h}, seen;
    if (!SDL_IntersectRect(&local, &layer.bounds, &seen)) return;
    auto first = [](int v) { return static_cast<int>(std::floor(static_cast<float>(v) / kTile)); };
    for (int ty = first(seen.y); ty <= first(seen.y + seen.h - 1); ++ty)
        for (int tx = first(seen.x); tx <= first(seen.x + seen.w - 1); ++tx) {
            auto it = layer.tiles.find({tx, ty});
            if (it == layer.tiles.end() || !it->second.painted) {
                PaintTile(layer, tx, ty);
                it = layer.tiles.find({tx, ty});
            }
            if (!it->second.texture) continue;
            SDL_Rect dst{origin.x + tx * kTile, origin.y + ty * kTile, kTile, kTile};
            SDL_RenderCopy(target_, it->second.texture, nullptr, &dst);
        }
}

size_t LayerCache::tileBytes() const {
    size_t bytes = 0;
    for (const auto& l : layers_)
        for (const auto& [k, t] : l->tiles)
            if (t.texture) bytes += static_cast<size_t>(kTile) * kTile * 4;
    return bytes;
}

}  // namespace tw
