/*
 * Builds the interstitial, the video and the banner from plain UI rectangles and texts, and moves
 * them by code. The factories at the end construct an ad under a parent; its constructor creates
 * the objects back to front, since later ones cover earlier ones, and ends with Animate(0) so that
 * nothing is seen unplaced or at full alpha. After that the owner calls Animate with the seconds
 * the ad has been up, and positions, texts and fades are worked out from that time. Fade holds the
 * images and texts that appear together. Deleting the ad removes its root object.
 */
#include "platform/ads/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Button.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"

namespace tw {

namespace {

// Splits 0xRRGGBB into three bytes and scales each to 0..1: 0xf5b83d gives 245, 184 and 61, so
// about 0.96, 0.72 and 0.24. Alpha is given apart and is not part of the number.
constexpr Color Hex(uint32_t rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f,
            static_cast<float>((rgb >> 8) & 255) / 255.0f, static_cast<float>(rgb & 255) / 255.0f,
            a};
}

// t = 0 gives a and t = 1 gives b. Alpha is blended too, so two opaque colours stay opaque.
Color Mix(Color a, Color b, float t) {
    return {math::Lerp(a.r, b.r, t), math::Lerp(a.g, b.g, t), math::Lerp(a.b, b.b, t),
            math::Lerp(a.a, b.a, t)};
}

// The screens' palette and type sizes (a share of the 720-pixel screen height).
constexpr Color kInk = Hex(0x1d1530), kGold = Hex(0xf5b83d), kGoldLight = Hex(0xffd77a),
                kPanel = Hex(0x121a30), kSoft = Hex(0xd7def0);
constexpr float kTitle = 58, kCounter = 36, kSecondary = 25;
// Seconds until the interstitial and the video reach their full alphas; the banner has its own
// shorter time in its Animate.
constexpr float kFadeIn = 0.25f;

// A look of a level: its sky, rocks, saw and one character's colours.
struct Design {
    Color skyTop, skyBottom, rocksTop, rocksBottom, saw, sawHub, body, outline, limb;
};
// kNight colours the interstitial and kDusk the video. The banner takes no Design.
constexpr Design kNight{Hex(0x16223f), Hex(0x47305f), Hex(0x6a5a92), Hex(0x3e4f82), Hex(0xe8edf5),
                        Hex(0x2a2440), Hex(0xd8343a), Hex(0x6e1220), Hex(0x2f4fb8)};
constexpr Design kDusk{Hex(0x3b1f3d), Hex(0xc2654b), Hex(0x7a4a5e), Hex(0x5a3548), Hex(0xf0f0f0),
                       Hex(0x3b1f3d), Hex(0xff8a1f), Hex(0x8a3300), Hex(0xffb347)};

// The object must exist and carry a RectTransform, as neither is checked here. Node and the ads'
// constructors add one right after creating an object.
RectTransform& RectOf(GameObject* o) {
    return *o->GetComponent<RectTransform>();
}

// Stretch, At and Pin all start from this. The order of calls is the order of layers, so moving a
// call can hide a drawing behind another.
GameObject* Node(GameObject& parent, const std::string& name) {
    GameObject* o = parent.engine()->CreateGameObject(name, &parent);
    o->AddComponent<RectTransform>();
    return o;
}

// Stretched over the whole parent.
GameObject* Stretch(GameObject& parent, const std::string& name) {
    GameObject* o = Node(parent, name);
    RectTransform& r = RectOf(o);
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    // The size counts on top of the area between the anchors, so zero means exactly the parent's
    // size.
    r.sizeDelta = {0, 0};
    return o;
}

// Centred `pos` from the parent's bottom-left corner: how the drawings are placed.
GameObject* At(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
    GameObject* o = Node(parent, name);
    RectTransform& r = RectOf(o);
    r.anchorMin = r.anchorMax = {0, 0};
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
}

// Pinned to a point of the parent (anchor and pivot alike), `pos` from there.
GameObject* Pin(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 size,
                Vec2 pos = {}) {
    GameObject* o = Node(parent, name);
    RectTransform& r = RectOf(o);
    // With anchor {0, 1} and pos {28, -22}, the object's own top left corner lies 28 right of and
    // 22 below the parent's. Callers that want another point there change the pivot afterwards.
    r.anchorMin = r.anchorMax = r.pivot = anchor;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
}

// The object may already be gone, because a scene change destroys the ads on screen while their
// owner can still hold them; then there is nothing to move.
void Move(const Ref<GameObject>& o, Vec2 pos) {
    if (o) RectOf(o.get()).anchoredPosition = pos;
}

// Every image and text of an ad with its own alpha, so the ad fades in as one.
class Fade {
public:
    Image* Paint(GameObject* o, Color c, float radius = 0, bool takesTouches = false) {
        auto* i = o->AddComponent<Image>();
        i->color = c;
        i->cornerRadius = radius;
        // Of the images, the three roots and the close button ask for touches. The decorations
        // over them do not, so they cannot come between a finger and the button.
        i->raycastTarget = takesTouches;
        // The colour's own alpha is kept as the value for a complete fade. The image shows at that
        // alpha until the next Set, which is why the constructors finish with Animate(0).
        images_.push_back({i, c.a});
        return i;
    }
    Text* Write(GameObject* o, std::string text, float size, bool bold, Color c,
                TextAlignment align = TextAlignment::Center, bool shadow = true) {
        auto* t = o->AddComponent<Text>();
        t->text = std::move(text);
        t->fontSize = size;
        t->bold = bold;
        t->color = c;
        t->alignment = align;
        t->shadow = shadow;
        texts_.push_back({t, c.a});
        return t;
    }
    // Scales the stored alphas rather than the current ones, so repeated calls do not add up: a
    // dim of 0.84 at f = 0.5 shows at 0.42. Values past the end of the fade clamp to 1.
    void Set(float f) {
        f = std::clamp(f, 0.0f, 1.0f);
        // Once the fade is complete f stays 1, and the later frames skip both loops.
        if (f == last_) return;
        last_ = f;
        for (auto& [i, a] : images_)
            if (i) i->color.a = a * f;
        for (auto& [t, a] : texts_)
            if (t) t->color.a = a * f;
    }

private:
    std::vector<std::pair<Ref<Image>, float>> images_;
    std::vector<std::pair<Ref<Text>, float>> texts_;
    // Outside 0..1, so the first Set is carried out even when it is Set(0).
    float last_ = -1;
};

// A vertical gradient of flat bands, the way the game's skies read.
void Sky(Fade& fade, GameObject& parent, Color top, Color bottom, int bands) {
    for (int i = 0; i < bands; ++i) {
        GameObject* band = Node(parent, "Band");
        RectTransform& r = RectOf(band);
        float t = static_cast<float>(i) / static_cast<float>(bands);
        // Bands are counted from the top while anchors run from the bottom, hence the 1 minus. Of
        // 16 bands, band 0 covers 0.9375 to 1.
        r.anchorMin = {0, 1 - (static_cast<float>(i) + 1) / static_cast<float>(bands)};
        r.anchorMax = {1, 1 - t};
        r.sizeDelta = {0, 3};  // bands overlap, so no seam shows at any window size
        // The colour is taken at the band's middle: of 16 bands the first uses 0.03125 and the
        // last 0.96875, so the two end colours are approached but not reached.
        fade.Paint(band, Mix(top, bottom, t + 0.5f / static_cast<float>(bands)));
    }
}

// x is the middle of the bump, measured from the parent's left edge. height is the length of a
// tooth at the middle before the jitter shortens it.
struct Bump {
    float x, width, height;
};

// Rock along the top or bottom edge of `parent`: a band with jagged teeth off it, each bump
// a row of narrow blocks of uneven length, longest in the middle, over a darker rim.
void Rocks(Fade& fade, GameObject& parent, bool top, Color color, float band, float radius,
           const std::vector<Bump>& bumps) {
    // Used as anchor and pivot height alike, so one piece of code makes teeth that hang from the
    // top or stand on the bottom.
    const float edge = top ? 1.0f : 0.0f;
    const Color shade = Mix(color, Hex(0x000000), 0.3f);
    // Fixed, so every show of an ad looks the same.
    const float jitter[] = {0.85f, 1.0f, 0.7f, 0.95f, 0.8f, 1.0f, 0.75f, 0.9f};
    constexpr float kStrip = 26, kStep = 18, kRim = 7;
    // Runs once for the rims and once for the teeth. n starts from 0 in both runs, so a tooth and
    // its rim get the same jitter and the rim sticks out by exactly kRim at the tip.
    auto teeth = [&](bool rim) {
        int n = 0;
        for (const Bump& bump : bumps) {
            // One strip for each 18 units, and at least one. Strips are 26 wide, so neighbours
            // overlap by 8 and leave no gap. A width of 130 gives 7 strips.
            int strips = std::max(1, static_cast<int>(bump.width / kStep));
            for (int i = 0; i < strips; ++i) {
                // Runs from -1 at the first strip over 0 in the middle to 1 at the last. A single
                // strip would divide by zero, so it counts as the middle.
                float u = strips > 1 ? 2.0f * static_cast<float>(i) / (strips - 1) - 1 : 0;
                // For the bump {90, 130, 50} drawn first, the outer strip would be 50 * 0.25 *
                // 0.85, about 10.6, and is raised to 16; the middle one is 50 * 0.95 = 47.5.
                float length =
                    std::max(16.0f, bump.height * (1 - 0.75f * std::abs(u)) * jitter[n++ % 8]);
                Vec2 size{kStrip, length + (rim ? kRim : 0.0f)};
                float x = bump.x + (static_cast<float>(i) - (strips - 1) * 0.5f) * kStep;
                // The tooth starts 6 units inside the band, so no gap opens between them.
                GameObject* o = Pin(parent, rim ? "Rim" : "Spike", {0, edge}, size,
                                    {x, top ? 6 - band : band - 6});
                // Pin left the pivot at the tooth's left side; centring it makes x the middle of
                // the strip, so the row lies evenly about bump.x.
                RectOf(o).pivot = {0.5f, edge};
                fade.Paint(o, rim ? shade : color, 7);
            }
        }
    };
    // The band hides where the rims and teeth start.
    teeth(true);
    GameObject* b = Pin(parent, "Rock", {0.5f, edge}, {0, band});
    RectTransform& r = RectOf(b);
    // With the anchors at both sides, the width of 0 given to Pin now means the parent's full
    // width, while the height stays `band`.
    r.anchorMin = {0, edge};
    r.anchorMax = {1, edge};
    fade.Paint(b, color, radius);
    teeth(false);
}

// A saw blade that spins: teeth ride round the disc.
struct Saw {
    static constexpr int kTeeth = 24;
    std::vector<Ref<GameObject>> teeth;
    Vec2 centre;
    float radius = 0;

