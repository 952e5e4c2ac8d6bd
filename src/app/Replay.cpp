/*
 * Records the input of a run frame by frame, stores it as JSON and plays it back. Recorder gathers
 * presses through the UI's pointer observer, and Capture joins them with the current touches and
 * keys into one open frame, which gets its time when it is closed. Recording keeps equal frames in
 * a row as one run with a count. Save and Load move it through a file, with Reader checking each
 * frame on the way in, and ReplayPlayer walks the runs forward and feeds them to an engine.
 */
#include "app/Replay.h"

#include <cmath>

#include "app/OutsideFile.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/render/UiSystem.h"

namespace tw {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr int kFormat = 1;

// Exact comparison, order included: a touch that moved by the smallest step starts a new run, so
// merging frames loses nothing.
bool SameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].fingerId != b[i].fingerId || a[i].position.x != b[i].position.x ||
            a[i].position.y != b[i].position.y || a[i].phase != b[i].phase)
            return false;
    return true;
}

bool SameFrame(const FrameInput& a, const FrameInput& b) {
    return a.dt == b.dt && a.pointers == b.pointers && a.keys == b.keys &&
           SameTouches(a.touches, b.touches);
}

// Reads what a recording holds, refusing anything a frame could not have had.
struct Reader {
    std::string* why;
    // Turns false at the first failure and stays false for the life of the Reader.
    bool ok = true;

    // Keeps the first reason only, so a later failure cannot hide the cause. It returns false so
    // that a check can report and leave in one statement.
    bool Fail(const std::string& text) {
        if (ok && why) *why = text;
        ok = false;
        return false;
    }
    // Both limits are inclusive, and `out` is written only on success.
    bool Finite(const json& v, double lo, double hi, double* out, const char* what) {
        if (!v.is_number()) return Fail(std::string(what) + " is not a number");
        double x = v.get<double>();
        if (!std::isfinite(x) || x < lo || x > hi)
            return Fail(std::string(what) + " is out of range");
        *out = x;
        return true;
    }
    // The range is checked before the conversion to int64_t, so a huge unsigned number is refused
    // instead of wrapping to a negative one. A value written as 2.0 is refused too, because JSON
    // holds it as a floating-point number.
    bool Whole(const json& v, double lo, double hi, int64_t* out, const char* what) {
        double x = 0;
        if (!Finite(v, lo, hi, &x, what)) return false;
        if (!v.is_number_integer()) return Fail(std::string(what) + " is not a whole number");
        *out = v.get<int64_t>();
        return true;
    }
    bool Point(const json& v, Vec2* out, const char* what) {
        double x = 0, y = 0;
        if (!v.is_array() || v.size() < 2) return Fail(std::string(what) + " has no position");
        // Design pixels; far outside the screen is still a place a touch can report.
        if (!Finite(v[0], -1e6, 1e6, &x, what) || !Finite(v[1], -1e6, 1e6, &y, what)) return false;
        *out = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    }
    // Reads one entry of the list ToJson writes. A missing `n` means 1 and a missing list means no
    // events, matching what ToJson leaves out; `dt` is required, as its null default fails the
    // number check.
    bool Frame(const json& j, FrameRun* run) {
        if (!j.is_object()) return Fail("a frame is not an object");
        int64_t n = 1;
        if (j.contains("n") && !Whole(j["n"], 1, Recording::kMaxWork, &n, "a frame count"))
            return false;
        run->count = static_cast<long>(n);
        double dt = 0;
        if (!Finite(j.value("dt", json()), 0, 10, &dt, "a frame time")) return false;
        run->input.dt = static_cast<float>(dt);
        for (const json& t : j.value("touches", json::array())) {
            Touch touch;
            int64_t id = 0, phase = 0;
            if (!t.is_array() || t.size() != 4) return Fail("a touch is not [id, x, y, phase]");
            // The ranges make the narrowing casts below exact: the id fits an int and the phase is
            // 0, 1 or 2.
            if (!Whole(t[0], INT32_MIN, INT32_MAX, &id, "a touch id") ||
                !Point(json::array({t[1], t[2]}), &touch.position, "a touch") ||
                !Whole(t[3], 0, 2, &phase, "a touch phase"))
                return false;
            touch.fingerId = static_cast<int>(id);
            touch.phase = static_cast<TouchPhase>(phase);
            run->input.touches.push_back(touch);
        }
        for (const json& p : j.value("pointers", json::array())) {
            PointerEvent e;
            int64_t id = 0;
            // The boolean test has to precede get<bool>, which throws on another type.
            if (!p.is_array() || p.size() != 4 || !p[3].is_boolean())
                return Fail("a press is not [id, x, y, down]");
            if (!Whole(p[0], INT32_MIN, INT32_MAX, &id, "a press id") ||
                !Point(json::array({p[1], p[2]}), &e.at, "a press"))
                return false;
            e.id = static_cast<int>(id);
            e.down = p[3].get<bool>();
            run->input.pointers.push_back(e);
        }
        for (const json& k : j.value("keys", json::array())) {
            if (!k.is_string()) return Fail("a key is not a name");
            run->input.keys.push_back(k.get<std::string>());
        }
        return ok;
    }
};

}  // namespace

