/*
 * Writes the label once at start, adding one to the stored level: 0 reads "Level 1".
 */
#include "game/LevelNumberLabel.h"

#include <string>

#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"

namespace tw {

void LevelNumberLabel::Start() {
    if (Text* text = GetComponent<Text>())
        text->text = "Level " + std::to_string(PlayerProfile::CurrentLevel() + 1);
}

}  // namespace tw
