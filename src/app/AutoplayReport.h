#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Files.h"

namespace tw {

// One attempt at a level by the bot, and where it came from: the worker process (0 for a run
// in one process) and the seed that worker played.
struct AttemptRecord {
    int worker = 0;
    uint64_t seed = 0;
    int level = 0, complexity = 0, tries = 0, coins = 0, flips = 0;
    bool passed = false;
    double seconds = 0;  // game time from the first touch to the pass or the death
};

// What a bot run, or several merged, played. A run's report file is this as JSON; merging
// runs is appending their attempts and workers and adding up their game time.
struct AutoplayResult {
    struct Worker {
        int worker = 0;
        uint64_t seed = 0;
        int attempts = 0, rewardsCollected = 0;
        double simulatedSeconds = 0;
    };
    uint64_t seed = 0;  // the run's own seed; workers' seeds derive from it
    int jobs = 1;
    std::vector<Worker> workers;
    std::vector<AttemptRecord> attempts;
    double wallSeconds = 0;
    // Of the wall time, how much went in Box2D's step, where it was timed (one process);
    // not part of a report.
    double physicsStepSeconds = 0;

    int Passed() const;
    int RewardsCollected() const;
    double SimulatedSeconds() const;
    void Append(const AutoplayResult& other);

    // Attempts, workers and the summary figures, in one versioned object.
    nlohmann::ordered_json ToJson() const;
    static std::optional<AutoplayResult> FromJson(const nlohmann::json& j, std::string* why);
    // Through a temporary file and a rename, so a reader never sees half a report (in place
    // on a device or a pipe).
    FileResult Save(const std::filesystem::path& path) const;
    static std::optional<AutoplayResult> Load(const std::filesystem::path& path, std::string* why);
};

// The bands the summary reports pass rates for.
int ComplexityBand(int complexity);
const char* ComplexityBandName(int band);

// The summary a bot run ends with: totals, per-band pass rates, flips, and the last line,
// `summary: passed P of A attempts (R%), S simulated s per wall s`, which scripts parse;
// before it, where the step was timed, the share of the wall time inside Box2D's step.
void PrintAutoplaySummary(const AutoplayResult& result, std::ostream& out);

}  // namespace tw