    // The teeth are made before the disc, which covers their inner halves. Their centres lie on
    // the disc's edge, so 0.12 of the radius sticks out.
    void Build(Fade& fade, GameObject& parent, Vec2 at, float r, const Design& d) {
        centre = at;
        radius = r;
        for (int i = 0; i < kTeeth; ++i) {
            GameObject* t = At(parent, "Tooth", at, {r * 0.24f, r * 0.24f});
            fade.Paint(t, d.saw, r * 0.05f);
            teeth.push_back(t);
        }
        fade.Paint(At(parent, "Blade", at, {2 * r, 2 * r}), d.saw, r);
        fade.Paint(At(parent, "Ring", at, {1.3f * r, 1.3f * r}), Mix(d.saw, d.sawHub, 0.35f),
                   0.65f * r);
        fade.Paint(At(parent, "Hub", at, {0.5f * r, 0.5f * r}), d.sawHub, 0.25f * r);
        // All teeth were created at the centre; this spreads them round the edge.
        Spin(0);
    }
    // Places 24 teeth 15 degrees apart, starting at `degrees`. The squares keep their own
    // orientation and just travel along the circle. Positive angles run anticlockwise, as y points
    // up.
    void Spin(float degrees) {
        for (size_t i = 0; i < teeth.size(); ++i) {
            float a = (degrees + 360.0f / kTeeth * static_cast<float>(i)) * math::kDeg2Rad;
            Move(teeth[i], centre + Vec2{std::cos(a), std::sin(a)} * radius);
        }
    }
};

// A gold coin with a lighter inner ring and a shine.
GameObject* Coin(Fade& fade, GameObject& parent, Vec2 at, float size) {
    GameObject* c = At(parent, "Coin", at, {size, size});
    // A corner radius of half the size turns the square into a circle; the other discs are made
    // the same way.
    fade.Paint(c, kGold, size / 2);
    // The inner ring and the shine are children placed from the coin's bottom left corner, so
    // moving or hiding the coin takes them along.
    fade.Paint(At(*c, "Inner", {size / 2, size / 2}, {size * 0.66f, size * 0.66f}), kGoldLight,
               size * 0.33f);
    fade.Paint(At(*c, "Shine", {size * 0.36f, size * 0.64f}, {size * 0.18f, size * 0.18f}),
               Hex(0xffffff, 0.9f), size * 0.09f);
    return c;
}

// The character hanging from one hand: an empty element at the hand, its parts around it,
// each with a darker outline behind.
GameObject* Figure(Fade& fade, GameObject& parent, const Design& d, float s) {
    // The element has no size, so its bottom left corner is the hand itself and the pieces'
    // coordinates count from there. Moving this one object carries the character.
    GameObject* f = At(parent, "Figure", {}, {0, 0});
    struct Piece {
        Vec2 at, size;
        bool limb;
    };
    const Piece pieces[] = {{{0, -22}, {14, 48}, true},      // the arm up to the rope
                            {{-40, -60}, {44, 14}, true},    // the other arm, out
                            {{-20, -142}, {16, 54}, true},   // a leg
                            {{-2, -136}, {16, 50}, true},    // the other, drawn up a little
                            {{-12, -86}, {26, 64}, false},   // the body
                            {{-20, -36}, {36, 36}, false}};  // the head beside the arm
    // All outlines come first. Drawn piece by piece, the outline of one part would cut across the
    // part before it.
    for (bool outline : {true, false})
        for (const Piece& p : pieces) {
            // The outline adds 3.5 units on each side and is not scaled by s, so it is equally
            // thick on both figures' sizes.
            Vec2 size = p.size * s + (outline ? Vec2{7, 7} : Vec2{});
            GameObject* o = At(*f, outline ? "Outline" : "Piece", p.at * s, size);
            Color c = outline ? d.outline : p.limb ? d.limb : d.body;
            // Half the shorter side rounds the ends: the 14 by 48 arm becomes a capsule and the 36
            // by 36 head a circle.
            fade.Paint(o, c, std::min(size.x, size.y) / 2);
        }
    return f;
}

// A rope of beads from the anchor to the hand; UI shapes do not turn.
struct Rope {
    std::vector<Ref<GameObject>> beads;

