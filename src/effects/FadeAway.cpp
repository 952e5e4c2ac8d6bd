/*
 * Fades by scaling remembered alphas: Start records one for each renderer that has a colour, and
 * Update turns the time passed into a share that Apply multiplies into them. The two walks over
 * the children pair up by position alone, so both must skip the same renderers and meet the rest
 * in the same order.
 */
#include "effects/FadeAway.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/render/Renderers.h"

namespace tw {

namespace {

// The colour of each kind of renderer that has one.
Color* ColorOf(WorldRenderer* r) {
    if (auto* s = dynamic_cast<SpriteRenderer*>(r)) return &s->color;
    if (auto* t = dynamic_cast<TextMesh*>(r)) return &t->color;
    if (auto* l = dynamic_cast<LineRenderer*>(r)) return &l->color;
    return nullptr;
}

}  // namespace

void FadeAway::Reflect(TypeBuilder<FadeAway>& b) {
    b.Field("Delay", &FadeAway::Delay).Field("FadeTime", &FadeAway::FadeTime);
}

void FadeAway::Start() {
    passed_ = 0;
    alphas_.clear();
    for (WorldRenderer* r : gameObject().GetComponentsInChildren<WorldRenderer>())
        if (Color* c = ColorOf(r)) alphas_.push_back(c->a);
}

void FadeAway::Update() {
    passed_ += time().deltaTime();
    float t = passed_ - Delay;
    if (t <= 0) return;
    // With Delay 1 and FadeTime 0.5, 1.25 seconds in gives t = 0.25 and a share of 0.5.
    Apply(FadeTime > 0 ? std::max(0.0f, 1 - t / FadeTime) : 0.0f);
}

void FadeAway::Apply(float share) {
    size_t i = 0;
    for (WorldRenderer* r : gameObject().GetComponentsInChildren<WorldRenderer>()) {
        Color* c = ColorOf(r);
        if (!c) continue;
        if (i >= alphas_.size()) break;  // a renderer added since the start keeps its own
        // Scales the recorded alpha, not the current one, or the shares would compound from frame
        // to frame.
        c->a = alphas_[i++] * share;
    }
}

}  // namespace tw
