#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class DailyQuestsManager;

// The quest manager fills its panel once, when it is created; each time the lobby shows
// again, and each time a quest reward is paid, this brings the rows and the countdown up to
// date, so a player sees the levels and coins just won and the quest that follows a claim.
class QuestPanelRefresh : public Component {
public:
    Ref<DailyQuestsManager> Quests;

    static void Reflect(TypeBuilder<QuestPanelRefresh>& b);
    void OnEnable() override;
    void Refresh();
};

}  // namespace tw