    void Build(Fade& fade, GameObject& parent, int count, float width) {
        for (int i = 0; i < count; ++i) {
            GameObject* b = At(parent, "Rope", {}, {width, width});
            fade.Paint(b, Hex(0xf4f1e8), width / 2);
            beads.push_back(b);
        }
    }
    // The first bead lands on `from` and the last on `to`, which takes at least two beads because
    // the count less one is the divisor. 14 beads over 90 units lie about 6.9 apart.
    void Span(Vec2 from, Vec2 to) {
        for (size_t i = 0; i < beads.size(); ++i) {
            float t = static_cast<float>(i) / static_cast<float>(beads.size() - 1);
            Move(beads[i], from + (to - from) * t);
        }
    }
};

// The small "AD" tag every ad carries.
void Tag(Fade& fade, GameObject& parent, Vec2 anchor, Vec2 pos) {
    GameObject* tag = Pin(parent, "Tag", anchor, {58, 30}, pos);
    fade.Paint(tag, kGold, 15);
    fade.Write(Stretch(*tag, "Label"), "AD", 19, true, kInk, TextAlignment::Center, false);
}

void Root(GameObject* o, int order) {
    RectTransform& r = RectOf(o);
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    r.sortingOrder = order;
}

// The end of a rope of `length` from `anchor`, turned `radians` from straight down.
Vec2 Hang(Vec2 anchor, float length, float radians) {
    // Zero is straight down and positive angles go right. A length of 90 at 0.55 radians ends
    // about 47 right of the anchor and 77 below it.
    return anchor + Vec2{std::sin(radians), -std::cos(radians)} * length;
}

// A card over the dimmed game. It counts down to the moment it may be closed and then offers the
// button, but it does not close itself: a press goes to the close target, and the ad goes when its
// owner deletes it.
class InterstitialAd final : public HouseAd {
public:
    InterstitialAd(GameObject& parent, GameObject& closeTarget, float closeAfter)
        : closeAfter_(closeAfter) {
        GameObject* root = parent.engine()->CreateGameObject("Interstitial", &parent);
        root->AddComponent<RectTransform>();
        Root(root, kFullScreenOrder);
        // Kept for the base destructor, which removes the ad through it.
        root_ = root;
        // The dim takes every touch, so nothing under the ad can be pressed.
        fade_.Paint(root, Hex(0x050810, 0.84f), 0, true);

        const Vec2 cardSize{960, 620};
        GameObject* card = Pin(*root, "Card", {0.5f, 0.5f}, cardSize, {0, -8});
        fade_.Paint(card, kNight.skyTop, 28);
        GameObject* hero = Pin(*card, "Hero", {0.5f, 1}, {cardSize.x, 400});
        // The sky is 372 high in a hero of 400. Its bands have square corners, so it stays below
        // the top 28 units, where the card's corners are rounded.
        Sky(fade_, *Pin(*hero, "Sky", {0.5f, 0}, {cardSize.x, 372}), kNight.skyTop,
            kNight.skyBottom, 16);
        // Far hills, as the levels' distant layers.
        fade_.Paint(At(*hero, "Hill", {250, 20}, {420, 170}), Hex(0xffffff, 0.05f), 85);
        fade_.Paint(At(*hero, "Hill", {700, 20}, {460, 140}), Hex(0x000000, 0.14f), 70);
        // Both rows of rock are given in the hero's coordinates, as are the rope and the saw. The
        // upper row is made after the figure, so its teeth hang in front of it.
        Rocks(fade_, *hero, false, kNight.rocksBottom, 30, 0,
              {{90, 130, 50}, {250, 110, 30}, {450, 140, 56}, {640, 120, 34}, {870, 150, 60}});
        saw_.Build(fade_, *hero, {780, 150}, 46, kNight);
        for (int i = 0; i < 3; ++i) coins_.push_back(Coin(fade_, *hero, CoinAt(i, 0), 38));
        rope_.Build(fade_, *hero, 14, 6);
        figure_ = Figure(fade_, *hero, kNight, 0.85f);
        Rocks(fade_, *hero, true, kNight.rocksTop, 56, 28,
              {{70, 110, 56},
               {180, 120, 36},
               {300, 110, 70},
               {440, 150, 44},
               {590, 120, 64},
               {730, 140, 34},
               {880, 120, 58}});
        Tag(fade_, *hero, {0, 1}, {28, -22});

        // The text sits on a dark panel squared off where it meets the picture.
        GameObject* panel = Pin(*card, "Panel", {0.5f, 0}, {cardSize.x, 236});
        fade_.Paint(panel, kPanel, 28);
        // 30 high, enough to cover the panel's two upper corners of radius 28.
        fade_.Paint(Pin(*panel, "Edge", {0.5f, 1}, {cardSize.x, 30}), kPanel);
        fade_.Write(Pin(*panel, "Title", {0.5f, 1}, {860, 72}, {0, -30}), "Tumblewick", kTitle,
                    true, Color::White());
        fade_.Write(Pin(*panel, "Line", {0.5f, 1}, {860, 40}, {0, -104}),
                    "Shoot the rope, swing, let go and flip past the saws.", kSecondary, false,
                    kSoft, TextAlignment::Center, false);
        const char* chips[] = {"One finger", "Levels without end", "Four characters"};
        const float widths[] = {190, 280, 240};
        // x is the left side of the next chip, and the row is centred on the panel. The widths and
        // two gaps of 16 make 742, so it starts at -371 and the chips' middles fall at -276, -25
        // and 251.
        float x = -(widths[0] + widths[1] + widths[2] + 2 * 16) / 2;
        for (int i = 0; i < 3; ++i) {
            GameObject* chip =
                Pin(*panel, "Chip", {0.5f, 0}, {widths[i], 44}, {x + widths[i] / 2, 30});
            RectOf(chip).pivot = {0.5f, 0};
            fade_.Paint(chip, Hex(0x25314f), 22);
            fade_.Write(Stretch(*chip, "Label"), chips[i], 22, true, kGold, TextAlignment::Center,
                        false);
            x += widths[i] + 16;
        }

        // The card's top right corner: a countdown ring, then the close button in its place.
        // On the card, not the screen's corner, where the coin balance shows through the dim.
        const Vec2 corner{-52, -52};
        wait_ = Pin(*card, "Wait", {1, 1}, {72, 72}, corner);
        // The ring is 72 wide and the button 76. With centred pivots both have their middle on
        // `corner`, so the swap does not jump.
        RectOf(wait_.get()).pivot = {0.5f, 0.5f};
        fade_.Paint(wait_.get(), Hex(0xffffff, 0.28f), 36);
        fade_.Paint(Pin(*wait_, "Inner", {0.5f, 0.5f}, {62, 62}), Hex(0x121a30, 0.92f), 31);
        waitText_ = fade_.Write(Stretch(*wait_, "Seconds"), "", 30, true, kSoft,
                                TextAlignment::Center, false);

        GameObject* close = Pin(*card, "Close", {1, 1}, {76, 76}, corner);
        RectOf(close).pivot = {0.5f, 0.5f};
        // The button has its own Fade because it begins to appear when the countdown ends, long
        // after the rest of the card may have finished.
        closeFade_.Paint(close, Hex(0xffffff, 0.95f), 38, true);
        closeFade_.Paint(Pin(*close, "Inner", {0.5f, 0.5f}, {64, 64}), kPanel, 32);
        closeFade_.Write(Stretch(*close, "X"), "\u2715", 32, true, Color::White(),
                         TextAlignment::Center, false);
        auto* button = close->AddComponent<Button>();
        // The press finds its receiver by these names, so a rename of AdHost or of its Close
        // action has to be repeated here.
        button->target = &closeTarget;
        button->component = "AdHost";
        button->action = "Close";
        close->SetActive(false);
        close_ = close;
        // Places everything for time zero. With a closeAfter of 0 it also swaps the ring for the
        // button at once.
        Animate(0);
    }

