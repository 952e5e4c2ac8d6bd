/*
 * Checks the route from the loading scene: to the consent screen while "result_gdpr" is absent,
 * zero or not a number, otherwise to the main scene. Each start-up uses a fresh engine over the
 * installed preference store, so what one launch stored decides where the next one goes. Further
 * tests cover a store that becomes readable late, both answers on the shipped consent screen, and
 * which policy addresses the settings accept. The store, the shell and the player settings are
 * global, so tests that replace them put them back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "game/loading.h"
#include "meta/PrivacyPolicy.h"
#include "platform/device/SystemShell.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Button.h"
#include "platform/render/RenderTypes.h"
#include "services/PlayerSettings.h"
#include "support/ForwardingStore.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

class LoadingTest : public ::testing::Test {
protected:
    // Types are registered before a scene is loaded, because scenes create their components by
    // type name. The store is installed as a plain pointer; the fixture keeps ownership.
    void SetUp() override {
        RegisterGameTypes();
        RegisterRenderTypes();
        PrefStore::Install(store.get());
    }
    // Runs before the fixture's members are destroyed, so the global pointer does not outlive the
    // store.
    void TearDown() override { PrefStore::Install(nullptr); }

    // Plays one launch and returns the scene it ends in. The load is checked with EXPECT because
    // GoogleTest's ASSERT macros need a function returning void.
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
        // Clearing the key first keeps one case's value from reaching the next, and is all the
        // absent case needs.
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
    // Until the file is read the caller's default comes back, just as for a missing key; Loaded()
    // is what tells the two apart.
    int GetInt(std::string_view key, int defaultValue) const override {
        return read_ ? ForwardingStore::GetInt(key, defaultValue) : defaultValue;
    }
    bool RetryRead() override {
        // Tries count from 1, so a readsAt_ of 0 never matches. With 5, four calls fail and the
        // fifth succeeds; after that the short circuit stops the counting.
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
    // One retry is made per frame, so the frame count equals the try that succeeds. When none
    // does, loading gives up after kReadTries and asks for consent.
    for (Case c : {Case{1, 1, "Main"}, Case{5, 5, "Main"}, Case{0, loading::kReadTries, "GDPR"}}) {
        SCOPED_TRACE(c.readsAt);
        LateReadStore late(*store, c.readsAt);
        PrefStore::Install(&late);
        Engine engine(std::make_shared<Assets>(TW_TEST_FIXTURES "/routing"));
        ASSERT_TRUE(engine.LoadSceneNow("Loading"));
        int frames = 0;
        // The cap ends the loop if the scene never changes; kReadTries has to stay within 20 for
        // the last case to hold.
        while (engine.sceneName() == "Loading" && frames < 20) {
            engine.Frame(0.02f);
            ++frames;
        }
        EXPECT_EQ(engine.sceneName(), c.scene);
        EXPECT_EQ(frames, c.frames);
        // Must come before the end of the loop body, where the late store is destroyed.
        PrefStore::Install(store.get());
    }
}

TEST_F(LoadingTest, AcceptingStoresTheAnswerAndOpensTheMainScene) {
    Engine engine(std::make_shared<Assets>(TW_TEST_FIXTURES "/routing"));
    ASSERT_TRUE(engine.LoadSceneNow("GDPR"));
    engine.Frame(0.02f);
    auto* accept = engine.Find("Consent/Accept")->GetComponent<Button>();
    ASSERT_TRUE(accept->Click());
    // The answer is stored during the click itself, while the scene changes in the next frame.
    EXPECT_EQ(store->GetInt("result_gdpr"), 1);
    engine.Frame(0.02f);
    EXPECT_EQ(engine.sceneName(), "Main");
    EXPECT_NE(engine.Find("Marker"), nullptr);
}

// The shipped consent screen: either answer is stored the same way and plays on, declining
// with the ads told no; the link opens the privacy policy from the settings.
TEST_F(LoadingTest, TheShippedScreenAcceptsOrDeclinesAndLinksThePolicy) {
    RecordingSystemShell shell;
    SystemShell::Install(&shell);
    for (const char* answer : {"Accept", "Decline"}) {
        SCOPED_TRACE(answer);
        // Assigning destroys the store that is still installed, so the new one must be installed
        // before anything reads a preference.
        store = PrefStore::InMemory();
        PrefStore::Install(store.get());
        // Settings read earlier are kept in memory; without this the first answer's ads consent
        // could carry over to the second.
        PlayerSettings::ResetForNewLaunch();
        Engine engine(std::make_shared<Assets>(TW_ASSETS_DIR));
        ASSERT_TRUE(engine.LoadSceneNow("GDPR"));
        engine.Frame(0.02f);
        ASSERT_TRUE(engine.Find("Consent/Panel/Policy")->GetComponent<Button>()->Click());
        EXPECT_EQ(engine.sceneName(), "GDPR");
        EXPECT_FALSE(store->HasKey("result_gdpr"));  // reading the policy is not an answer
        std::string path = std::string("Consent/Panel/") + answer;
        ASSERT_TRUE(engine.Find(path)->GetComponent<Button>()->Click());
        // The key records that the question was answered, not how; the ads consent below holds the
        // difference.
        EXPECT_EQ(store->GetInt("result_gdpr"), 1);
        // The default of -1 tells a missing value from a stored refusal, 0. Wrapping in
        // std::string compares the text, not the pointers.
        EXPECT_EQ(store->GetInt("AdsConsent", -1), answer == std::string("Accept") ? 1 : 0);
        EXPECT_EQ(PlayerSettings::AdsConsent(), answer == std::string("Accept"));
        engine.LoadScene("Loading");  // what the scene change would route to next
        EXPECT_EQ(SceneAfterStartUp(), "Main");
    }
    // One address per pass of the loop: pressing an answer opens no page.
    EXPECT_EQ(shell.urls,
              (std::vector<std::string>(2, "https://quillfern.com/tumblewick/privacy")));
    SystemShell::Install(nullptr);
    PlayerSettings::ResetForNewLaunch();
}

// The policy's address comes from settings and is only ever a plain web address.
TEST_F(LoadingTest, ThePolicyAddressIsAPlainWebAddress) {
    // A script scheme, a space, a user part before the host and a quote are each refused with one
    // error. The last case has two, for the number and for the extra key. The literals need the j
    // delimiter because one text contains a parenthesis followed by a quote, which would end a
    // plain raw string.
    const struct {
        const char* json;
        const char* url;
        size_t errors;
    } cases[] = {
        {R"j({"policyUrl": "https://example.org/legal/privacy_v2.html"})j",
         "https://example.org/legal/privacy_v2.html", 0},
        {R"j({"policyUrl": "http://localhost:8080"})j", "http://localhost:8080", 0},
        {R"j({"policyUrl": "javascript:alert(1)"})j", "https://quillfern.com/tumblewick/privacy",
         1},
        {R"j({"policyUrl": "https://a.org/x y"})j", "https://quillfern.com/tumblewick/privacy", 1},
        {R"j({"policyUrl": "https://user@evil.example/"})j",
         "https://quillfern.com/tumblewick/privacy", 1},
        {R"j({"policyUrl": "https://a.org/?q=\"x\""})j", "https://quillfern.com/tumblewick/privacy",
         1},
        {R"j({"policyUrl": 5, "other": 1})j", "https://quillfern.com/tumblewick/privacy", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Fresh settings start with the default address, and a refused value leaves it standing.
        PrivacySettings settings;
        test::LogCapture log;
        settings.Apply(nlohmann::json::parse(c.json), "Privacy.json");
        EXPECT_EQ(settings.policyUrl, c.url);
        EXPECT_EQ(log.Errors().size(), c.errors);
    }
}

}  // namespace
}  // namespace tw
