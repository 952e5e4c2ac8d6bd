/*
 * Measures a quest against a daily counter held in PlayerProfile and pays out its reward. The
 * subclasses differ in which counter they read, their wording and the profile call that saves
 * them. The claim is shared and reaches those parts through the virtual Completed and
 * SaveToProfile.
 */
#include "profile/Quest.h"

#include "platform/engine/Math.h"
#include "profile/PlayerProfile.h"

namespace tw {

// Claims double the target and the reward every time: held at the int ceiling, as the
// balance is, so a player who keeps claiming never sees them wrap negative.
void Quest::Claim(int coins) {
    if (!Completed()) return;
    PlayerProfile::SetCoins(SaturatingAdd(PlayerProfile::Coins(), coins));
    // The daily counter is not reset, so it is measured against the doubled target next: with a
    // counter of 20, a target of 10 can be claimed, then 20 at once, but not 40.
    CountNeeded = SaturatingAdd(CountNeeded, CountNeeded);
    Reward = SaturatingAdd(Reward, Reward);
    SaveToProfile();
}

void Quest::ReleaseReward() {
    Claim(Reward);
}

void Quest::ReleaseDoubleReward() {
    // The sum is taken before Claim doubles the field: a quest at 10 and 25 pays 50 and is left at
    // 20 and 50, just as after a single claim.
    Claim(SaturatingAdd(Reward, Reward));
}

float Quest::ProgressOf(int counter) const {
    // Cast before dividing, since integer division would turn 3 of 10 into 0.
    return static_cast<float>(counter) / static_cast<float>(CountNeeded);
}

float LevelPassedQuest::Progress() const {
    return ProgressOf(PlayerProfile::LevelsPassedToday());
}
std::string LevelPassedQuest::Description() const {
    return "Complete " + std::to_string(CountNeeded) + " levels";
}
bool LevelPassedQuest::Completed() const {
    return CompletedBy(PlayerProfile::LevelsPassedToday());
}
void LevelPassedQuest::SaveToProfile() const {
    PlayerProfile::SaveLevelPassedQuestProgress(*this);
}

float CoinsCollectedQuest::Progress() const {
    return ProgressOf(PlayerProfile::CoinsCollectedToday());
}
std::string CoinsCollectedQuest::Description() const {
    return "Collect " + std::to_string(CountNeeded) + " coins";
}
bool CoinsCollectedQuest::Completed() const {
    return CompletedBy(PlayerProfile::CoinsCollectedToday());
}
void CoinsCollectedQuest::SaveToProfile() const {
    PlayerProfile::SaveCoinsCollectedQuestProgress(*this);
}

float FlipsQuest::Progress() const {
    return ProgressOf(PlayerProfile::FlipsToday());
}
std::string FlipsQuest::Description() const {
    return "Make " + std::to_string(CountNeeded) + " flips";
}
bool FlipsQuest::Completed() const {
    return CompletedBy(PlayerProfile::FlipsToday());
}
void FlipsQuest::SaveToProfile() const {
    PlayerProfile::SaveFlipsQuestProgress(*this);
}

}  // namespace tw