    void Animate(float shown) override {
        fade_.Set(shown / kFadeIn);
        bool canClose = shown >= closeAfter_;
        // The ring and the button change places on the one frame where the answer changes; other
        // frames leave their active state alone.
        if (close_ && close_->activeSelf() != canClose) {
            close_->SetActive(canClose);
            if (wait_) wait_->SetActive(!canClose);
        }
        if (canClose) {
            closeFade_.Set((shown - closeAfter_) / 0.2f);
        } else if (waitText_) {
            // Rounded up, so the number reads 3 at 0.4 of 3 seconds and 1 at 2.1. It does not
            // reach 0, since this branch runs only while time is left.
            std::string s = std::to_string(static_cast<int>(std::ceil(closeAfter_ - shown)));
            if (waitText_->text != s) waitText_->text = s;
        }
        const Vec2 anchor{300, 284};  // under a spike's tip
        // Swings 0.55 radians to either side, about 3 seconds for a full swing, starting from
        // straight down.
        Vec2 hand = Hang(anchor, 90, 0.55f * std::sin(shown * 2.1f));
        // The rope's last bead and the figure's origin get the same point, so the hand stays on
        // the rope.
        rope_.Span(anchor, hand);
        Move(figure_, hand);
        saw_.Spin(-shown * 260);
        for (size_t i = 0; i < coins_.size(); ++i)
            Move(coins_[i], CoinAt(static_cast<int>(i), shown));
    }

