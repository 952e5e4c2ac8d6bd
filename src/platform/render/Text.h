#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

enum class TextAlignment { Left, Center, Right };

// A UI text label; the window backend draws it, game code only sets its fields.
class Text : public Component {
public:
    std::string text;
    // Design pixels at the design resolution.
    float fontSize = 36;
    bool bold = false;
    Color color = Color::White();
    TextAlignment alignment = TextAlignment::Center;

    static void Reflect(TypeBuilder<Text>& b) {
        b.Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("bold", &Text::bold)
            .Field("color", &Text::color)
            .Enum("alignment", &Text::alignment,
                  {{"Left", TextAlignment::Left},
                   {"Center", TextAlignment::Center},
                   {"Right", TextAlignment::Right}});
    }
};

}  // namespace tw
