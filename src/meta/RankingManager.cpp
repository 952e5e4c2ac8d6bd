#include "meta/RankingManager.h"

#include <algorithm>
#include <utility>

#include "meta/NicknamesGenerator.h"
#include "meta/PlayerUIElement.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"
#include "settings/GameConfiguration.h"
#include "settings/SceneRoot.h"

namespace tw {

namespace {

// Each rival's target is a random share of the last result, in these bands (rival 0 first).
struct Band {
    float low, high;
};
constexpr Band kBands[] = {{0.9f, 1.0f}, {0.7f, 0.9f}, {0.5f, 0.8f}, {0.4f, 0.7f},
                           {0.1f, 0.6f}, {0.1f, 0.5f}, {0.1f, 0.4f}};

constexpr Color kPlayerColour{1.0f, 225.0f / 255.0f, 0.0f, 1.0f};

void SetText(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->text = std::move(text);
}

// Ranks are stored zero-based and shown one-based; a stored rank near the top of the int
// range must not wrap into a negative one.
std::string RankPlus(int offset) {
    return std::to_string(SaturatingAdd(PlayerProfile::Rank(), offset));
}

}  // namespace

void RankingManager::Reflect(TypeBuilder<RankingManager>& b) {
    b.Field("configuration", &RankingManager::configuration)
        .Field("RankText", &RankingManager::RankText)
        .Field("Rank2Text", &RankingManager::Rank2Text)
        .Field("Rank3Text", &RankingManager::Rank3Text)
        .Field("RankingTimerText", &RankingManager::RankingTimerText)
        .Field("PlayersRoster", &RankingManager::PlayersRoster)
        .Field("RatingEventRewardRankText", &RankingManager::RatingEventRewardRankText)
        .Field("rewardRosterRank1Text", &RankingManager::rewardRosterRank1Text)
        .Field("rewardRosterRank2Text", &RankingManager::rewardRosterRank2Text)
        .Field("FinishedEventPlayersRoster", &RankingManager::FinishedEventPlayersRoster);
}

const GameConfiguration& RankingManager::Configuration() const {
    if (const GameConfiguration* config = configuration.get()) return *config;
    return SceneRoot::Configuration();
}

void RankingManager::Start() {
    if (PlayerProfile::RatingEventPlayers().empty()) StartNewRankEvent();
}

void RankingManager::Update() {
    UpdateLiveScreen();
}

void RankingManager::StartNewRankEvent() {
    PlayerProfile::SetLastRankingEventDate(DateTime::Today());
    // Stored and remote values may be anything: the base never goes below 0, so no target
    // is negative, and a huge one saturates instead of overflowing.
    long long base = PlayerProfile::LevelsCompletedInLastRankingEvent();
    long long minimum = Configuration().MinBotTargetRating();
    if (base < minimum) base = minimum;
    base = std::max(base, 0LL);
    PlayerProfile::SetLevelsCompletedInLastRankingEvent(0);
    LadderPlayerNames = NicknamesGenerator::GetSevenRandomNames();

    std::vector<LadderPlayer> players;
    players.reserve(std::size(kBands) + 1);
    for (size_t i = 0; i < std::size(kBands); ++i) {
        // The share is drawn before the rival draws its window: r, g, l per rival.
        float r = Random::Global().Range(kBands[i].low, kBands[i].high);
        float target = r * static_cast<float>(base);
        std::string name = i < LadderPlayerNames.size() ? LadderPlayerNames[i] : std::string();
        players.emplace_back(std::move(name), TruncateToInt32(target), true);
    }
    players.emplace_back(LadderPlayer::kPlayerName, true);
    PlayerProfile::SetRatingEventPlayers(std::move(players));
}

bool RankingManager::LastRankEventExpired() const {
    return PlayerProfile::LastRankingEventDate() < DateTime::Today();
}

void RankingManager::FinishRankEvent() {
    int place = GetPlayerPositioInRankingEvent();
    SetText(rewardRosterRank1Text, "To Rank " + RankPlus(3));
    SetText(rewardRosterRank2Text, "To Rank " + RankPlus(2));
    if (place < 0 || place > 3) {
        StartNewRankEvent();
        return;
    }
    SetText(RatingEventRewardRankText,
            "Rank " + RankPlus(1) + " > " + RankPlus(place == 0 ? 3 : 2));
    UpdateUIPlayersRoster(FinishedEventPlayersRoster, SortedLadder());
    // A prize is waiting while the reward time is older than the won time. After the clock
    // was set back past the last prize, now would not be newer, and this prize would never
    // show; times are stored to the second, hence a whole second.
    DateTime won = DateTime::Now();
    DateTime lastReward = PlayerProfile::LastRankingEventRewardTime();
    if (won <= lastReward) won = lastReward.AddSeconds(1);
    PlayerProfile::SetLastRankingEventWonTime(won);
}

int RankingManager::GetPlayerPositioInRankingEvent() const {
    std::vector<LadderPlayer> sorted = SortedLadder();
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i].Name == LadderPlayer::kPlayerName) return static_cast<int>(i);
    return -1;
}