    // Null while the countdown runs, when the button or a parent is inactive or gone, and when it
    // is not interactable. The button counts as soon as it is active, even while still fading in.
    Button* CloseButton() const override {
        GameObject* c = close_.get();
        Button* b = c && c->activeInHierarchy() ? c->GetComponent<Button>() : nullptr;
        return b && b->interactable ? b : nullptr;
    }

private:
    // Three coins, 60 apart and each 20 higher than the last. Adding i to the phase keeps them
    // from bobbing in step.
    static Vec2 CoinAt(int i, float shown) {
        float x = 470 + 60 * static_cast<float>(i);
        return {x,
                190 + 20 * static_cast<float>(i) + 6 * std::sin(shown * 3 + static_cast<float>(i))};
    }

    float closeAfter_;
    Fade fade_, closeFade_;
    Ref<GameObject> close_, wait_, figure_;
    Ref<Text> waitText_;
    Rope rope_;
    Saw saw_;
    std::vector<Ref<GameObject>> coins_;
};

// A playing scene with a countdown and a progress bar. It has no close button and does not act
// when its length is over; ending it is up to the owner.
class VideoAd final : public HouseAd {
public:
    VideoAd(GameObject& parent, float length) : length_(length) {
        GameObject* root = parent.engine()->CreateGameObject("Video", &parent);
        root->AddComponent<RectTransform>();
        Root(root, kFullScreenOrder);
        root_ = root;
        // Opaque, and it takes every touch.
        fade_.Paint(root, kDusk.skyTop, 0, true);
        GameObject* stage = Stretch(*root, "Stage");
        Sky(fade_, *stage, kDusk.skyTop, kDusk.skyBottom, 24);
        fade_.Paint(At(*stage, "Sun", {1010, 330}, {300, 300}), Hex(0xffc27a, 0.18f), 150);
        fade_.Paint(At(*stage, "Sun", {1010, 330}, {200, 200}), Hex(0xffd9a0, 0.3f), 100);
        fade_.Paint(At(*stage, "Hill", {260, 80}, {700, 220}), Hex(0x000000, 0.14f), 110);
        fade_.Paint(At(*stage, "Hill", {1000, 60}, {800, 180}), Hex(0x000000, 0.18f), 90);
        Rocks(fade_, *stage, false, kDusk.rocksBottom, 50, 0,
              {{60, 160, 70}, {420, 170, 44}, {640, 150, 30}, {860, 200, 50}, {1210, 180, 80}});
        saws_[0].Build(fade_, *stage, {150, 210}, 56, kDusk);
        saws_[1].Build(fade_, *stage, {1090, 500}, 48, kDusk);
        for (int i = 0; i < kCoins; ++i) coins_.push_back(Coin(fade_, *stage, CoinAt(i), 44));
        rope_.Build(fade_, *stage, 20, 7);
        figure_ = Figure(fade_, *stage, kDusk, 1.25f);
        // Over the character; they fade by themselves.
        for (int i = 0; i < kCoins; ++i) {
            GameObject* plus = At(*stage, "Plus", CoinAt(i), {80, 44});
            // Made without the Fade: its Set would write these alphas as well, and they follow
            // each coin's own time.
            auto* t = plus->AddComponent<Text>();
            t->text = "+1";
            t->fontSize = 32;
            t->bold = true;
            t->color = kGoldLight;
            plus->SetActive(false);
            pluses_.push_back(t);
        }
        Rocks(fade_, *stage, true, kDusk.rocksTop, 50, 0,
              {{90, 160, 80},
               {280, 170, 46},
               {470, 150, 84},
               {640, 180, 44},
               {820, 160, 70},
               {1110, 220, 56}});
        caption_ = fade_.Write(Pin(*stage, "Caption", {0.5f, 0}, {1100, 76}, {0, 128}), "", kTitle,
                               true, Color::White());
        fade_.Write(Pin(*stage, "Line", {0.5f, 0}, {1100, 40}, {0, 90}),
                    "Tumblewick \u2014 free on desktop", kSecondary, false, Hex(0xfde8d8));

        Tag(fade_, *root, {0, 1}, {40, -68});
        GameObject* pill = Pin(*root, "Countdown", {1, 1}, {330, 76}, {-36, -60});
        fade_.Paint(pill, Hex(0x000000, 0.55f), 38);
        countdown_ = fade_.Write(Stretch(*pill, "Label"), "", 40, true, Color::White(),
                                 TextAlignment::Center, false);
        GameObject* track = Pin(*root, "Track", {0.5f, 0}, {0, 10}, {0, 20});
        RectOf(track).anchorMin = {0, 0};
        RectOf(track).anchorMax = {1, 0};
        // Replaces the size given to Pin. Between anchors at both sides, -80 leaves 40 free at
        // each end, and 10 is the height.
        RectOf(track).sizeDelta = {-80, 10};
        fade_.Paint(track, Hex(0xffffff, 0.25f), 5);
        progress_ = fade_.Paint(Stretch(*track, "Fill"), kGold, 5);
        progress_->fillMethod = FillMethod::Horizontal;
        Animate(0);
    }

