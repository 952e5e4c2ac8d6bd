/*
 * Turns the outcome of a bot run into a versioned JSON report and back, and prints the same
 * outcome as text. Attempts and workers are the stored data; pass counts, rates and band figures
 * are worked out from them at each write or print and are not read back. A report goes out through
 * Save and ToJson and comes in through Load and FromJson, so both directions must agree on the
 * field names. A report that does not fit gives nullopt and a reason.
 */
#include "app/AutoplayReport.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "app/OutsideFile.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormat = "tumblewick-autoplay-report";
// FromJson accepts exactly this number, so raising it makes reports with the earlier number
// unreadable.
constexpr int kVersion = 1;

}  // namespace

// Upper limits are exclusive: 29 gives band 0, 30 gives 1 and 90 gives 3. The input is not
// checked, but a negative value lands in band 0 and one above 100 in band 3, so the result always
// fits ComplexityBandName.
int ComplexityBand(int complexity) {
    return complexity < 30 ? 0 : complexity < 60 ? 1 : complexity < 90 ? 2 : 3;
}

// `band` indexes the array directly, so it must be 0 to 3, as ComplexityBand returns. The names
// must stay in step with the limits there.
const char* ComplexityBandName(int band) {
    static const char* names[] = {"0-29", "30-59", "60-89", "90-100"};
    return names[band];
}

int AutoplayResult::Passed() const {
    int n = 0;
    for (const AttemptRecord& a : attempts) n += a.passed;
    return n;
}

int AutoplayResult::RewardsCollected() const {
    int n = 0;
    for (const Worker& w : workers) n += w.rewardsCollected;
    return n;
}

double AutoplayResult::SimulatedSeconds() const {
    double s = 0;
    for (const Worker& w : workers) s += w.simulatedSeconds;
    return s;
}

// Only the two lists grow: seed, jobs, wall time and physics step time keep this result's values,
// so a caller merging runs must set them itself. Totals need no care, being summed from the lists.
// `other` must be a different object, since a vector cannot insert a range of itself.
void AutoplayResult::Append(const AutoplayResult& other) {
    workers.insert(workers.end(), other.workers.begin(), other.workers.end());
    attempts.insert(attempts.end(), other.attempts.begin(), other.attempts.end());
}

nlohmann::ordered_json AutoplayResult::ToJson() const {
    nlohmann::ordered_json j;
    j["format"] = kFormat;
    j["version"] = kVersion;
    j["seed"] = seed;
    j["jobs"] = jobs;
    j["workers"] = nlohmann::ordered_json::array();
    for (const Worker& w : workers)
        j["workers"].push_back({{"worker", w.worker},
                                {"seed", w.seed},
                                {"attempts", w.attempts},
                                {"rewardsCollected", w.rewardsCollected},
                                {"simulatedSeconds", w.simulatedSeconds}});
    j["attempts"] = nlohmann::ordered_json::array();
    int flips = 0;
    // Band index to (passed, attempts). The map keeps bands in ascending order, and a band without
    // attempts gets no entry, so it is absent from the report.
    std::map<int, std::pair<int, int>> bands;
    for (const AttemptRecord& a : attempts) {
        j["attempts"].push_back({{"worker", a.worker},
                                 {"seed", a.seed},
                                 {"level", a.level},
                                 {"complexity", a.complexity},
                                 {"tries", a.tries},
                                 {"passed", a.passed},
                                 {"coins", a.coins},
                                 {"flips", a.flips},
                                 {"seconds", a.seconds}});
        flips += a.flips;
        auto& band = bands[ComplexityBand(a.complexity)];
        band.first += a.passed;
        ++band.second;
    }
    const int passed = Passed(), count = static_cast<int>(attempts.size());
    nlohmann::ordered_json summary;
    summary["attempts"] = count;
    summary["passed"] = passed;
    // The cast avoids integer division, and a run without attempts gives 0 instead of a NaN, which
    // JSON cannot express.
    summary["passRate"] = count ? double(passed) / count : 0.0;
    summary["rewardsCollected"] = RewardsCollected();
    summary["flips"] = flips;
    // Flips of failed attempts count too: three attempts with 4, 5 and 3 flips, two of them
    // passed, give 12 / 2 = 6 here and 12 / 3 = 4 per attempt.
    summary["flipsPerPassedLevel"] = passed ? double(flips) / passed : 0.0;
    summary["flipsPerAttempt"] = count ? double(flips) / count : 0.0;
    summary["bands"] = nlohmann::ordered_json::array();
    for (auto& [band, counts] : bands)
        summary["bands"].push_back({{"complexity", ComplexityBandName(band)},
                                    {"passed", counts.first},
                                    {"attempts", counts.second}});
    summary["simulatedSeconds"] = SimulatedSeconds();
    summary["wallSeconds"] = wallSeconds;
    // With a wall time of 0, the default, both speeds are reported as 0.
    summary["simulatedPerWallSecond"] = wallSeconds > 0 ? SimulatedSeconds() / wallSeconds : 0.0;
    summary["attemptsPerWallSecond"] = wallSeconds > 0 ? count / wallSeconds : 0.0;
    j["summary"] = summary;
    return j;
}