void RankingManager::ReleaseReward() {
    // Once per won settlement: a second call finds the prize taken. The reward time never
    // stays older than the won time, or after a clock set back since the win the prize would
    // still wait and pay again.
    DateTime won = PlayerProfile::LastRankingEventWonTime();
    if (!(PlayerProfile::LastRankingEventRewardTime() < won)) return;
    int place = GetPlayerPositioInRankingEvent();
    int raise = place == 0 ? 2 : place >= 1 && place <= 3 ? 1 : 0;
    if (raise == 0) return;
    PlayerProfile::SetRank(SaturatingAdd(PlayerProfile::Rank(), raise));
    PlayerProfile::SetCoins(SaturatingAdd(PlayerProfile::Coins(), kRewardCoins));
    PlayerProfile::SetLastRankingEventRewardTime(std::max(DateTime::Now(), won));
}

void RankingManager::UpdateUIPlayersRoster(const std::vector<Ref<PlayerUIElement>>& playersRoster,
                                           const std::vector<LadderPlayer>& sortedList) {
    size_t rows = std::min(playersRoster.size(), sortedList.size());
    for (size_t i = 0; i < rows; ++i) {
        PlayerUIElement* row = playersRoster[i].get();
        if (!row) continue;
        const LadderPlayer& entry = sortedList[i];
        Color colour = entry.Name == LadderPlayer::kPlayerName ? kPlayerColour : Color::White();
        if (Text* name = row->NameText.get()) {
            name->text = std::to_string(i + 1) + ". " + entry.Name;
            name->color = colour;
        }
        if (Text* rating = row->RatingText.get()) {
            rating->text = std::to_string(entry.Rating());
            rating->color = colour;
        }
    }
}

void RankingManager::UpdateLiveScreen() {
    SetText(RankText, "Rank " + RankPlus(1));
    SetText(Rank2Text, "to Rank " + RankPlus(3));
    SetText(Rank3Text, "to Rank " + RankPlus(2));
    // One reading of the clock: two could straddle a minute and show an hour too many.
    DateTime now = DateTime::Now();
    SetText(RankingTimerText, "Rank up in " + std::to_string(23 - now.Hour()) + "h " +
                                  std::to_string(59 - now.Minute()) + "m");
    UpdateUIPlayersRoster(PlayersRoster, SortedLadder());
}

std::vector<LadderPlayer> RankingManager::SortedLadder() {
    // A copy: the player's rating reads the profile, and a read may reload it (once the store
    // has its file), replacing the profile's own list under a loop over it.
    std::vector<LadderPlayer> ladder = PlayerProfile::RatingEventPlayers();
    // Each rating once: a rival's moves with the clock, and a comparison that read it twice
    // could see two values.
    std::vector<std::pair<int, size_t>> order;
    order.reserve(ladder.size());
    for (size_t i = 0; i < ladder.size(); ++i) order.emplace_back(ladder[i].Rating(), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LadderPlayer> sorted;
    sorted.reserve(order.size());
    // Ascending, then the whole sequence reversed: ties come out in reverse list order.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        sorted.push_back(std::move(ladder[it->second]));
    return sorted;
}

}  // namespace tw