    // Unlike the other ads, this one remembers something between frames, the time each coin was
    // collected, so `shown` is expected to grow from call to call.
    void Animate(float shown) override {
        fade_.Set(shown / kFadeIn);
        // For a length of 15 it reads 15 at 0.2 seconds and 1 at 14.5. Frames after the end stay
        // at 0.
        int left = std::max(0, static_cast<int>(std::ceil(length_ - shown)));
        std::string count = "Reward in " + std::to_string(left);
        if (countdown_ && countdown_->text != count) countdown_->text = count;
        if (progress_)
            progress_->fillAmount = length_ > 0 ? std::clamp(shown / length_, 0.f, 1.f) : 1;
        static const char* const kCaptions[] = {"Shoot the rope", "Swing past the saws",
                                                "Let go, flip, collect"};
        // Each caption gets a third of the length: for 15 seconds they change at 5 and 10. The
        // clamp keeps the last one when time runs over, and a length of 0 avoids the division.
        int scene = length_ > 0 ? std::clamp(static_cast<int>(shown / length_ * 3), 0, 2) : 0;
        if (caption_ && caption_->text != kCaptions[scene]) caption_->text = kCaptions[scene];

        // From the far right, so the first sweep goes through the coins.
        Vec2 hand = Hang(kAnchor, kLength, 0.8f * std::cos(shown * 1.9f));
        rope_.Span(kAnchor, hand);
        Move(figure_, hand);
        saws_[0].Spin(-shown * 240);
        saws_[1].Spin(shown * 200);
        // The swing sweeps through the coins: each one it reaches pays a "+1" and comes back.
        constexpr float kBack = 1.0f, kRise = 0.7f;
        // The same 95 below the hand that CoinAt uses, so body and coins share one arc.
        Vec2 body = hand + Vec2{0, -95};
        for (int i = 0; i < kCoins; ++i) {
            Vec2 at = CoinAt(i) + Vec2{0, 5 * std::sin(shown * 3 + static_cast<float>(i))};
            float since = shown - collectedAt_[i];
            // A coin that is away cannot be collected again until kBack has passed.
            if (since > kBack && (body - at).Length() < 50) {
                collectedAt_[i] = shown;
                // Reset in the same frame, so the lines below hide the coin and start its "+1"
                // without a frame between.
                since = 0;
            }
            if (GameObject* coin = coins_[i].get()) {
                RectOf(coin).anchoredPosition = at;
                if (coin->activeSelf() != (since > kBack)) coin->SetActive(since > kBack);
            }
            if (Text* plus = pluses_[i].get()) {
                bool rising = since < kRise;
                GameObject& o = plus->gameObject();
                if (o.activeSelf() != rising) o.SetActive(rising);
                // Climbs from 30 to 72 above the coin in the 0.7 seconds it is visible, while its
                // alpha falls evenly to 0.
                RectOf(&o).anchoredPosition = at + Vec2{0, 30 + 60 * since};
                plus->color.a = std::clamp(1 - since / kRise, 0.0f, 1.0f);
            }
        }
    }

private:
    static constexpr Vec2 kAnchor{640, 640};
    static constexpr float kLength = 200;
    // On the path the body takes, so the swing sweeps through them.
    static Vec2 CoinAt(int i) {
        // Angles run from -0.55 to 0.55 in steps of 0.275, inside the swing's 0.8, so a sweep
        // passes them all. Coin 2 hangs straight down, at {640, 345}.
        return Hang(kAnchor, kLength, -0.55f + 0.275f * static_cast<float>(i)) + Vec2{0, -95};
    }

