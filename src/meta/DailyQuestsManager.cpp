/*
 * Keeps a set of three quests in memory, taken from the player profile or created anew, and copies
 * it into the panel's labels and bars. The set is fetched on first need, by the panel or by a
 * search for a completed quest, whichever comes first. Quests and their counters are stored in the
 * profile, so a later session can pick the same set up again.
 */
#include "meta/DailyQuestsManager.h"

#include <iterator>
#include <string>

#include "platform/engine/DateTime.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"

namespace tw {

void DailyQuestsManager::Reflect(TypeBuilder<DailyQuestsManager>& b) {
    b.Field("ExpirationText", &DailyQuestsManager::ExpirationText)
        .Field("Quest1NameText", &DailyQuestsManager::Quest1NameText)
        .Field("Quest1RewardText", &DailyQuestsManager::Quest1RewardText)
        .Field("Quest1ProgressImage", &DailyQuestsManager::Quest1ProgressImage)
        .Field("Quest2NameText", &DailyQuestsManager::Quest2NameText)
        .Field("Quest2RewardText", &DailyQuestsManager::Quest2RewardText)
        .Field("Quest2ProgressImage", &DailyQuestsManager::Quest2ProgressImage)
        .Field("Quest3NameText", &DailyQuestsManager::Quest3NameText)
        .Field("Quest3RewardText", &DailyQuestsManager::Quest3RewardText)
        .Field("Quest3ProgressImage", &DailyQuestsManager::Quest3ProgressImage);
}

void DailyQuestsManager::Awake() {
    FillPanel();
}

void DailyQuestsManager::InitializeQuests() {
    Quests.clear();
    std::shared_ptr<Quest> levels = PlayerProfile::GetLevelPassedQuestProgress();
    std::shared_ptr<Quest> coins = PlayerProfile::GetCoinsCollectedQuestProgress();
    std::shared_ptr<Quest> flips = PlayerProfile::GetFlipsQuestProgress();
    // A set is kept whole or not at all: with levels and flips stored but coins missing, all three
    // are replaced.
    if (levels && coins && flips && !QuestExpired()) {
        Quests = {levels, coins, flips};
        return;
    }
    // One quest missing is a whole new set: the counters belong to the set, not the quest.
    ResetQuests();
}

bool DailyQuestsManager::AnyQuestCompleted() {
    return GetFirstCompletedQuest() != nullptr;
}

std::shared_ptr<Quest> DailyQuestsManager::GetFirstCompletedQuest() {
    // Both paths of InitializeQuests leave three quests, so the search has a full set. A set
    // already in memory is used as it is, since expiry is tested only when one is initialized.
    if (Quests.empty()) InitializeQuests();
    for (const auto& quest : Quests)
        if (quest->Completed()) return quest;
    return nullptr;
}

bool DailyQuestsManager::QuestExpired() const {
    // The comparison is strict: a set stored with the 5th is still good on the 5th and expires
    // when the UTC date reads the 6th.
    return DateTime::UtcNow().Date() > PlayerProfile::GetQuestExpirationDay();
}

void DailyQuestsManager::ResetQuests() {
    // The order must match the one in InitializeQuests, because the panel rows and the search for
    // a completed quest both go by position.
    Quests.clear();
    Quests.push_back(std::make_shared<LevelPassedQuest>(15, 20));
    Quests.push_back(std::make_shared<CoinsCollectedQuest>(15, 15));
    Quests.push_back(std::make_shared<FlipsQuest>(15, 15));
    for (const auto& quest : Quests) quest->SaveToProfile();
    // The counters start over with the set, or what was counted for the old one would carry into
    // the new.
    PlayerProfile::SetLevelsPassedToday(0);
    PlayerProfile::SetCoinsCollectedToday(0);
    PlayerProfile::SetFlipsToday(0);
    PlayerProfile::SetQuestExpirationDay(DateTime::UtcNow().Date());
}

void DailyQuestsManager::FillPanel() {
    if (Quests.empty()) InitializeQuests();
    // One reading of the clock: two could straddle a minute and show an hour too many.
    DateTime now = DateTime::Now();
    if (ExpirationText)
        ExpirationText->text = "Expire in " + std::to_string(23 - now.Hour()) + "h " +
                               std::to_string(59 - now.Minute()) + "m";
    struct Row {
        Text* name;
        Text* reward;
        Image* progress;
    };
    const Row rows[] = {{Quest1NameText.get(), Quest1RewardText.get(), Quest1ProgressImage.get()},
                        {Quest2NameText.get(), Quest2RewardText.get(), Quest2ProgressImage.get()},
                        {Quest3NameText.get(), Quest3RewardText.get(), Quest3ProgressImage.get()}};
    // Row i shows quest i, bounded by both lists. A label or bar left unassigned is skipped
    // without affecting the rest of its row.
    for (size_t i = 0; i < Quests.size() && i < std::size(rows); ++i) {
        const Quest& quest = *Quests[i];
        if (rows[i].progress) rows[i].progress->fillAmount = quest.Progress();
        if (rows[i].name) rows[i].name->text = quest.Description();
        if (rows[i].reward) rows[i].reward->text = std::to_string(quest.Reward);
    }
}

}  // namespace tw
