/*
 * Collects the running game's state into one JSON object and writes it to a file. The character
 * and the quests are reached through the Game instance and its GameManager, while the coins, day
 * counters, rank and level come from PlayerProfile and the ladder from RankingManager. A missing
 * game, character or quest manager shortens the result instead of stopping it. The keys keep the
 * order in which they are assigned, so two dumps can be compared line by line.
 */
#include "app/StateDump.h"

#include <fstream>

#include "character/BreakableCharacter.h"
#include "character/BreakablePart.h"
#include "character/FlipCounter.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "meta/DailyQuestsManager.h"
#include "meta/RankingManager.h"
#include "platform/engine/Debug.h"
#include "profile/LadderPlayer.h"
#include "profile/PlayerProfile.h"
#include "profile/Quest.h"

namespace tw {

nlohmann::ordered_json StateDump() {
    using nlohmann::ordered_json;
    ordered_json state;
    BreakableCharacter* character = nullptr;
    // The pointer stays null without a game or a manager, and the null branch below then handles
    // both as a missing character.
    if (Game* game = Game::Instance(); game && game->GameManager)
        character = game->GameManager->character.get();
    if (character) {
        ordered_json parts = ordered_json::array();
        for (const Ref<BreakablePart>& part : character->Parts) {
            // An empty reference is skipped, so the array can be shorter than Parts and an index
            // in it need not match one there.
            if (!part) continue;
            const Transform& t = part->transform();
            parts.push_back({{"name", part->gameObject().name()},
                             {"position", {t.position().x, t.position().y}},
                             {"angle", t.rotation()},
                             {"broken", part->Broken}});
        }
        // The counters on the character and its children are summed: two of them at 1 and 3 give
        // 4.
        int flips = 0;
        for (FlipCounter* f : character->gameObject().GetComponentsInChildren<FlipCounter>())
            flips += f->flips();
        state["character"] = character->Name;
        state["parts"] = parts;
        state["hitPoints"] = character->hitPoints();
        state["IsDead"] = character->IsDead;
        state["flips"] = flips;
    } else {
        // Only this key is written here: parts, hitPoints, IsDead and flips are absent, not zero.
        state["character"] = nullptr;
    }
    state["coins"] = PlayerProfile::Coins();
    ordered_json quests = ordered_json::array();
    DailyQuestsManager* questManager = nullptr;
    if (Game* game = Game::Instance(); game && game->GameManager)
        questManager = game->GameManager->questManager.get();
    if (questManager)
        for (const auto& q : questManager->Quests) {
            // The kind comes from the quest's runtime type, and whatever is neither of these two
            // is reported as flips. The same two flags pick the day counter, so kind and counter
            // always agree: a levels quest for 10 with 6 passed today shows target 10 and counter
            // 6.
            const bool levels = dynamic_cast<LevelPassedQuest*>(q.get());
            const bool coins = dynamic_cast<CoinsCollectedQuest*>(q.get());
            quests.push_back({{"kind", levels  ? "levels"
                                       : coins ? "coins"
                                               : "flips"},
                              {"target", q->CountNeeded},
                              {"reward", q->Reward},
                              {"counter", levels  ? PlayerProfile::LevelsPassedToday()
                                          : coins ? PlayerProfile::CoinsCollectedToday()
                                                  : PlayerProfile::FlipsToday()},
                              {"progress", q->Progress()}});
        }
    state["quests"] = quests;
    state["questDay"] = PlayerProfile::GetQuestExpirationDay().ToShortDateString();
    // The ladder as its screens show it.
    ordered_json rows = ordered_json::array();
    // Places count from 0, and -1 means no row bears the player's name. Once a place is found, the
    // test on place keeps a later row with the same name from replacing it.
    int place = -1;
    const std::vector<LadderPlayer> ladder = RankingManager::SortedLadder();
    for (size_t i = 0; i < ladder.size(); ++i) {
        rows.push_back({{"place", i}, {"name", ladder[i].Name}, {"rating", ladder[i].Rating()}});
        if (place < 0 && ladder[i].Name == LadderPlayer::kPlayerName) place = static_cast<int>(i);
    }
    state["ladder"] = rows;
    state["ladderPlace"] = place;
    state["rank"] = PlayerProfile::Rank();
    state["level"] = PlayerProfile::CurrentLevel();
    state["levelsPassed"] = PlayerProfile::LevelsPassedCount();
    return state;
}

bool WriteStateDump(const std::string& path) {
    std::ofstream out(path);
    out << StateDump().dump(1) << "\n";
    // A failed open leaves the stream in a failed state, so this one test also covers a path that
    // cannot be opened.
    if (!out) {
        Debug::LogError("Cannot write the state dump " + path + ".");
        return false;
    }
    return true;
}

}  // namespace tw
