/*
 * Writes one bad value at a time into a scratch engine.json, loads it, and checks both places
 * where settings end up: the EngineSettings that Load returns and the process-wide
 * PhysicsSettings::Defaults(). The latter outlives each load, so it is saved up front and put back
 * after each case.
 */
#include "app/EngineSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Assets.h"
#include "platform/physics/PhysicsSettings.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Values that hang Box2D or the frame loop: each is refused with one error line naming the
// file and the field, and the default stays.
TEST(EngineSettingsTest, OutOfRangeValuesAreRefusedAndKeepTheirDefaults) {
    struct Case {
        const char* json;
        const char* field;
    };
    // Each field is tried at both ends of its range. 1e308 and 1e39 are valid as doubles but too
    // large for a float, whose limit is about 3.4e38.
    const Case cases[] = {
        {R"({"physics": {"gravity": [0, 1e308]}})", "physics.gravity"},
        {R"({"physics": {"gravity": [-1001, 0]}})", "physics.gravity"},
        {R"({"physics": {"velocityIterations": 2147483647}})", "physics.velocityIterations"},
        {R"({"physics": {"velocityIterations": 0}})", "physics.velocityIterations"},
        {R"({"physics": {"positionIterations": -3}})", "physics.positionIterations"},
        {R"({"physics": {"positionIterations": 101}})", "physics.positionIterations"},
        {R"({"time": {"fixedDeltaTime": 0}})", "time.fixedDeltaTime"},
        {R"({"time": {"fixedDeltaTime": 0.5}})", "time.fixedDeltaTime"},
        {R"({"time": {"maximumDeltaTime": -1}})", "time.maximumDeltaTime"},
        {R"({"time": {"maximumDeltaTime": 1e39}})", "time.maximumDeltaTime"},
        {R"({"time": {"maxStepsPerFrame": 0}})", "time.maxStepsPerFrame"},
        {R"({"time": {"maxStepsPerFrame": 65}})", "time.maxStepsPerFrame"},
        {R"({"time": {"targetFrameRate": -1}})", "time.targetFrameRate"},
        {R"({"time": {"targetFrameRate": 1001}})", "time.targetFrameRate"},
    };
    const fs::path root = fs::temp_directory_path() / ("tw-engine-" + std::to_string(::getpid()));
    fs::create_directories(root / "settings");
    // A copy, not a reference: it has to stay unchanged if a load alters the shared defaults.
    const PhysicsSettings saved = PhysicsSettings::Defaults();
    for (const Case& c : cases) {
        // Opening the file again empties it, so only this case's field is present.
        std::ofstream(root / "settings" / "engine.json") << c.json;
        // New for each case, so it cannot hold content read from the previous file.
        Assets assets(root);
        test::LogCapture log;
        EngineSettings s = EngineSettings::Load(assets);
        const PhysicsSettings& p = PhysicsSettings::Defaults();
        auto errors = log.Errors();
        // Stops the test here on a mismatch, since errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_NE(errors[0].find("engine.json: " + std::string(c.field) + ":"), std::string::npos)
            << errors[0];
        // Compared with a default-constructed object, not with literals, so changing a default
        // does not break the test.
        EXPECT_EQ(s.fixedDeltaTime, EngineSettings{}.fixedDeltaTime) << c.json;
        EXPECT_EQ(s.maximumDeltaTime, EngineSettings{}.maximumDeltaTime) << c.json;
        EXPECT_EQ(s.maxStepsPerFrame, EngineSettings{}.maxStepsPerFrame) << c.json;
        EXPECT_EQ(s.targetFrameRate, EngineSettings{}.targetFrameRate) << c.json;
        EXPECT_EQ(p.gravity.x, saved.gravity.x) << c.json;
        EXPECT_EQ(p.gravity.y, saved.gravity.y) << c.json;
        EXPECT_EQ(p.velocityIterations, saved.velocityIterations) << c.json;
        EXPECT_EQ(p.positionIterations, saved.positionIterations) << c.json;
        // Keeps a wrongly accepted value from leaking into the next case.
        PhysicsSettings::Defaults() = saved;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace tw
