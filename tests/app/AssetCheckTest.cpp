/*
 * Builds a small scene from JSON text whose one button gets a different binding per case, then
 * compares the logged errors and the count from CheckBindings with a table. Each case runs through
 * Check, which makes a fresh log capture and engine, so no error carries over into the next case.
 * The component types have to be in the registry first, because the scene names them by string;
 * SetUp sees to that.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/AssetCheck.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/render/RenderTypes.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

class Tally : public Component {
public:
    int count = 0;
    void Add() { ++count; }
    static void Reflect(TypeBuilder<Tally>& b) { b.Action("Add", &Tally::Add); }
};

// Registered, so a file may name it, but nothing in the scene carries one.
class Elsewhere : public Component {
public:
    // Tally has an Add too, so a binding to this type's Add can fail only on the missing
    // component, not on the action's name.
    void Add() {}
    void Open() {}
    static void Reflect(TypeBuilder<Elsewhere>& b) {
        b.Action("Add", &Elsewhere::Add).Action("Open", &Elsewhere::Open);
    }
};

class BindingCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        TypeRegistry::Get().Register<Tally>("Tally");
        TypeRegistry::Get().Register<Elsewhere>("Elsewhere");
    }

    // A menu whose one button carries `binding`: the error lines of loading and checking it,
    // and how many the check counted.
    std::pair<std::vector<std::string>, int> Check(const std::string& binding) {
        // BINDING is a placeholder inside the Button object, so the text is not valid JSON until
        // it has been replaced by the members of a binding, written without braces.
        std::string text = R"({"objects": [
          {"name": "Menu", "components": [{"type": "Tally"}], "children": [
            {"name": "Panel", "children": [
              {"name": "Add", "components": [{"type": "RectTransform"}, {"type": "Image"},
                 {"type": "Button", BINDING}]}]}]}]})";
        text.replace(text.find("BINDING"), 7, binding);
        auto scene = nlohmann::json::parse(text);
        // The capture starts before the scene is built, so errors from loading land in the same
        // list as those from the check, in the order they were logged.
        test::LogCapture log;
        Engine engine;
        engine.BuildScene(scene, "menu.json");
        std::vector<GameObject*> roots = engine.RootObjects();
        int counted = CheckBindings({roots.begin(), roots.end()}, "menu.json");
        return {log.Errors(), counted};
    }
};

TEST_F(BindingCheckTest, EachWrongNameIsOneLineWithTheFileTheButtonAndTheName) {
    const std::string at = "menu.json: Menu/Panel/Add.Button.";
    struct Case {
        const char* what;
        std::string binding;
        std::vector<std::string> errors;
        // The unresolved path Menu/Panl shows the difference: loading logs that there is no object
        // there, the check then logs that there is no target object, so two lines are expected but
        // only 1 is counted.
        int counted;  // the lines that are the check's, not the loader's
    };
    const Case cases[] = {
        {"wired right", R"("target": "Menu", "component": "Tally", "action": "Add")", {}, 0},
        {"misspelt action",
         R"("target": "Menu", "component": "Tally", "action": "Ad")",
         {at + "action: Tally has no action Ad"},
         1},
        {"another type's action",
         R"("target": "Menu", "component": "Tally", "action": "Open")",
         {at + "action: Tally has no action Open"},
         1},
        {"unknown component type",
         R"("target": "Menu", "component": "Taly", "action": "Add")",
         {at + "component: no component type Taly"},
         1},
        {"type the target does not carry",
         R"("target": "Menu", "component": "Elsewhere", "action": "Add")",
         {at + "component: no Elsewhere on Menu"},
         1},
        {"target path that does not resolve",
         R"("target": "Menu/Panl", "component": "Tally", "action": "Add")",
         {at + "target: no object at Menu/Panl", at + "target: no target object"},
         1},
        {"no target",
         R"("component": "Tally", "action": "Add")",
         {at + "target: no target object"},
         1},
        {"nothing named", R"("target": "Menu")", {at + "component: no component type named"}, 1},
        {"no action",
         R"("target": "Menu", "component": "Tally")",
         {at + "action: no action named"},
         1},
    };
    for (const Case& c : cases) {
        // The expectations below do not stop the loop, so one wrong case still lets the later ones
        // run, and the label tells which failed.
        auto [lines, counted] = Check(c.binding);
        EXPECT_EQ(lines, c.errors) << c.what;
        EXPECT_EQ(counted, c.counted) << c.what;
    }
}

}  // namespace
}  // namespace tw
