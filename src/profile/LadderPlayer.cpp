#include "profile/LadderPlayer.h"

#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "profile/PlayerProfile.h"

namespace tw {

LadderPlayer::LadderPlayer(std::string name, int targetRating, bool randomActivity)
    : Name(std::move(name)), TargetRating(targetRating) {
    DateTime today = DateTime::Today();
    DateTime tomorrow = today.AddDays(1);
    if (randomActivity) {
        int g = Random::Global().Range(420, 720);
        int l = Random::Global().Range(0, 240);
        StartActitity = today.AddMinutes(g);
        EndActitity = tomorrow.AddMinutes(-l);
    } else {
        StartActitity = today;
        EndActitity = tomorrow;
    }
}

LadderPlayer::LadderPlayer(std::string name, int targetRating, DateTime startActivity,
                           DateTime endActivity)
    : Name(std::move(name)),
      TargetRating(targetRating),
      StartActitity(startActivity),
      EndActitity(endActivity) {}

LadderPlayer::LadderPlayer(std::string name, bool isPlayer)
    : Name(std::move(name)), IsPlayer(isPlayer) {}

int LadderPlayer::Rating() const {
    if (IsPlayer) return PlayerProfile::LevelsCompletedInLastRankingEvent();
    if (DateTime::Now() <= StartActitity) return 0;
    if (DateTime::Now() > EndActitity) return TargetRating;
    double elapsed = (DateTime::Now() - StartActitity).TotalMinutes();
    double span = (EndActitity - StartActitity).TotalMinutes();
    // The clock is read three times, so a real one may have passed the end since the last
    // test: the share can exceed 1 by a hair, and the plain cast would overflow at the top.
    return TruncateToInt32(elapsed / span * TargetRating);
}

}  // namespace tw