    float length_;
    Fade fade_;
    Ref<Text> countdown_, caption_;
    Ref<Image> progress_;
    Ref<GameObject> figure_;
    Rope rope_;
    Saw saws_[2];
    static constexpr int kCoins = 5;
    std::vector<Ref<GameObject>> coins_;
    std::vector<Ref<Text>> pluses_;
    // Far enough before time zero that all coins are there at the start. If kCoins grows, add
    // values here too: a missing one becomes 0, which reads as collected just as the ad opens.
    float collectedAt_[kCoins] = {-10, -10, -10, -10, -10};
};

// A strip 84 high across the top of the parent. It has no button and stays until its owner deletes
// it.
class BannerAd final : public HouseAd {
public:
    explicit BannerAd(GameObject& parent) {
        GameObject* root = parent.engine()->CreateGameObject("Banner", &parent);
        auto* r = root->AddComponent<RectTransform>();
        r->anchorMin = {0, 1};
        r->anchorMax = {1, 1};
        // Pivot and anchors are both at the top, so the strip hangs down from the edge by its
        // height.
        r->pivot = {0.5f, 1};
        r->sizeDelta = {0, 84};
        r->sortingOrder = kBannerOrder;
        root_ = root;
        // A tap on the strip is a tap on an ad, not on the game.
        fade_.Paint(root, kPanel, 0, true);
        GameObject* line = Pin(*root, "Accent", {0.5f, 0}, {0, 3});
        RectOf(line).anchorMin = {0, 0};
        RectOf(line).anchorMax = {1, 0};
        fade_.Paint(line, kGold);
        coin_ = Coin(fade_, *root, {58, 42}, 48);
        fade_.Write(Pin(*root, "Title", {0, 0.5f}, {260, 50}, {100, 0}), "Tumblewick", kCounter,
                    true, Color::White(), TextAlignment::Left);
        // The title ends at 100 + 260 = 360, which leaves 16 before this line.
        fade_.Write(Pin(*root, "Line", {0, 0.5f}, {640, 40}, {376, 0}),
                    "Swing, let go, flip past the saws.", kSecondary, false, kSoft,
                    TextAlignment::Left, false);
        Tag(fade_, *root, {1, 0.5f}, {-28, 0});
        Animate(0);
    }

