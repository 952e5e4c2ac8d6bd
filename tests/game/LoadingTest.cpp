#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/loading.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Button.h"
#include "platform/render/RenderTypes.h"
#include "support/ForwardingStore.h"

namespace tw {
namespace {

class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        RegisterRenderTypes();
        PrefStore::Install(store.get());
    }
    void TearDown() override { PrefStore::Install(nullptr); }

    std::string SceneAfterStartUp() {
        Engine engine(std::make_shared<Assets>(TW_TEST_FIXTURES "/routing"));
        EXPECT_TRUE(engine.LoadSceneNow("Loading"));
        engine.Frame(0.02f);  // start step, then the scene change at the end of the frame
        return engine.sceneName();
    }

    std::unique_ptr<PrefStore> store = PrefStore::InMemory();
};

TEST_F(LoadingTest, ConsentIsAskedUntilAnswered) {
    struct Case {
        const char* what;
        int stored;  // -1: absent
        const char* scene;
    };
    for (Case c : {Case{"absent", -1, "GDPR"}, Case{"zero", 0, "GDPR"}, Case{"one", 1, "Main"},
                   Case{"other", 7, "Main"}, Case{"negative", -3, "Main"}}) {
        store->DeleteKey("result_gdpr");
        if (c.stored != -1) store->SetInt("result_gdpr", c.stored);
        EXPECT_EQ(SceneAfterStartUp(), c.scene) << c.what;
    }
    // A text under the key is not a number: read as the default, so consent is asked.
    store->SetString("result_gdpr", "1");
    EXPECT_EQ(SceneAfterStartUp(), "GDPR");
}

// A store whose file reads only at its `readsAt`-th retry (never, at 0); till then it answers
// as if empty.
class LateReadStore final : public test::ForwardingStore {
public:
    LateReadStore(PrefStore& file, int readsAt) : ForwardingStore(file), readsAt_(readsAt) {}
    bool Loaded() const override { return read_; }
    int GetInt(std::string_view key, int defaultValue) const override {
        return read_ ? ForwardingStore::GetInt(key, defaultValue) : defaultValue;
    }
    bool RetryRead() override {
        read_ = read_ || ++tries == readsAt_;
        return read_;
    }
    int tries = 0;

private:
    int readsAt_;
    bool read_ = false;
};

TEST_F(LoadingTest, AnAnswerInAFileNotReadableYetIsWaitedForAFewTries) {
    store->SetInt("result_gdpr", 1);
    struct Case {
        int readsAt;
        int frames;  // till the scene changes
        const char* scene;
    };
    for (Case c : {Case{1, 1, "Main"}, Case{5, 5, "Main"}, Case{0, loading::kReadTries, "GDPR"}}) {
        SCOPED_TRACE(c.readsAt);
        LateReadStore late(*store, c.readsAt);
        PrefStore::Install(&late);
        Engine engine(std::make_shared<Assets>(TW_TEST_FIXTURES "/routing"));
        ASSERT_TRUE(engine.LoadSceneNow("Loading"));
        int frames = 0;
        while (engine.sceneName() == "Loading" && frames < 20) {
            engine.Frame(0.02f);
            ++frames;
        }
        EXPECT_EQ(engine.sceneName(), c.scene);
        EXPECT_EQ(frames, c.frames);
        PrefStore::Install(store.get());
    }
}

TEST_F(LoadingTest, AcceptingStoresTheAnswerAndOpensTheMainScene) {
    Engine engine(std::make_shared<Assets>(TW_TEST_FIXTURES "/routing"));
    ASSERT_TRUE(engine.LoadSceneNow("GDPR"));
    engine.Frame(0.02f);
    auto* accept = engine.Find("Consent/Accept")->GetComponent<Button>();
    ASSERT_TRUE(accept->Click());
    EXPECT_EQ(store->GetInt("result_gdpr"), 1);
    engine.Frame(0.02f);
    EXPECT_EQ(engine.sceneName(), "Main");
    EXPECT_NE(engine.Find("Marker"), nullptr);
}

}  // namespace
}  // namespace tw
