#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"

namespace tw {

class SpriteRenderer;

// Draws a template's sprites fitted into this UI element's rectangle, as they look in play:
// a shop item shows its character itself, not a picture of it. Drawn after the element's
// images, before its texts.
class TemplatePreview : public Component {
public:
    TemplateRef source;
    // Share of the rectangle kept clear on every side.
    float padding = 0.08f;
    Color tint = Color::White();  // multiplies every sprite's colours (a locked item greys)

    static void Reflect(TypeBuilder<TemplatePreview>& b);

    // One sprite of the template in its root's space: outline points, fill and outline.
    struct Shape {
        std::vector<Vec2> points;
        Color color, outlineColor;
        float outlineWidth = 0;
        int sortingOrder = 0;
    };
    // The template's active sprites, lowest sorting order first, with the box around them.
    static std::vector<Shape> Shapes(const GameObject& root, Vec2* min, Vec2* max);
};

}  // namespace tw