// Counts frames, not runs: runs of 3 and 1 give 4.
long Recording::FrameCount() const {
    long total = 0;
    for (const FrameRun& run : frames) total += run.count;
    return total;
}

// Run-length encoding against the last run only, which keeps the order: frames A, A, A, B become
// {3, A} and {1, B}. Equality covers presses and keys, so a count of 2 means they happened in both
// frames.
void Recording::Append(FrameInput input) {
    if (!frames.empty() && SameFrame(frames.back().input, input)) {
        ++frames.back().count;
        return;
    }
    frames.push_back({1, std::move(input)});
}

ordered_json Recording::ToJson() const {
    ordered_json j;
    j["tumblewickReplay"] = kFormat;
    j["seed"] = seed;
    j["clock"] = clock;
    j["utcOffsetSeconds"] = utcOffsetSeconds;
    j["scene"] = scene;
    j["complexity"] = complexity;
    ordered_json saved = ordered_json::array();
    // The JSON type carries the value's type: an int stays a number and a text stays a string, and
    // FromJson picks the alternative from that.
    for (const auto& [key, value] : prefs) {
        if (const int* i = std::get_if<int>(&value))
            saved.push_back({key, *i});
        else
            saved.push_back({key, std::get<std::string>(value)});
    }
    j["prefs"] = saved;
    j["remoteState"] = remoteState;
    ordered_json list = ordered_json::array();
    for (const FrameRun& run : frames) {
        ordered_json f;
        // Defaults are left out to keep long recordings small: three idle frames of half a second
        // become {"n": 3, "dt": 0.5}.
        if (run.count != 1) f["n"] = run.count;
        // The float widens to a double, so narrowing it on load gives back the same value and the
        // replay steps by the same time.
        f["dt"] = run.input.dt;
        if (!run.input.pointers.empty()) {
            f["pointers"] = ordered_json::array();
            for (const PointerEvent& e : run.input.pointers)
                f["pointers"].push_back({e.id, e.at.x, e.at.y, e.down});
        }
        if (!run.input.touches.empty()) {
            f["touches"] = ordered_json::array();
            for (const Touch& t : run.input.touches)
                f["touches"].push_back(
                    {t.fingerId, t.position.x, t.position.y, static_cast<int>(t.phase)});
        }
        if (!run.input.keys.empty()) f["keys"] = run.input.keys;
        list.push_back(std::move(f));
    }
    j["frames"] = std::move(list);
    j["endState"] = endState;
    return j;
}

// Seed, clock and at least one frame are required. Other entries have defaults when missing:
// offset 0, complexity -1, scene "Loading", no prefs and a null remote state. An entry that is
// present but wrong refuses the whole recording.
std::optional<Recording> Recording::FromJson(const json& j, std::string* why) {
    Reader r{why};
    // The object test comes first because value() throws on anything else.
    if (!j.is_object() || j.value("tumblewickReplay", json()) != kFormat) {
        r.Fail("it is not a Tumblewick recording of format " + std::to_string(kFormat));
        return std::nullopt;
    }
    Recording rec;
    const json& seed = j.value("seed", json());
    // Whole cannot serve here: its result is an int64_t and the seed uses all 64 bits. A
    // non-negative number held as signed is accepted as well.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<int64_t>() >= 0)) {
        r.Fail("the seed is not a whole number from 0 to 2^64 - 1");
        return std::nullopt;
    }
    rec.seed = seed.get<uint64_t>();
    const json& clock = j.value("clock", json());
    if (!clock.is_string() || !DateTime::Parse(clock.get<std::string>())) {
        r.Fail("the clock is not a date and time like \"12/23/2026 10:00:00\"");
        return std::nullopt;
    }
    rec.clock = clock.get<std::string>();
    int64_t offset = 0, complexity = -1;
    // Real offsets lie within a day either way.
    if (!r.Whole(j.value("utcOffsetSeconds", json(0)), -86400, 86400, &offset, "the UTC offset") ||
        !r.Whole(j.value("complexity", json(-1)), -1, 100, &complexity, "the complexity"))
        return std::nullopt;
    rec.utcOffsetSeconds = offset;
    rec.complexity = static_cast<int>(complexity);
    const json& scene = j.value("scene", json("Loading"));
    if (!scene.is_string()) {
        r.Fail("the scene is not a name");
        return std::nullopt;
    }
    rec.scene = scene.get<std::string>();
    for (const json& p : j.value("prefs", json::array())) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_string() ||
            !(p[1].is_string() || p[1].is_number_integer())) {
            r.Fail("a saved value is not [key, whole number or text]");
            return std::nullopt;
        }
        if (p[1].is_string()) {
            rec.prefs.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
        } else {
            int64_t v = 0;
            // A saved number must fit an int, the type it is stored as.
            if (!r.Whole(p[1], INT32_MIN, INT32_MAX, &v, "a saved number")) return std::nullopt;
            rec.prefs.emplace_back(p[0].get<std::string>(), static_cast<int>(v));
        }
    }
    rec.remoteState = j.value("remoteState", json());
    const json& frames = j.value("frames", json());
    // ReplayPlayer::At reads the current run without checking for an empty list, so a recording
    // without frames must not get through.
    if (!frames.is_array() || frames.empty()) {
        r.Fail("it has no frames");
        return std::nullopt;
    }
    // Bounds the cost of a replay, since a small file can ask for a lot through its counts. A run
    // of 1000 frames with two touches and a key costs 1000 * (1 + 3) = 4000.
    int64_t work = 0;
    for (const json& f : frames) {
        FrameRun run;
        if (!r.Frame(f, &run)) return std::nullopt;
        const auto events = static_cast<int64_t>(run.input.pointers.size() +
                                                 run.input.touches.size() + run.input.keys.size());
        // The count is at most kMaxWork and the events fit in the file: no overflow.
        work += run.count * (1 + events);
        if (work > kMaxWork) {
            r.Fail("it asks for more than " + std::to_string(kMaxWork) +
                   " frames and events of work (a frame and each press, touch and key in it "
                   "count one)");
            return std::nullopt;
        }
        rec.frames.push_back(std::move(run));
    }
    if (j.contains("endState")) rec.endState = j["endState"];
    return rec;
}

