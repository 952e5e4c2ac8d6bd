#pragma once

#include <string>

namespace tw {

// A daily quest: one of the profile's daily counters measured against CountNeeded. Claiming
// pays Reward coins and doubles both, so the same quest comes back at a higher target.
class Quest {
public:
    Quest() = default;
    Quest(int countNeeded, int reward) : CountNeeded(countNeeded), Reward(reward) {}
    virtual ~Quest() = default;

    int CountNeeded = 10;
    int Reward = 25;

    // The counter over CountNeeded, not clamped: past 1 once the target is passed.
    virtual float Progress() const = 0;
    virtual std::string Description() const = 0;
    virtual bool Completed() const = 0;
    // Writes CountNeeded and Reward under the kind's own keys.
    virtual void SaveToProfile() const = 0;

    // Nothing unless Completed: pays Reward (twice Reward for the double), doubles the
    // target and the reward, and saves the quest.
    void ReleaseReward();
    void ReleaseDoubleReward();

protected:
    float ProgressOf(int counter) const;
    bool CompletedBy(int counter) const { return counter >= CountNeeded; }

private:
    void Claim(int coins);
};

class LevelPassedQuest : public Quest {
public:
    using Quest::Quest;
    float Progress() const override;
    std::string Description() const override;
    bool Completed() const override;
    void SaveToProfile() const override;
};

class CoinsCollectedQuest : public Quest {
public:
    using Quest::Quest;
    float Progress() const override;
    std::string Description() const override;
    bool Completed() const override;
    void SaveToProfile() const override;
};

class FlipsQuest : public Quest {
public:
    using Quest::Quest;
    float Progress() const override;
    std::string Description() const override;
    bool Completed() const override;
    void SaveToProfile() const override;
};

}  // namespace tw
