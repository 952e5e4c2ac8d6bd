#pragma once

#include <string>

namespace tw {

// A daily quest: reach CountNeeded of something to earn Reward coins.
class Quest {
public:
    virtual ~Quest() = default;
    int CountNeeded = 0;
    int Reward = 0;
};

class LevelPassedQuest : public Quest {};
class CoinsCollectedQuest : public Quest {};
class FlipsQuest : public Quest {};

}  // namespace tw
