// libFuzzer target: an asset file read as a template (and, when it has an "objects" list, as a
// scene) with every component type of the game registered, built the way --check-assets
// builds it (instantiated or loaded headless, shapes made), then destroyed. The input sits in
// a scratch assets folder whose other entries are the shipped ones, so it may instantiate
// real templates, refer to settings, or to itself as "fuzz/input".
// Besides the sanitizers it checks that a file that does not load says why, and that
// unloading leaves nothing behind. TW_FUZZ_LOG=1 shows the game's log lines.
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/EngineSettings.h"
#include "game/GameTypes.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderTypes.h"
#include "profile/PlayerProfile.h"

namespace {

namespace fs = std::filesystem;
using namespace tw;

constexpr const char* kInputName = "fuzz/input";

fs::path& ScratchRoot() {
    static fs::path root;
    return root;
}

std::atomic<int>& Errors() {
    static std::atomic<int> errors{0};
    return errors;
}

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

void RemoveScratch() {
    std::error_code ec;
    fs::remove_all(ScratchRoot(), ec);
}

void CheckEmptied(Engine& engine) {
    engine.UnloadScene();
    Require(engine.objectCount() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::getenv("TW_FUZZ_LOG")) Debug::SetStderrEnabled(false);
    Debug::AddSink([](LogLevel level, const std::string&) {
        if (level == LogLevel::Error) ++Errors();
    });
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterGameTypes();

    // The shipped folders by link, and one of our own for the input.
    std::string pattern = (fs::temp_directory_path() / "tw-template-fuzz-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr);
    ScratchRoot() = pattern;
    std::atexit(RemoveScratch);
    fs::path shipped = fs::absolute(TW_ASSETS_DIR);
    for (const auto& entry : fs::directory_iterator(shipped))
        fs::create_directory_symlink(entry.path(), ScratchRoot() / entry.path().filename());
    fs::create_directory(ScratchRoot() / "fuzz");

    Assets settings(ScratchRoot());
    EngineSettings::Load(settings);
    static FakeClock clock(Clock::UtcTime{std::chrono::hours(24 * 20000)},
                           std::chrono::minutes(60));
    Clock::Install(&clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(ScratchRoot() / (std::string(kInputName) + ".json"),
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Every input starts from a fresh launch: no cached assets, an empty store, one seed.
    auto assets = std::make_shared<Assets>(ScratchRoot());
    auto store = PrefStore::InMemory();
    PrefStore::Install(store.get());
    PlayerProfile::ResetForNewLaunch();
    Random::Global().Seed(1);
    Errors() = 0;

    if (TemplateRef t = assets->LoadTemplate(kInputName)) {
        Engine check(assets);
        check.Instantiate(*t);
        PhysicsWorld::Of(check).Sync();
        CheckEmptied(check);
    } else {
        Require(Errors() > 0);
    }

    if (auto json = assets->ReadJson(kInputName); json && json->contains("objects")) {
        Engine check(assets);
        check.BuildScene(*json, assets->PathOf(kInputName).string());
        PhysicsWorld::Of(check).Sync();
        CheckEmptied(check);
    }

    PlayerProfile::ResetForNewLaunch();
    PrefStore::Install(nullptr);
    return 0;
}
