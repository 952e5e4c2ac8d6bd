#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

enum class TextAlignment { Left, Center, Right };

// A UI text label in its RectTransform's rectangle, wrapped to its width and centred
// vertically. The window backend draws it (white text gets a soft shadow so it reads over
// any background); game code only sets the fields.
class Text : public Component {
public:
    std::string text;
    float fontSize = 36;  // design pixels
    bool bold = false;
    Color color = Color::White();
    TextAlignment alignment = TextAlignment::Center;
    bool shadow = true;
    // Labels do not swallow touches unless asked to.
    bool raycastTarget = false;

    static void Reflect(TypeBuilder<Text>& b) {
        b.Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("bold", &Text::bold)
            .Field("color", &Text::color)
            .Enum("alignment", &Text::alignment,
                  {{"Left", TextAlignment::Left},
                   {"Center", TextAlignment::Center},
                   {"Right", TextAlignment::Right}})
            .Field("shadow", &Text::shadow)
            .Field("raycastTarget", &Text::raycastTarget);
    }
};

}  // namespace tw
