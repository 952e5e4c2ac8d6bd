/*
 * Writes small JSON files into a temporary directory, loads them through Assets as templates and
 * has an Engine build objects from them. The checks cover how references are carried into clones,
 * how scenes override template fields and which messages bad input produces. Failures are observed
 * through LogCapture, which has to exist before the load or build whose messages are wanted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

// A component with one reflected field for each kind of value the tests need: number, text,
// vector, colour, object and component references, a list of them, and a template.
class Limb : public Component {
public:
    float strength = 1;
    std::string tag;
    Vec2 anchor;
    Color tint;
    // In a file, references are written as paths from the template's root, "." being the root
    // itself. A Ref<Limb> path names the object, and the Limb on that object is what gets stored.
    Ref<GameObject> target;
    Ref<Limb> parentLimb;
    std::vector<Ref<Limb>> childs;
    TemplateRef effect;
    int runtimeOnly = 0;  // not reflected: a clone starts from the construction value

    static void Reflect(TypeBuilder<Limb>& b) {
        // These strings are the keys used in the JSON and also appear in messages, as in
        // "X.Limb.strength".
        b.Field("strength", &Limb::strength)
            .Field("tag", &Limb::tag)
            .Field("anchor", &Limb::anchor)
            .Field("tint", &Limb::tint)
            .Field("target", &Limb::target)
            .Field("parentLimb", &Limb::parentLimb)
            .Field("childs", &Limb::childs)
            .Field("effect", &Limb::effect);
    }
};

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::Get().Register<Limb>("Limb");
        // The process id keeps test processes running at the same time out of each other's files.
        root =
            std::filesystem::temp_directory_path() / ("tw-templates-" + std::to_string(::getpid()));
        // Created up front, because opening an ofstream does not create directories.
        std::filesystem::create_directories(root / "templates");
        assets = std::make_shared<Assets>(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a test loads it. The name is the one LoadTemplate takes, without the extension.
        std::ofstream(root / (name + ".json")) << text;
    }

    std::filesystem::path root;
    std::shared_ptr<Assets> assets;
};

TEST_F(TemplateTest, CloneRemapsReferencesIntoTheCloneAndKeepsOutsideOnes) {
    // Has to exist before body is loaded, since an effect naming an absent template is reported as
    // an error.
    Write("templates/puff", R"({"name": "Puff"})");
    Write("templates/body", R"({
        "name": "Body",
        "components": [{"type": "Limb", "tag": "torso", "childs": ["Arm", "Arm/Hand"],
                        "effect": "templates/puff", "tint": "#ff800080"}],
        "children": [
          {"name": "Arm", "position": [1, 0],
           "components": [{"type": "Limb", "parentLimb": ".", "target": "Arm/Hand",
                           "strength": 2.5, "anchor": [0.5, -1]}],
           "children": [{"name": "Hand", "position": [1, 0],
                         "components": [{"type": "Limb", "parentLimb": "Arm"}]}]}
        ]})");
    TemplateRef body = assets->LoadTemplate("templates/body");
    ASSERT_TRUE(body);
    EXPECT_EQ(assets->errorCount(), 0);

    Engine engine(assets);
    GameObject* outside = engine.CreateGameObject("Outside");
    // A live object referring outside its own tree keeps that reference in the clone.
    GameObject* first = engine.Instantiate(*body, {10, 0, 0});
    // Until now this pointed at the Hand inside first. Replacing it gives the second clone both
    // kinds of reference: some to remap and one to keep.
    first->transform().Find("Arm")->gameObject().GetComponent<Limb>()->target = outside;
    // Copies a live object rather than a template, so the change just made is part of the source.
    GameObject* second = engine.Instantiate(*first, {20, 0, 0});

    for (GameObject* clone : {first, second}) {
        Limb* torso = clone->GetComponent<Limb>();
        Limb* arm = clone->transform().Find("Arm")->gameObject().GetComponent<Limb>();
        Limb* hand = clone->transform().Find("Arm/Hand")->gameObject().GetComponent<Limb>();
        ASSERT_TRUE(torso && arm && hand);
        EXPECT_EQ(torso->childs.size(), 2u);
        EXPECT_EQ(torso->childs[0].get(), arm);
        EXPECT_EQ(torso->childs[1].get(), hand);
        EXPECT_EQ(arm->parentLimb.get(), torso);
        EXPECT_EQ(hand->parentLimb.get(), arm);
        EXPECT_EQ(arm->strength, 2.5f);
        EXPECT_EQ(arm->anchor, Vec2(0.5f, -1));
        EXPECT_EQ(torso->effect->name(), "templates/puff");
        // The second pair of hex digits in "#ff800080" is green: 0x80 is 128, so about 0.502.
        EXPECT_NEAR(torso->tint.g, 128 / 255.0f, 1e-6);
        // World position: the clone's root at 10 or 20, plus 1 for Arm and 1 for Hand.
        EXPECT_EQ(hand->gameObject().transform().position(), Vec3(clone == first ? 12 : 22, 0, 0));
    }
    Limb* secondArm = second->transform().Find("Arm")->gameObject().GetComponent<Limb>();
    EXPECT_EQ(secondArm->target.get(), outside);
    // The prototype is never touched by clones.
    Limb* protoArm = body->root().transform().Find("Arm")->gameObject().GetComponent<Limb>();
    // Still the prototype's own Hand, although the same field was changed in a clone.
    EXPECT_EQ(protoArm->target.get(), &body->root().transform().Find("Arm/Hand")->gameObject());
}

TEST_F(TemplateTest, ASceneInstanceMayOverrideFieldsOfItsRoot) {
    Write("templates/limb", R"({"name": "Limb", "components": [{"type": "Limb", "strength": 1}]})");
    // Overrides are keyed by component type, then by field. Plain uses the same template without
    // any, which shows that the 7 is not written back into the shared prototype.
    auto scene = nlohmann::json::parse(R"({"objects": [
        {"template": "templates/limb", "name": "Strong", "overrides": {"Limb": {"strength": 7}}},
        {"template": "templates/limb", "name": "Plain"}]})");
    Engine engine(assets);
    ASSERT_TRUE(engine.BuildScene(scene, "scene"));
    EXPECT_EQ(engine.Find("Strong")->GetComponent<Limb>()->strength, 7);
    EXPECT_EQ(engine.Find("Plain")->GetComponent<Limb>()->strength, 1);

    test::LogCapture log;
    auto bad = nlohmann::json::parse(R"({"objects": [
        {"template": "templates/limb", "overrides": {"Nothing": {"x": 1}, "Limb": {"nope": 2}}}]})");
    // Both messages below are expected from this one build, so the first bad override must not end
    // the checking of the others.
    EXPECT_FALSE(engine.BuildScene(bad, "bad"));
    EXPECT_TRUE(log.Contains("no Nothing to override"));
    EXPECT_TRUE(log.Contains("Limb.nope: unknown field"));
}

// A template may name itself in a field (freed with the cache, not kept alive by itself), but
// its root cannot be an instance of itself: there is nothing to copy yet.
TEST_F(TemplateTest, ATemplateMayNameItselfButNotBeBuiltFromItself) {
    Write("templates/spawner", R"({"name": "Spawner",
        "components": [{"type": "Limb", "effect": "templates/spawner"}]})");
    TemplateRef spawner = assets->LoadTemplate("templates/spawner");
    ASSERT_TRUE(spawner);
    // The name resolves to the very template being loaded, not to a second copy.
    EXPECT_EQ(spawner->root().GetComponent<Limb>()->effect, spawner);

    test::LogCapture log;
    Write("templates/loop", R"({"template": "templates/loop", "name": "Loop"})");
    EXPECT_FALSE(assets->LoadTemplate("templates/loop"));
    EXPECT_TRUE(log.Contains("the root of templates/loop is an instance of itself"));
}

TEST_F(TemplateTest, BrokenFilesReportFileObjectAndField) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    // The last three rows separate two limits. 1e999 is too large even for a double, so the JSON
    // parser rejects it; 1e39 and -4e38 parse as doubles but exceed the float maximum of about
    // 3.4e38, so the field check reports them.
    const Case cases[] = {
        {R"({"name": "X", "components": [{"type": "Limb", "strength": "strong"}]})",
         "X.Limb.strength: expected a number"},
        {R"({"name": "X", "components": [{"type": "Limb", "target": "Nope"}]})",
         "X.Limb.target: no object at Nope"},
        {R"({"name": "X", "components": [{"type": "Limb", "bogus": 1}]})",
         "X.Limb.bogus: unknown field"},
        {R"({"name": "X", "components": [{"type": "Nothing"}]})", "unknown component type Nothing"},
        {R"({"name": "X", "components": [{"type": "Limb", "effect": "templates/none"}]})",
         "no template templates/none"},
        {R"({"name": "X", "position": [1, "a"]})", "expected [x, y]"},
        {R"({"name": "X", )", "malformed JSON"},
        {R"({"name": "X", "rotation": 1e999})",
         "malformed JSON: [json.exception.out_of_range.406]"},
        {R"({"name": "X", "scale": 1e39})", "X: expected a number within float range"},
        {R"({"name": "X", "components": [{"type": "Limb", "anchor": [0, -4e38]}]})",
         "X.Limb.anchor: expected [x, y]"},
    };
    int i = 0;
    for (const Case& c : cases) {
        test::LogCapture log;
        // A separate name for each case makes every load read its own file and lets the message be
        // matched to it.
        std::string name = "templates/broken" + std::to_string(i++);
        Write(name, c.text);
        // The result is left unchecked because an error need not prevent loading: the nesting test
        // gets a usable template despite an unknown field.
        assets->LoadTemplate(name);
        EXPECT_TRUE(log.Contains(c.fragment)) << c.text;
        EXPECT_TRUE(log.Contains(name + ".json")) << c.text;
    }
    // There are ten cases, each adding at least one error; the bound is not exact, so one file may
    // report several.
    EXPECT_GE(assets->errorCount(), 10);
}

// A chain of objects deep enough to run the loader's stack out is refused; one a scene could
// use loads, with each object's path in its messages.
TEST_F(TemplateTest, NestingIsCappedAndDeepPathsStayRight) {
    // Builds depth objects named L, each holding the next, with End innermost. The closing text
    // mirrors the opening, array before object. End has an unknown field on purpose: its message
    // is what reveals the path the loader has built.
    auto chain = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += R"({"name": "L", "children": [)";
        text += R"({"name": "End", "components": [{"type": "Limb", "bogus": 1}]})";
        for (int i = 0; i < depth; ++i) text += "]}";
        return text;
    };
    {
        test::LogCapture log;
        Write("templates/deep", chain(200));
        // 200 levels are below the cap, and the unknown field at the bottom is logged without
        // failing the load.
        ASSERT_TRUE(assets->LoadTemplate("templates/deep"));
        std::string path;
        // One "L/" per level, so a path that was cut short or repeated a part would not match.
        for (int i = 0; i < 200; ++i) path += "L/";
        EXPECT_TRUE(log.Contains(path + "End.Limb.bogus: unknown field"));
    }
    test::LogCapture log;
    // Far beyond the cap, so the loader must refuse by counting levels rather than by recursing to
    // the bottom.
    Write("templates/deeper", chain(100000));
    assets->LoadTemplate("templates/deeper");
    EXPECT_TRUE(log.Contains("nested more than 256 levels deep"));
}

}  // namespace
}  // namespace tw
