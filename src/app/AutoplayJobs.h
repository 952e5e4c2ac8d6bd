#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/AutoplayReport.h"

namespace tw {

// `--autoplay --jobs N`: the bot's attempts shared out between N copies of the game, each a
// process of its own with its own seed and scratch data folder, merged into one summary.

// Worker 0 plays the run's own seed, so its attempts are the ones a run in one process
// starts with; worker k plays SplitMix64's output for seed + k.
uint64_t WorkerSeed(uint64_t seed, int worker);

// `total` shared out between `parts` as evenly as whole numbers allow, the first ones larger.
std::vector<int> ShareOut(int total, int parts);

// The command line a worker gets: the parent's own, less the options the parent decides per
// worker (jobs, seed, data folder, levels, attempts, report), so every other option, the bot's
// included, reaches the worker as given.
std::vector<std::string> WorkerArguments(const std::vector<std::string>& parentArgs);

struct WorkerJob {
    int worker = 0;
    uint64_t seed = 0;
    std::vector<std::string> argv;  // argv[0] included
    std::filesystem::path report;   // the JSON the worker writes
    std::filesystem::path log;      // its standard error
};

// Starts every job's `executable`, copies their output lines to `out` as they come and waits
// for all. SIGINT or SIGTERM to this process is passed on. A job that exits non-zero, dies of
// a signal or leaves no readable report stops the others and fails the run with a line on
// `err` naming it, and so does an `out` that can no longer be written; otherwise the reports
// merged, with the wall time of the whole.
std::optional<AutoplayResult> RunWorkers(const std::string& executable,
                                         const std::vector<WorkerJob>& jobs, std::ostream& out,
                                         std::ostream& err);

// The cores this process may run on (its CPU affinity, as `taskset` or a container limits
// it), at least 1; all the machine's cores where the affinity cannot be read.
int UsableCores();

// In a worker: end with the parent, so a parent killed outright leaves no bots playing on.
void EndWithParent();

struct JobsOptions {
    int jobs = 1;
    uint64_t seed = 0;
    int levels = 0, attempts = 0;  // 0: no limit
    std::string report;            // empty: none
};

// The whole of a run with more than one job: scratch folders, workers, the merged summary
// and report. Returns the process's exit code.
int RunAutoplayJobs(const JobsOptions& options, const std::vector<std::string>& parentArgs,
                    std::ostream& out, std::ostream& err);

}  // namespace tw
