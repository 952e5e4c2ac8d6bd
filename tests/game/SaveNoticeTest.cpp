/*
 * Checks that the save notice appears with the store's reason while progress cannot be saved and
 * goes away once it can. The test changes the reason in a fake store and runs frames for the
 * notice to pick it up.
 */
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/SaveNotice.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Text.h"
#include "support/ForwardingStore.h"

namespace tw {
namespace {

// A memory store that says why it cannot save, as the test tells it.
class TroubledStore final : public test::ForwardingStore {
public:
    std::string problem;
    std::string SaveProblem() const override { return problem; }
};

TEST(SaveNoticeTest, ShowsWhyProgressCannotBeSavedWhileItCannot) {
    RegisterRenderTypes();
    RegisterGameTypes();
    TroubledStore store;
    PrefStore::Install(&store);
    Engine engine;
    GameObject* root = engine.CreateGameObject("Save Notice");
    root->AddComponent<RectTransform>();
    GameObject* pill = engine.CreateGameObject("Pill", root);
    pill->AddComponent<RectTransform>();
    Text* label = pill->AddComponent<Text>();
    // Starts hidden, so the first check shows that the notice stays off without a problem.
    pill->SetActive(false);
    auto* notice = root->AddComponent<SaveNotice>();
    notice->panel = pill;
    notice->label = label;

    engine.Frame(0.1f);
    EXPECT_FALSE(pill->activeSelf());
    store.problem = "the disk is full";
    // Six frames make 0.6 s, which leaves room for a notice that does not look at the store every
    // frame.
    engine.RunFrames(6, 0.1f);
    EXPECT_TRUE(pill->activeSelf());
    EXPECT_EQ(label->text, "Progress can't be saved: the disk is full");
    store.problem.clear();
    engine.RunFrames(6, 0.1f);
    EXPECT_FALSE(pill->activeSelf());
    // The store is a local, so it is uninstalled before it goes out of scope.
    PrefStore::Install(nullptr);
}

}  // namespace
}  // namespace tw