std::optional<AutoplayResult> AutoplayResult::FromJson(const nlohmann::json& j, std::string* why) {
    auto fail = [&](const std::string& text) -> std::optional<AutoplayResult> {
        if (why) *why = text;
        return std::nullopt;
    };
    // The contains test must come first: operator[] on a const object requires the key to exist.
    if (!j.is_object() || !j.contains("format") || j["format"] != kFormat)
        return fail("it is not a bot report");
    if (!j.contains("version") || j["version"] != kVersion)
        return fail("its version is not " + std::to_string(kVersion));
    // at() and get() throw on a missing key or a wrong type, and the catch turns that into a
    // reason. The result is built in a local, so a half-read one never reaches the caller.
    try {
        AutoplayResult r;
        r.seed = j.at("seed").get<uint64_t>();
        r.jobs = j.at("jobs").get<int>();
        // Filled by position: these values must follow the field order of Worker.
        for (const auto& w : j.at("workers"))
            r.workers.push_back({w.at("worker").get<int>(), w.at("seed").get<uint64_t>(),
                                 w.at("attempts").get<int>(), w.at("rewardsCollected").get<int>(),
                                 w.at("simulatedSeconds").get<double>()});
        for (const auto& a : j.at("attempts")) {
            AttemptRecord rec;
            rec.worker = a.at("worker").get<int>();
            rec.seed = a.at("seed").get<uint64_t>();
            rec.level = a.at("level").get<int>();
            rec.complexity = a.at("complexity").get<int>();
            rec.tries = a.at("tries").get<int>();
            rec.passed = a.at("passed").get<bool>();
            rec.coins = a.at("coins").get<int>();
            rec.flips = a.at("flips").get<int>();
            rec.seconds = a.at("seconds").get<double>();
            r.attempts.push_back(rec);
        }
        // The one summary figure read back, because it cannot be derived from the attempts and
        // workers.
        r.wallSeconds = j.at("summary").at("wallSeconds").get<double>();
        return r;
    } catch (const nlohmann::json::exception& e) {
        return fail(std::string("a field is missing or of the wrong kind (") + e.what() + ")");
    }
}

FileResult AutoplayResult::Save(const fs::path& path) const {
    return WriteOutputFile(path, ToJson().dump(1) + "\n");
}

std::optional<AutoplayResult> AutoplayResult::Load(const fs::path& path, std::string* why) {
    std::ifstream in(path);
    if (!in) {
        if (why) *why = "it cannot be read";
        return std::nullopt;
    }
    // With exceptions off, bad input, an empty file included, yields a discarded value to test
    // for.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        if (why) *why = "it is not JSON";
        return std::nullopt;
    }
    return FromJson(j, why);
}

void PrintAutoplaySummary(const AutoplayResult& result, std::ostream& out) {
    const int passed = result.Passed(), attempts = static_cast<int>(result.attempts.size());
    int flips = 0;
    std::map<int, std::pair<int, int>> bands;  // band -> (passed, attempts)
    for (const AttemptRecord& a : result.attempts) {
        flips += a.flips;
        auto& band = bands[ComplexityBand(a.complexity)];
        band.first += a.passed;
        ++band.second;
    }
    out << "levels passed: " << passed << ", attempts: " << attempts
        << ", rewards collected: " << result.RewardsCollected() << std::endl;
    // Band percentages are cut off, not rounded: 2 of 3 gives 200 / 3 = 66%, while the last line
    // rounds the same ratio to 67%.
    for (auto& [band, counts] : bands) {
        auto [p, a] = counts;
        out << "complexity " << ComplexityBandName(band) << ": passed " << p << " of " << a << " ("
            << (a ? 100 * p / a : 0) << "%)" << std::endl;
    }
    char line[120];
    // snprintf cuts a text that is too long at the buffer's end, so a huge figure cannot overrun
    // it.
    std::snprintf(line, sizeof line, "flips: %.2f per passed level, %.2f per attempt",
                  passed ? double(flips) / passed : 0.0, attempts ? double(flips) / attempts : 0.0);
    out << line << std::endl;
    long rate = attempts ? std::lround(100.0 * passed / attempts) : 0;
    double wall = result.wallSeconds;
    // A loaded report has no step time, so this line is left out for it. For 2 s of stepping in 8
    // s of wall time it shows 25% and 4.00 times.
    if (result.physicsStepSeconds > 0 && wall > 0) {
        std::snprintf(line, sizeof line,
                      "physics: %.0f%% of wall time in Box2D's step (the run takes %.2f times "
                      "the step)",
                      100 * result.physicsStepSeconds / wall, wall / result.physicsStepSeconds);
        out << line << std::endl;
    }
    long speed = wall > 0 ? std::lround(result.SimulatedSeconds() / wall) : 0;
    out << "summary: passed " << passed << " of " << attempts << " attempts (" << rate << "%), "
        << speed << " simulated s per wall s" << std::endl;
}

}  // namespace tw
