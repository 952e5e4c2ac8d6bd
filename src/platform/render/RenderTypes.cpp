/*
 * Enters the UI and world-drawing component classes in the shared TypeRegistry under string names,
 * in one straight pass that keeps no state here.
 */
#include "platform/render/RenderTypes.h"

#include "platform/render/Button.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Renderers.h"
#include "platform/render/ShapeLayout.h"
#include "platform/render/TemplatePreview.h"
#include "platform/render/Text.h"

namespace tw {

void RegisterRenderTypes() {
    auto& r = TypeRegistry::Get();
    // The names are literals, so renaming a class leaves its registered name unchanged.
    r.Register<RectTransform>("RectTransform");
    r.Register<Text>("Text");
    r.Register<Button>("Button");
    r.Register<Image>("Image");
    r.Register<TemplatePreview>("TemplatePreview");
    r.Register<ShapeLayout>("ShapeLayout");
    r.Register<Camera>("Camera");
    // WorldRenderer, base of this and the next two, gets no entry itself.
    r.Register<SpriteRenderer>("SpriteRenderer");
    r.Register<LineRenderer>("LineRenderer");
    r.Register<TextMesh>("TextMesh");
    // This and ParallaxLayer derive straight from Component, so neither has a sortingOrder.
    r.Register<GradientBackground>("GradientBackground");
    r.Register<ParallaxLayer>("ParallaxLayer");
}

}  // namespace tw
