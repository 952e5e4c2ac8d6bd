/*
 * Pairs each effect component class with the text name it is registered under; the headers are
 * included because Register needs the full class, not a forward declaration.
 */
#include "effects/EffectTypes.h"

#include "effects/AnimatedHint.h"
#include "effects/BlinkPanel.h"
#include "effects/DelayedDisabler.h"
#include "effects/FadeAway.h"
#include "effects/FadeIn.h"
#include "effects/FramerateControl.h"
#include "effects/Particle.h"
#include "effects/ProgressVisualizer.h"
#include "effects/SelfDestroyer.h"
#include "effects/TextJumpUp.h"
#include "effects/TextPulseOnEnabled.h"
#include "platform/engine/Reflection.h"

namespace tw {

void RegisterEffectTypes() {
    // Held by reference, so the entries go into the registry itself and not a local copy.
    auto& r = TypeRegistry::Get();
    // The string is independent of the C++ name: renaming the class alone leaves the registered
    // name unchanged.
    r.Register<AnimatedHint>("AnimatedHint");
    r.Register<BlinkPanel>("BlinkPanel");
    r.Register<FadeIn>("FadeIn");
    r.Register<FadeAway>("FadeAway");
    r.Register<TextJumpUp>("TextJumpUp");
    r.Register<TextPulseOnEnabled>("TextPulseOnEnabled");
    r.Register<ProgressVisualizer>("ProgressVisualizer");
    r.Register<DelayedDisabler>("DelayedDisabler");
    r.Register<SelfDestroyer>("SelfDestroyer");
    r.Register<FramerateControl>("FramerateControl");
    r.Register<Particle>("Particle");
}

}  // namespace tw