    void Animate(float shown) override {
        fade_.Set(shown / 0.2f);
        // The resting place matches the one given to Coin in the constructor; change both
        // together.
        Move(coin_, {58, 42 + 3 * std::sin(shown * 2.5f)});
    }

private:
    Fade fade_;
    Ref<GameObject> coin_;
};

}  // namespace

// The derived ad's members are already destroyed here, so the work is done through root_ alone.
HouseAd::~HouseAd() {
    GameObject* root = root_.get();
    // Nothing is left to do when the object is gone, is already being destroyed, as in a scene
    // change, or has no engine.
    if (!root || root->destroying() || !root->engine()) return;
    // Off now, so this frame's hit tests miss it; freed at the end of the frame.
    root->SetActive(false);
    root->engine()->Destroy(root);
}

// The caller owns the ad and takes it off the screen by dropping the pointer. `closeTarget` is the
// object that carries the AdHost.
std::unique_ptr<HouseAd> HouseAd::Interstitial(GameObject& parent, GameObject& closeTarget,
                                               float closeAfter) {
    return std::make_unique<InterstitialAd>(parent, closeTarget, closeAfter);
}

std::unique_ptr<HouseAd> HouseAd::Video(GameObject& parent, float length) {
    return std::make_unique<VideoAd>(parent, length);
}

std::unique_ptr<HouseAd> HouseAd::Banner(GameObject& parent) {
    return std::make_unique<BannerAd>(parent);
}

}  // namespace tw
