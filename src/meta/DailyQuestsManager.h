#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "profile/Quest.h"

namespace tw {

class Image;
class Text;

// The player's three daily quests (levels, coins, flips, in that order) and the lobby panel
// that shows them. A set lives from its creation until a start on a later UTC date; claims
// double a quest in place. The panel is filled once, when the component is created.
class DailyQuestsManager : public Component {
public:
    // Shared, so a reward screen that holds a quest keeps it even if a new set replaces it.
    std::vector<std::shared_ptr<Quest>> Quests;

    Ref<Text> ExpirationText;
    Ref<Text> Quest1NameText;
    Ref<Text> Quest1RewardText;
    Ref<Image> Quest1ProgressImage;
    Ref<Text> Quest2NameText;
    Ref<Text> Quest2RewardText;
    Ref<Image> Quest2ProgressImage;
    Ref<Text> Quest3NameText;
    Ref<Text> Quest3RewardText;
    Ref<Image> Quest3ProgressImage;

    static void Reflect(TypeBuilder<DailyQuestsManager>& b);
    void Awake() override;

    // The stored set if all three quests are there and its day has not passed; otherwise a
    // new one.
    void InitializeQuests();
    bool AnyQuestCompleted();
    // The first completed of levels, coins, flips; null when none is.
    std::shared_ptr<Quest> GetFirstCompletedQuest();
    // Today's UTC date is past the set's day (a day in the future is not).
    bool QuestExpired() const;
    // Fresh targets and rewards, zeroed counters, today's UTC date as the set's day.
    void ResetQuests();
    // The countdown and the three rows from the current quests (a set first, if none).
    void FillPanel();
};

}  // namespace tw
