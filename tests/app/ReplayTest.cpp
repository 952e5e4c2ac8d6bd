/*
 * Builds recordings in memory, as JSON and as files, and checks what is kept, what is refused and
 * with which reason. Frames go in through Append, which folds equal neighbours into runs, and come
 * back through ToJson and FromJson. The refusal tests start from one small valid document and
 * change a single part of it, so the reason can be tied to that part. The last test goes through
 * Load, where the kind of file matters before its content does.
 */
#include "app/Replay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tw {
namespace {

using nlohmann::json;

// The smallest document these tests rely on being accepted. It has no run length for its frame,
// and tests overwrite or add fields in their own copy.
json Minimal() {
    return json::parse(R"({"tumblewickReplay": 1, "seed": 7, "clock": "12/23/2026 10:00:00",
                           "frames": [{"dt": 0.016}]})");
}

TEST(Recording, HeldTouchesShareOneRunAndSurviveTheFile) {
    Recording rec;
    // The largest 64-bit seed would be rounded if it passed through a double on its way to the
    // file and back.
    rec.seed = UINT64_MAX;
    rec.clock = "12/23/2026 10:00:00";
    rec.prefs = {{"Coins", 12}, {"result_gdpr", std::string("1")}};
    FrameInput idle;
    idle.dt = 1.0f / 60;
    FrameInput held = idle;
    held.touches = {{0, {640, 360}, TouchPhase::Stationary}};
    FrameInput press = idle;
    press.pointers = {{-1, {100.5f, 200.25f}, true}};
    for (const FrameInput& f : {idle, idle, press, held, held, held}) rec.Append(f);
    // Six frames become three runs: two idle, one press, three held. FrameCount still counts the
    // frames, 2 + 1 + 3 = 6.
    ASSERT_EQ(rec.frames.size(), 3u);
    EXPECT_EQ(rec.FrameCount(), 6);

    std::string why;
    // Going through dumped text, not the JSON object itself, also tests how numbers are printed
    // and parsed.
    auto back = Recording::FromJson(json::parse(rec.ToJson().dump()), &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->seed, UINT64_MAX);
    EXPECT_EQ(back->prefs, rec.prefs);
    ASSERT_EQ(back->frames.size(), 3u);
    EXPECT_EQ(back->frames[2].count, 3);
    EXPECT_EQ(back->frames[1].input.pointers, press.pointers);
    EXPECT_EQ(back->frames[2].input.touches[0].position.x, 640);
    // Compared exactly, since a frame time that changed even slightly would no longer replay the
    // same step.
    EXPECT_EQ(back->frames[0].input.dt, 1.0f / 60);
}

// A damaged or hand-made file is refused with a reason, never played without end.
TEST(Recording, RefusesWhatNoPlayThroughCouldHave) {
    struct Case {
        const char* path;
        json value;
        const char* why;
    };
    const Case cases[] = {
        {"/tumblewickReplay", 2, "not a Tumblewick recording"},
        {"/seed", -1, "seed"},
        {"/seed", "7", "seed"},
        {"/clock", "13/40/2026 10:00:00", "clock"},
        {"/utcOffsetSeconds", 1e9, "UTC offset"},
        {"/complexity", 101, "complexity"},
        {"/frames", json::array(), "no frames"},
        {"/frames/0/dt", 1e300, "frame time"},
        {"/frames/0/dt", -0.5, "frame time"},
        {"/frames/0/n", 0, "frame count"},
        {"/frames/0/n", 60'000'000, "frame count"},
        {"/frames/0/touches", json::parse("[[0, 1, 2, 7]]"), "touch phase"},
        {"/frames/0/touches", json::parse("[[0, 1e30, 2, 0]]"), "touch"},
        {"/frames/0/pointers", json::parse("[[0, 1, 2, 1]]"), "press"},
        {"/prefs", json::parse("[[\"Coins\", 3000000000]]"), "saved number"},
        {"/prefs", json::parse("[[\"Coins\", 1.5]]"), "saved value"},
    };
    for (const Case& c : cases) {
        json j = Minimal();
        // Indexing with a JSON pointer creates a key that is absent, such as the complexity or the
        // run length, and replaces one that is there.
        j[json::json_pointer(c.path)] = c.value;
        std::string why;
        EXPECT_FALSE(Recording::FromJson(j, &why)) << c.path << " = " << c.value.dump();
        EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
    }
    // Many runs, each within the cap, still add up past it.
    json many = Minimal();
    many["frames"] = json::array();
    // Six runs of a fifth of the bound come to about 1.2 times the bound, though each alone is
    // well below it.
    for (int i = 0; i < 6; ++i)
        many["frames"].push_back({{"n", Recording::kMaxWork / 5}, {"dt", 0.016}});
    std::string why;
    EXPECT_FALSE(Recording::FromJson(many, &why));
    EXPECT_NE(why.find("more than"), std::string::npos) << why;
    // The unchanged document must load, which shows that the refusals above come from the changed
    // values.
    EXPECT_TRUE(Recording::FromJson(Minimal(), &why)) << why;
}

