#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/DirectBlit.h"

namespace tw {

// Still world shapes drawn once into tiles of texture and copied from then on. SDL's software
// renderer pays for every pixel of a triangle's bounding box, and the level's rock and the
// distant hills are long concave outlines cut into long thin triangles.
//
// The renderer describes each frame's world renderers in draw order. A run of them that keep
// their look within one frame of reference (the world, or a parallax layer sliding as a whole)
// and cover enough of the output becomes a layer. A later frame uses the layer only while the
// very same renderers with the same looks come in the same order, copied shifted by how far
// their frame of reference moved; anything else drops it. Tiles are drawn when first in view.
class LayerCache {
public:
    struct Item {
        const void* id = nullptr;     // the renderer
        uint64_t look = 0;            // all that decides its pixels, relative to its frame
        const void* frame = nullptr;  // what it moves with; null for the world
        Vec2 anchor;                  // the frame's origin in output pixels
        float area = 0;               // output pixels it covers in view, roughly
        float size = 0;               // and in all
        bool cacheable = false;
        int group = 0;  // a layer never holds two groups
    };
    // One draw call of untextured triangles in output pixels.
    struct Batch {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        bool opaque = false;
    };
    struct Layer;
    // Items [begin, end) of the frame: copied from a layer, or drawn directly when it is null.
    struct Span {
        size_t begin = 0, end = 0;
        Layer* layer = nullptr;
    };

    // Tiles are painted 128 pixels square and kept in cells of 64: a cell with nothing in it
    // is dropped, a cell with no see-through pixel is copied without blending.
    static constexpr int kTile = 128;
    static constexpr int kCell = 64;

    explicit LayerCache(SDL_Renderer* target);
    ~LayerCache();
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;

    // Splits the frame's items into spans; layers the frame does not use are released.
    std::vector<Span> Plan(const std::vector<Item>& items, SDL_Point outputSize);
    // A layer made by this frame's plan waits for its shapes, as they were drawn this frame.
    bool NeedsShapes(const Layer& layer) const;
    void SetShapes(Layer& layer, std::vector<Batch> batches);
    // Puts the layer's frame origin at `anchor` for this frame and paints what of it shows
    // inside `clip` for the first time, unless solid cells of the layers `above` (placed
    // already this frame) hide it: hidden, it stays unpainted until it shows.
    void Place(Layer& layer, Vec2 anchor, const SDL_Rect& clip,
               const std::vector<const Layer*>& above = {});
    // The opaque colour of each output row from `top` on, drawn before any layer. Changing it
    // remakes the pre-blended cells.
    void SetBackdrop(std::vector<Uint32> rows, int top);
    // `bottom` are the layers drawn first, straight over the backdrop, in order. Their
    // see-through cells over nothing but the backdrop this frame are copied pre-blended with it,
    // as solid cells.
    void Flatten(const std::vector<Layer*>& bottom);
    // `front` is drawn straight after `back` this frame, nothing between: its see-through
    // cells over solid cells of `back` are copied pre-blended with them, as solid cells, and
    // hide them.
    void FlattenOnto(Layer& front, const Layer& back, const SDL_Rect& clip);
    // True when the output rectangle is wholly under solid cells of one of the layers.
    static bool Hidden(const SDL_Rect& rect, const std::vector<const Layer*>& above);
    // Copies the placed layer's cells inside `clip`, except those hidden by layers above it or
    // lying wholly inside one of the `covers` (output rectangles painted over later).
    void Draw(const Layer& layer, const SDL_Rect& clip, const std::vector<const Layer*>& above,
              const std::vector<SDL_Rect>& covers = {});

    // Cells are copied through it where it can (the software renderer's own pixels).
    void SetDirect(DirectBlit* direct) { direct_ = direct; }

    size_t layerCount() const { return layers_.size(); }
    // Layers made so far, and the memory their cells hold now.
    long layersMade() const { return made_; }
    size_t cellBytes() const;

private:
    SDL_Renderer* target_;
    DirectBlit* direct_ = nullptr;
    SDL_Surface* scratch_ = nullptr;
    SDL_Renderer* painter_ = nullptr;
    std::vector<std::unique_ptr<Layer>> layers_;
    std::vector<std::pair<const void*, uint64_t>> previous_;  // last frame's looks, by id
    SDL_Point output_{0, 0};
    long made_ = 0;
    long frame_ = 0;
    Uint32 opaqueFormat_;  // the output's, when copying into it needs no conversion
    std::vector<Uint32> backdrop_;
    int backdropTop_ = 0;
    long backdropMade_ = 0;  // bumped when the backdrop changes
    SDL_Surface* blend_ = nullptr;
    // A see-through cell blended over blend_'s pixels, into an opaque texture.
    bool BlendOverInto(SDL_Texture* cell, SDL_Texture*& out);

    bool Matches(const Layer& layer, const std::vector<Item>& items, size_t at) const;
    void PaintTile(Layer& layer, int tx, int ty);
};

}  // namespace tw
