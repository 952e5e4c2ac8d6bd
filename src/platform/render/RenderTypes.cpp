#include "platform/render/RenderTypes.h"

#include "platform/render/Button.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"

namespace tw {

void RegisterRenderTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<RectTransform>("RectTransform");
    r.Register<Text>("Text");
    r.Register<Button>("Button");
}

}  // namespace tw
