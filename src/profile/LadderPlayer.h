#pragma once

#include <string>

#include "platform/engine/DateTime.h"

namespace tw {

// One entry of the rating-event ladder: a rival whose rating grows with the time of day,
// or the player ("You"), whose rating is the levels passed since the event began.
class LadderPlayer {
public:
    static constexpr const char* kPlayerName = "You";

    // A rival; with randomActivity its window opens between 07:00 and 11:59 today and
    // closes between 20:01 and 24:00, otherwise it is the whole of today.
    LadderPlayer(std::string name, int targetRating, bool randomActivity);
    // A rival as stored.
    LadderPlayer(std::string name, int targetRating, DateTime startActivity, DateTime endActivity);
    // The player's entry.
    LadderPlayer(std::string name, bool isPlayer);

    std::string Name;
    int TargetRating = 0;
    DateTime StartActitity;
    DateTime EndActitity;
    bool IsPlayer = false;

    // Evaluated afresh on every read, from the local clock.
    int Rating() const;
};

}  // namespace tw