// A few bytes can ask for millions of frames, or for thousands of presses in each: the work a
// frame asks for (itself and every press, touch and key it applies) is what is bounded.
TEST(Recording, RefusesMoreWorkThanTheBoundAsksFor) {
    const json press = json::array({0, 10, 10, true});
    const json touch = json::array({0, 10, 10, 1});
    // Builds one run of n frames that repeats the same event in the named list. With no events the
    // list is left out, so its name is not used.
    auto frame = [](long n, const char* list, const json& event, size_t events) {
        json f = {{"n", n}, {"dt", 0.016}};
        if (events) f[list] = json::array();
        for (size_t i = 0; i < events; ++i) f[list].push_back(event);
        return f;
    };
    struct Case {
        const char* name;
        json frames;
        bool accepted;
    };
    const long most = Recording::kMaxWork;
    // With the frame itself counted, 1000 frames of 999 presses ask for 1000 * (1 + 999) =
    // 1,000,000, which must pass. One more press in each makes 1,001,000, which must not. Touches
    // and keys are tested at that same refused size, so a kind of event left out of the sum would
    // show up here.
    const std::vector<Case> cases = {
        {"the bound in empty frames", json::array({frame(most, "", nullptr, 0)}), true},
        {"a frame more", json::array({frame(most, "", nullptr, 0), frame(1, "", nullptr, 0)}),
         false},
        {"999 presses in each of 1000 frames", json::array({frame(1000, "pointers", press, 999)}),
         true},
        {"1000 presses in each of 1000 frames", json::array({frame(1000, "pointers", press, 1000)}),
         false},
        {"1000 touches in each of 1000 frames", json::array({frame(1000, "touches", touch, 1000)}),
         false},
        {"1000 keys in each of 1000 frames", json::array({frame(1000, "keys", "Space", 1000)}),
         false},
    };
    for (const Case& c : cases) {
        json j = Minimal();
        j["frames"] = c.frames;
        std::string why;
        EXPECT_EQ(bool(Recording::FromJson(j, &why)), c.accepted) << c.name << ": " << why;
        if (!c.accepted) {
            // The reason must speak of work, so a refusal over something else, such as a malformed
            // event, does not count as a pass.
            EXPECT_NE(why.find("of work"), std::string::npos) << c.name << ": " << why;
        }
    }
}

// A folder or a FIFO where the file belongs is refused at once: no stream error, no wait for
// a writer that never comes.
TEST(Recording, AFolderOrAFifoIsNotARecording) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tw-replay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::ofstream(dir / "good.json") << Minimal().dump();
    struct Case {
        const char* name;
        const char* why;  // null: it loads
    };
    const Case cases[] = {
        {"folder", "it cannot be read (it is a folder)"},
        {"fifo", "it cannot be read (it is not a regular file)"},
        {"missing", "it cannot be read (No such file or directory)"},
        {"good.json", nullptr},
    };
    for (const Case& c : cases) {
        std::string why;
        // Opening a FIFO for plain reading blocks until a writer appears, so a Load that did this
        // would hang the test instead of failing it.
        std::optional<Recording> rec = Recording::Load(dir / c.name, &why);
        EXPECT_EQ(bool(rec), c.why == nullptr) << c.name << ": " << why;
        if (c.why) {
            // The whole reason is compared here, not a part of it, so these cases fix its exact
            // wording.
            EXPECT_EQ(why, c.why) << c.name;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tw
