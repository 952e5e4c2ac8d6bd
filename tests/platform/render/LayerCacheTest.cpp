/*
 * Checks two things about cached layers: that drawing through them gives the pixels of drawing the
 * shapes directly, and that a layer is made again only when what it holds changes. The drawing
 * tests go through Plan, which splits the items into spans, then SetShapes, Place at an anchor, an
 * optional flattening step, and Draw from back to front. They compare two canvases that differ
 * only in how they were drawn. The counting tests stop after SetShapes and look at how many layers
 * were made and kept.
 */
#include "platform/render/LayerCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace tw {
namespace {

// SDL's software renderer on a plain surface: no display needed.
struct Canvas {
    // Declared before the renderer because members are initialised in this order and the renderer
    // is created from the surface.
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    Canvas(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {
        // A backdrop that is neither black nor grey, so a wrong blend or swapped channels show up
        // in the comparison.
        SDL_SetRenderDrawColor(renderer, 40, 60, 90, 255);
        SDL_RenderClear(renderer);
    }
    ~Canvas() {
        // The renderer goes first, as it draws into the surface and must not outlive it.
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Uint32 At(int x, int y) {
        // Draws may still be queued in the renderer; without the flush the surface could be read
        // before they land.
        SDL_RenderFlush(renderer);
        // All 32 bits come back, the unused top byte included, so tests that compare whole pixels
        // compare that byte too. The pitch is in bytes, hence the division by 4.
        return static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
};

// Builds an untextured rectangle. The opaque flag is passed apart from the colour's alpha, so the
// caller has to keep the two in agreement.
LayerCache::Batch Quad(float x0, float y0, float x1, float y1, SDL_Color c, bool opaque) {
    LayerCache::Batch b;
    for (SDL_FPoint p : {SDL_FPoint{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
        b.vertices.push_back({p, c, {0, 0}});
    // Two triangles sharing the diagonal from the first corner to the third.
    b.indices = {0, 1, 2, 0, 2, 3};
    b.opaque = opaque;
    return b;
}

// Opaque red, a translucent blue partly over it, and a dark see-through strip over nothing.
std::vector<LayerCache::Batch> Shapes(float dx, float dy) {
    return {Quad(10 + dx, 10 + dy, 60 + dx, 60 + dy, {220, 30, 30, 255}, true),
            Quad(40 + dx, 20 + dy, 150 + dx, 80 + dy, {30, 60, 250, 100}, false),
            Quad(5 + dx, 90 + dy, 200 + dx, 100 + dy, {0, 0, 0, 102}, false)};
}

// The reference picture: the batches go straight to the renderer in order, with blending off for
// the opaque ones, and no layer in between.
void DrawDirect(Canvas& c, const std::vector<LayerCache::Batch>& batches) {
    for (const LayerCache::Batch& b : batches) {
        SDL_SetRenderDrawBlendMode(c.renderer, b.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(c.renderer, nullptr, b.vertices.data(),
                           static_cast<int>(b.vertices.size()), b.indices.data(),
                           static_cast<int>(b.indices.size()));
    }
}

// Returns a signed int so that the difference of two channels can be negative before std::abs;
// unsigned values would wrap. For 0x283C5A, a shift of 16 gives 40.
int Channel(Uint32 p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

TEST(LayerCache, CopiesLookAsTheShapesDrawnThemselves) {
    const int w = 256, h = 128;
    int id = 0;
    // The last shift puts the red square's left edge at 10 - 30 = -20, so a layer partly outside
    // the output is covered too.
    for (SDL_FPoint shift : {SDL_FPoint{0, 0}, {7, 5}, {-30, 3}}) {
        Canvas direct(w, h), cached(w, h);
        DrawDirect(direct, Shapes(shift.x, shift.y));
        LayerCache cache(cached.renderer);
        std::vector<LayerCache::Item> items{{&id, 1, nullptr, {0.5f, 0.5f}, 20000, 20000, true}};
        for (int frame = 0; frame < 2; ++frame) {
            auto spans = cache.Plan(items, {w, h});
            ASSERT_EQ(spans.size(), 1u);
            ASSERT_NE(spans[0].layer, nullptr);
            // The shapes as drawn when the layer was made; later frames move its frame.
            if (cache.NeedsShapes(*spans[0].layer)) cache.SetShapes(*spans[0].layer, Shapes(0, 0));
            items[0].anchor = {0.5f + shift.x, 0.5f + shift.y};
        }
        items[0].anchor = {0.5f + shift.x, 0.5f + shift.y};
        auto spans = cache.Plan(items, {w, h});
        SDL_Rect all{0, 0, w, h};
        cache.Place(*spans[0].layer, items[0].anchor, all);
        // The empty list says that no layer lies in front, so nothing may be left out.
        cache.Draw(*spans[0].layer, all, {});
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int s : {0, 8, 16})
                    worst = std::max(
                        worst, std::abs(Channel(direct.At(x, y), s) - Channel(cached.At(x, y), s)));
        // A few levels are allowed because blending into a layer and then copying it rounds at
        // different steps than blending directly.
        EXPECT_LE(worst, 3) << "shifted by " << shift.x << ", " << shift.y;
        EXPECT_EQ(cache.layersMade(), 1);
    }
}

// A layer straight on a backdrop of one colour per row is copied pre-blended with it, pixel
// for pixel as the blend over it; a new backdrop makes those cells again.
TEST(LayerCache, PreBlendsOverTheBackdropAsTheBlendWould) {
    const int w = 256, h = 128;
    int id = 0;
    Canvas blended(w, h), flat(w, h);
    // Both caches outlive the loop over tints, so the second round meets layers already made over
    // the first backdrop. Only one of them is ever told of a backdrop; the other gives the
    // ordinary blend.
    LayerCache plain(blended.renderer), cache(flat.renderer);
    std::vector<LayerCache::Item> items{{&id, 1, nullptr, {0.5f, 0.5f}, 20000, 20000, true}};
    for (Uint32 tint : {0x203050u, 0x80402au}) {
        std::vector<Uint32> rows;
        // Adding the row number changes only blue: 0x50 climbs to 0xCF over 128 rows without
        // carrying into green, so each row has its own colour.
        for (int y = 0; y < h; ++y) rows.push_back(0xFF000000u | (tint + static_cast<Uint32>(y)));
        for (Canvas* c : {&blended, &flat})
            for (int y = 0; y < h; ++y)
                std::fill_n(static_cast<Uint32*>(c->surface->pixels) + y * c->surface->pitch / 4, w,
                            rows[static_cast<size_t>(y)]);
        cache.SetBackdrop(rows, 0);
        SDL_Rect all{0, 0, w, h};
        for (LayerCache* lc : {&plain, &cache}) {
            auto spans = lc->Plan(items, {w, h});
            ASSERT_NE(spans[0].layer, nullptr);
            if (lc->NeedsShapes(*spans[0].layer)) lc->SetShapes(*spans[0].layer, Shapes(0, 0));
            lc->Place(*spans[0].layer, items[0].anchor, all);
            if (lc == &cache) {
                // Comes after Place, since the backdrop rows a cell lies over depend on where the
                // layer is. In the cell checked below, the blue starts at row 20 with alpha 100
                // and the rows above it are empty, so it is solid only through the backdrop mixed
                // in.
                lc->Flatten({spans[0].layer});
                // The blue square's cell is solid now, so what is behind it can be left out.
                EXPECT_TRUE(LayerCache::Hidden({64, 0, 64, 64}, {spans[0].layer}));
            }
            lc->Draw(*spans[0].layer, all, {});
        }
        // Whole pixels must match here, with no tolerance as in the test above.
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) differ += blended.At(x, y) != flat.At(x, y);
        EXPECT_EQ(differ, 0) << "backdrop " << std::hex << tint;
    }
}

TEST(LayerCache, MakesALayerAgainOnlyWhenWhatItHoldsChanges) {
    // Only the addresses matter, as identities; the last one serves as a separate frame.
    int ids[5] = {};
    // Items made here share the null frame and differ in look, so by default they can go into one
    // layer.
    auto item = [&](int k, float size) {
        return LayerCache::Item{
            &ids[k], 100u + static_cast<uint64_t>(k), nullptr, {0, 0}, size, size, true};
    };
    const SDL_Point output{320, 180};
    struct Case {
        std::string what;
        std::function<void(std::vector<LayerCache::Item>&, SDL_Point&)> change;
        // Layers made over all four frames, the first one included; the next field is how many are
        // still held at the end.
        long made;
        size_t layers;
    };
    const std::vector<Case> cases{
        {"nothing", [](auto&, auto&) {}, 1, 1},
        {"the view moves",
         [](auto& it, auto&) {
             // All anchors move together, so the items keep their places relative to each other
             // and the layer only slides.
             for (auto& i : it) i.anchor = {13.5f, -4};
         },
         1, 1},
        {"a coin at the end goes", [](auto& it, auto&) { it.pop_back(); }, 1, 1},
        // Its own layer, not the first one made again.
        {"something of another frame follows",
         [&](auto& it, auto&) {
             it.insert(it.begin() + 2, item(3, 9000));
             // After the insertion, index 2 is the newcomer and the small item has moved to index
             // 3.
             it[2].frame = &ids[4];
         },
         2, 2},
        // Without it at once, then with it again once it has kept its new look a frame.
        {"a look changes", [](auto& it, auto&) { it[1].look = 7; }, 3, 1},
        {"a member goes", [](auto& it, auto&) { it.erase(it.begin()); }, 2, 1},
        {"a still neighbour joins",
         [&](auto& it, auto&) { it.insert(it.begin() + 2, item(3, 9000)); }, 2, 1},
        {"the output is resized",
         [](auto&, auto& out) {
             out = {160, 90};
         },
         2, 1},
    };
    for (const Case& c : cases) {
        Canvas canvas(640, 360);
        LayerCache cache(canvas.renderer);
        // Two large shapes and a coin-sized one after them.
        std::vector<LayerCache::Item> items{item(0, 9000), item(1, 9000), item(2, 50)};
        SDL_Point out = output;
        for (int frame = 0; frame < 4; ++frame) {
            // Two frames settle the first layer, the change comes before the third, and the fourth
            // shows whether the cache settles again or keeps making layers.
            if (frame == 2) c.change(items, out);
            for (const LayerCache::Span& s : cache.Plan(items, out))
                if (s.layer && cache.NeedsShapes(*s.layer)) cache.SetShapes(*s.layer, Shapes(0, 0));
        }
        EXPECT_EQ(cache.layersMade(), c.made) << c.what;
        EXPECT_EQ(cache.layerCount(), c.layers) << c.what;
    }
}

// A front layer's see-through cells straight over solid cells of the layer behind it (the
// rock's edge over its back) are copied pre-blended, with the pixels the two copies give.
TEST(LayerCache, PreBlendsAFrontOverTheSolidBackAsTheBlendWould) {
    const int w = 256, h = 128;
    int ids[2] = {};
    Canvas blended(w, h), flat(w, h);
    LayerCache plain(blended.renderer), cache(flat.renderer);
    std::vector<LayerCache::Item> items{{&ids[0], 1, nullptr, {0, 0}, 20000, 20000, true},
                                        {&ids[1], 2, nullptr, {0, 0}, 20000, 20000, true}};
    // Both items have the same null frame, so the group is what splits them into two spans.
    items[1].group = 1;
    const SDL_Rect all{0, 0, w, h};
    for (LayerCache* lc : {&plain, &cache}) {
        auto spans = lc->Plan(items, {w, h});
        ASSERT_EQ(spans.size(), 2u);
        lc->SetShapes(*spans[0].layer, {Quad(0, 0, 256, 128, {90, 70, 40, 255}, true)});
        // The strip's alpha of 102 is 0.4, so black over the back's 90, 70, 40 leaves about 54,
        // 42, 24.
        lc->SetShapes(*spans[1].layer, {Quad(20, 10, 230, 40, {0, 0, 0, 102}, false),
                                        Quad(30, 70, 90, 120, {250, 240, 200, 255}, true)});
        lc->Place(*spans[1].layer, {0, 0}, all);
        lc->Place(*spans[0].layer, {0, 0}, all);
        if (lc == &cache) {
            // Both layers have been placed by now, which tells which back cells lie under which
            // front cells. The strip covers only rows 10 to 39 of the cell checked below, so its
            // solidity comes from the back mixed in.
            lc->FlattenOnto(*spans[1].layer, *spans[0].layer, all);
            // The strip's cells are solid now: the back's cells under them are left out.
            EXPECT_TRUE(LayerCache::Hidden({64, 0, 64, 64}, {spans[1].layer}));
        }
        // The back is drawn first and is given the front, so it can skip cells the front hides; in
        // the plain cache the front is still see-through there and needs them.
        lc->Draw(*spans[0].layer, all, {spans[1].layer});
        lc->Draw(*spans[1].layer, all, {});
    }
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) differ += blended.At(x, y) != flat.At(x, y);
    EXPECT_EQ(differ, 0);
}

// A rock's back and front are in groups of their own: a drop that comes between them (drawn
// directly, as it moves) breaks neither layer.
TEST(LayerCache, ADropBetweenTwoGroupsMakesNoLayerAgain) {
    int ids[4] = {};
    auto item = [&](int k, int group, bool cacheable) {
        LayerCache::Item it{&ids[k],  100u + static_cast<uint64_t>(k), nullptr, {0, 0}, 9000, 9000,
                            cacheable};
        it.group = group;
        return it;
    };
    Canvas canvas(640, 360);
    LayerCache cache(canvas.renderer);
    std::vector<LayerCache::Item> items{item(0, 0, true), item(1, 0, true), item(2, 1, true)};
    for (int frame = 0; frame < 6; ++frame) {
        // For frames 2 and 3 the order is 0, 1, drop, 2. Taking the drop out again at frame 4
        // checks that its leaving is as harmless as its coming.
        if (frame == 2) items.insert(items.begin() + 2, item(3, 0, false));
        if (frame == 4) items.erase(items.begin() + 2);
        for (const LayerCache::Span& s : cache.Plan(items, {320, 180}))
            if (s.layer && cache.NeedsShapes(*s.layer)) cache.SetShapes(*s.layer, Shapes(0, 0));
    }
    EXPECT_EQ(cache.layersMade(), 2);
    EXPECT_EQ(cache.layerCount(), 2u);
}

TEST(LayerCache, SolidCellsHideWhatIsBehindThem) {
    Canvas canvas(256, 256);
    LayerCache cache(canvas.renderer);
    int ids[2] = {};
    // The second item has a frame of its own, which gives it a separate layer without using
    // groups.
    std::vector<LayerCache::Item> items{{&ids[0], 1, nullptr, {0, 0}, 60000, 60000, true},
                                        {&ids[1], 2, &ids[1], {0, 0}, 60000, 60000, true}};
    auto spans = cache.Plan(items, {256, 256});
    ASSERT_EQ(spans.size(), 2u);
    cache.SetShapes(*spans[0].layer, {Quad(0, 0, 256, 256, {10, 10, 10, 255}, true)});
    // Ends at row 130, so the front is solid down to there and empty below.
    cache.SetShapes(*spans[1].layer, {Quad(0, 0, 256, 130, {200, 10, 10, 255}, true)});
    SDL_Rect all{0, 0, 256, 256};
    for (const LayerCache::Span& s : spans) cache.Place(*s.layer, {0, 0}, all);
    // The back is solid everywhere and is kept out of this list; the two false answers below
    // depend on asking about the front alone.
    std::vector<const LayerCache::Layer*> front{spans[1].layer};
    EXPECT_TRUE(LayerCache::Hidden({0, 0, 256, 128}, front));
    // The area need not line up with the cells: columns 70 to 133 cross from one into the next,
    // and both are solid.
    EXPECT_TRUE(LayerCache::Hidden({70, 64, 64, 64}, front));
    // Rows 100 to 163 run past the front's end at 130, and an area covered only in part is not
    // hidden.
    EXPECT_FALSE(LayerCache::Hidden({0, 100, 64, 64}, front));
    EXPECT_FALSE(LayerCache::Hidden({0, 192, 64, 64}, front));
}

}  // namespace
}  // namespace tw