// Writes compact JSON on a single line. A failure is logged here, so the caller only needs the
// result.
bool Recording::Save(const std::filesystem::path& path) const {
    FileResult written = WriteOutputFile(path, ToJson().dump() + "\n");
    if (!written) {
        Debug::LogError("Cannot write the recording " + path.string() + " (" + written.error +
                        ").");
        return false;
    }
    return true;
}

std::optional<Recording> Recording::Load(const std::filesystem::path& path, std::string* why) {
    std::string reason;
    // The size limit applies before parsing, so an oversized file is never parsed.
    std::optional<std::string> text = ReadRegularFile(path, kMaxFileBytes, &reason);
    if (!text) {
        if (why) *why = "it cannot be read (" + reason + ")";
        return std::nullopt;
    }
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        if (why) *why = "it is not JSON";
        return std::nullopt;
    }
    return FromJson(j, why);
}

Recorder::Recorder(Engine& engine, Recording start)
    : engine_(engine), recording_(std::move(start)) {
    // The observer holds `this`, so the Recorder must stay at its address while registered.
    UiSystem::Of(engine_).SetPointerObserver([this](int id, Vec2 at, bool down) {
        pending_.push_back({id, at, down});
    });
}

Recorder::~Recorder() {
    // Without this the UI would call into a destroyed Recorder. The engine must therefore outlive
    // it.
    UiSystem::Of(engine_).SetPointerObserver(nullptr);
}

// The frame time is read here and not in Capture, so Capture and Finish must be called while the
// engine still shows the open frame's delta. With no open frame, as at the first Capture, nothing
// is appended.
void Recorder::CloseOpenFrame() {
    if (!open_) return;
    open_->dt = engine_.time().unscaledDeltaTime();
    recording_.Append(std::move(*open_));
    open_.reset();
}

void Recorder::Capture() {
    // Must come before open_ is replaced below, or the previous frame would be lost.
    CloseOpenFrame();
    const Input& input = Input::Of(engine_);
    FrameInput frame;
    frame.pointers = std::move(pending_);
    // A moved-from vector has unspecified contents; clearing it makes sure no press is recorded
    // twice.
    pending_.clear();
    frame.touches = input.touchesSet();
    frame.keys = input.keysPressed();
    open_ = std::move(frame);
}

// Closes the last frame, which no further Capture would do, and returns a copy of the recording.
Recording Recorder::Finish(ordered_json endState) {
    CloseOpenFrame();
    recording_.endState = std::move(endState);
    return recording_;
}

// Moves a cursor forward only, so frames must be asked for in non-decreasing order. With runs of 3
// and 2, frames 0 to 2 use the first run; at frame 3 the test 3 >= 0 + 3 moves on, and runStart_
// becomes 3. Frames past the end keep getting the last run.
const FrameInput& ReplayPlayer::At(long frame) {
    while (run_ + 1 < recording_.frames.size() &&
           frame >= runStart_ + recording_.frames[run_].count) {
        runStart_ += recording_.frames[run_].count;
        ++run_;
    }
    return recording_.frames[run_].input;
}

void ReplayPlayer::Apply(Engine& engine, long frame) {
    const FrameInput& in = At(frame);
    UiSystem& ui = UiSystem::Of(engine);
    // Presses go to the UI in recorded order, so a down and an up within one frame stay in
    // sequence.
    for (const PointerEvent& e : in.pointers) {
        if (e.down)
            ui.PointerDown(e.id, e.at);
        else
            ui.PointerUp(e.id, e.at);
    }
    Input& input = Input::Of(engine);
    // Touches and keys are handed over as whole sets, even when empty.
    input.SetTouches(in.touches);
    input.SetKeysPressed(in.keys);
}

// Shares the cursor with Apply, so for one frame the two may be called in either order, but asking
// for a later frame's time first moves Apply on as well.
float ReplayPlayer::FrameTime(long frame) {
    return At(frame).dt;
}

}  // namespace tw
