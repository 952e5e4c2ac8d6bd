#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Button.h"
#include "platform/render/RenderTypes.h"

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
