#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/SaveNotice.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Text.h"

namespace tw {
namespace {

// A memory store that says why it cannot save, as the test tells it.
class TroubledStore final : public PrefStore {
public:
    std::string problem;
    bool HasKey(std::string_view k) const override { return mem_->HasKey(k); }
    int GetInt(std::string_view k, int d) const override { return mem_->GetInt(k, d); }
    std::string GetString(std::string_view k, std::string_view d) const override {
        return mem_->GetString(k, d);
    }
    void SetInt(std::string_view k, int v) override { mem_->SetInt(k, v); }
    void SetString(std::string_view k, std::string_view v) override { mem_->SetString(k, v); }
    void DeleteKey(std::string_view k) override { mem_->DeleteKey(k); }
    void Flush() override {}
    bool FlushAndWait() override { return true; }
    void Close() override {}
    std::string SaveProblem() const override { return problem; }

private:
    std::unique_ptr<PrefStore> mem_ = PrefStore::InMemory();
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
    pill->SetActive(false);
    auto* notice = root->AddComponent<SaveNotice>();
    notice->panel = pill;
    notice->label = label;

    engine.Frame(0.1f);
    EXPECT_FALSE(pill->activeSelf());
    store.problem = "the disk is full";
    engine.RunFrames(6, 0.1f);
    EXPECT_TRUE(pill->activeSelf());
    EXPECT_EQ(label->text, "Progress can't be saved: the disk is full");
    store.problem.clear();
    engine.RunFrames(6, 0.1f);
    EXPECT_FALSE(pill->activeSelf());
    PrefStore::Install(nullptr);
}

}  // namespace
}  // namespace tw
