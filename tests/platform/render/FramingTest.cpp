#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/ShapeLayout.h"
#include "platform/render/Text.h"

namespace tw {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr float kTileY = 0.4f;  // where the level builder puts each tile's origin
constexpr float kShake = 0.1f;  // the camera shake's radius

json Read(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// The shipped scene's camera, its bar along the top, the coin counter, every screen and the
// rate-us popup, with only the components that lay them out and draw them.
class FramingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        json main = Read(fs::path(TW_ASSETS_DIR) / "scenes/Main.json");
        json objects = json::array();
        for (json o : main["objects"]) {
            const std::string name = o.value("name", "");
            if (name == "Main Camera") {
                for (const json& c : o["components"])
                    if (c["type"] == "CameraControl") cameraY = c["CameraOffset"][1];
            } else if (!o.contains("components") || !HasRect(o)) {
                continue;
            }
            Strip(o);
            o["active"] = true;
            objects.push_back(o);
            if (name != "Main Camera") screens.push_back(name);
        }
        // The rate-us popup comes from a template, over the whole screen.
        json popup = Read(fs::path(TW_ASSETS_DIR) / "templates/ui/rate_us.json");
        Strip(popup);
        objects.push_back(popup);
        screens.push_back(popup["name"]);
        ASSERT_TRUE(engine.BuildScene(json{{"objects", objects}}, "framing"));
        camera = Camera::main(engine);
        ASSERT_NE(camera, nullptr);
        for (const auto& e : fs::directory_iterator(fs::path(TW_ASSETS_DIR) / "templates/tiles"))
            Faces(Read(e.path()));
        ASSERT_LT(floor, ceiling);
    }
    void TearDown() override { Screen::Reset(); }

    // A window of this size, and the elements laid out for its shape as a frame does.
    void Window(Vec2 size) {
        Screen::SetWindow(size);
        engine.Frame(1.0f / 60);
    }
    Rect At(const char* path) {
        GameObject* o = engine.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<RectTransform>()->ScreenRect() : Rect{};
    }

    static bool HasRect(const json& o) {
        for (const json& c : o["components"])
            if (c["type"] == "RectTransform") return true;
        return false;
    }
    // Keeps the layout and drawing components; templates and behaviour stay out.
    static void Strip(json& o) {
        json kept = json::array();
        for (const json& c : o.value("components", json::array()))
            if (c["type"] == "Camera" || c["type"] == "RectTransform" || c["type"] == "Image" ||
                c["type"] == "Text" || c["type"] == "ShapeLayout")
                kept.push_back(c);
        o["components"] = kept;
        json children = json::array();
        for (json c : o.value("children", json::array()))
            if (!c.contains("template")) {
                Strip(c);
                children.push_back(c);
            }
        o["children"] = children;
    }
    void Faces(const json& tile) {
        for (const json& c : tile["children"]) {
            const std::string name = c.value("name", "");
            if (name != "Face Top" && name != "Face Bottom") continue;
            const json& points = c["components"][0]["points"];
            // The last two points are the rock band's far corners.
            for (size_t i = 0; i + 2 < points.size(); ++i) {
                float y = points[i][1].get<float>() + kTileY;
                if (name == "Face Top") ceiling = std::max(ceiling, y);
                if (name == "Face Bottom") floor = std::min(floor, y);
            }
        }
    }
    // The lowest edge of the bar, its badges and the coin counter along the top.
    float TopInterfaceBottom() {
        float bottom = Screen::Height();
        for (const char* path : {"Playing/Progress", "Playing/From", "Playing/To", "Coins"}) {
            GameObject* o = engine.Find(path);
            EXPECT_NE(o, nullptr) << path;
            if (o) bottom = std::min(bottom, o->GetComponent<RectTransform>()->ScreenRect().y);
        }
        return bottom;
    }
    // Window pixels per world unit.
    float WindowScale() const { return camera->pixelsPerUnit() * Screen::Current().scale; }

    Engine engine;
    Camera* camera = nullptr;
    float cameraY = 0;
    float floor = 1e9f, ceiling = -1e9f;
    std::vector<std::string> screens;
};

TEST_F(FramingTest, EveryWindowShowsFloorToCeilingBelowTheBarAtNoSmallerScale) {
    Screen::SetWindow({1280, 720});
    const float designScale = WindowScale();
    struct Case {
        Vec2 window;
        Vec2 screen;  // in design pixels
    };
    for (Case c : {Case{{1280, 720}, {1280, 720}}, Case{{2400, 1080}, {1600, 720}},
                   Case{{720, 1280}, {1120, 1991.11f}}, Case{{1024, 768}, {1120, 840}},
                   Case{{3440, 1440}, {1720, 720}}, Case{{320, 180}, {1280, 720}},
                   Case{{1920, 1080}, {1280, 720}}, Case{{1000, 1000}, {1120, 1120}}}) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        Screen::SetWindow(c.window);
        const Viewport& v = Screen::Current();
        EXPECT_NEAR(v.size.x, c.screen.x, 0.01f);
        EXPECT_NEAR(v.size.y, c.screen.y, 0.01f);
        // The interface's top edge is the window's; the bar stays inside and above the rock.
        const float barBottom = TopInterfaceBottom();
        EXPECT_GT(barBottom, Screen::Height() * 0.5f);
        for (const char* path : {"Playing/Progress", "Playing/From", "Playing/To", "Coins"}) {
            Rect r = engine.Find(path)->GetComponent<RectTransform>()->ScreenRect();
            EXPECT_GE(r.x, 0) << path;
            EXPECT_LE(r.x + r.width, Screen::Width()) << path;
            EXPECT_LE(r.y + r.height, Screen::Height()) << path;
        }
        // Both framings (lobby at height 0, play at the follower's offset), shaken either way.
        for (float y : {0.0f, cameraY}) {
            for (float shake : {-kShake, kShake}) {
                camera->transform().SetPosition({0, y + shake, -10});
                EXPECT_GT(camera->WorldToScreenPoint({0, floor, 0}).y, 0) << y;
                EXPECT_LT(camera->WorldToScreenPoint({0, ceiling, 0}).y, barBottom) << y;
            }
        }
        // The character is drawn no smaller than on the design screen, short side for short side.
        const float shortSide = std::min(c.window.x, c.window.y) / Screen::kDesignHeight;
        EXPECT_GE(WindowScale(), designScale * std::min(1.0f, shortSide) * 0.999f);
        // Touches land where the interface is drawn: window and design points map both ways.
        EXPECT_NEAR(v.WindowToDesign({0, 0}).y, Screen::Height(), 0.01f);
        EXPECT_NEAR(v.WindowToDesign(c.window).x, Screen::Width(), 0.01f);
        for (Vec2 p : {Vec2{0, 0}, c.window * 0.5f, Vec2{c.window.x * 0.3f, c.window.y * 0.8f}}) {
            Vec2 back = v.DesignToWindow(v.WindowToDesign(p));
            EXPECT_NEAR(back.x, p.x, 0.01f);
            EXPECT_NEAR(back.y, p.y, 0.01f);
        }
    }
}

// No screen's elements leave the window sideways or overlap the edges, however narrow.
TEST_F(FramingTest, EveryScreenFitsInsideEveryWindow) {
    ASSERT_FALSE(screens.empty());
    for (Vec2 window : {Vec2{1280, 720}, Vec2{2400, 1080}, Vec2{720, 1280}, Vec2{1024, 768},
                        Vec2{3440, 1440}, Vec2{320, 180}}) {
        SCOPED_TRACE(testing::Message() << window.x << "x" << window.y);
        Window(window);
        const Rect bounds = Screen::Bounds();
        for (const std::string& name : screens) {
            auto walk = [&](auto& self, GameObject& o) -> void {
                auto* rt = o.GetComponent<RectTransform>();
                bool drawn = o.GetComponent<Image>() || o.GetComponent<Text>();
                if (rt && drawn) {
                    Rect r = rt->ScreenRect();
                    // Full-screen shades reach the edges exactly.
                    EXPECT_GE(r.x, bounds.x - 0.5f) << name << " " << o.name();
                    EXPECT_GE(r.y, bounds.y - 0.5f) << name << " " << o.name();
                    EXPECT_LE(r.x + r.width, bounds.width + 0.5f) << name << " " << o.name();
                    EXPECT_LE(r.y + r.height, bounds.height + 0.5f) << name << " " << o.name();
                }
                for (Transform* t : o.transform().children()) self(self, t->gameObject());
            };
            walk(walk, *engine.Find(name));
        }
    }
}

// The lobby's panels keep clear of each other and of what stands around them at every
// shape, and on a phone (either way up) no line of theirs is under 16 window pixels.
TEST_F(FramingTest, TheLobbyIsLaidOutForTheWindowsShape) {
    const char* others[] = {"Lobby/Level", "Lobby/Hint", "Lobby/Shop Entry", "Lobby/Share",
                            "Coins"};
    struct Case {
        Vec2 window;
        bool phone;
    };
    // The ladder shows once enough levels were passed today.
    engine.Find("Lobby/Ladder")->SetActive(true);
    for (Case c : {Case{{1280, 720}, false}, Case{{2400, 1080}, true}, Case{{720, 1280}, true},
                   Case{{1024, 768}, false}, Case{{1000, 1000}, false}, Case{{768, 1024}, false}}) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        Window(c.window);
        auto apart = [](const Rect& a, const Rect& b) {
            return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                   b.y + b.height <= a.y;
        };
        const Rect quests = At("Lobby/Quests"), ladder = At("Lobby/Ladder");
        EXPECT_TRUE(apart(quests, ladder));
        for (const char* other : others) {
            EXPECT_TRUE(apart(quests, At(other))) << "quests and " << other;
            EXPECT_TRUE(apart(ladder, At(other))) << "ladder and " << other;
        }
        if (!c.phone) continue;
        auto walk = [&](auto& self, GameObject& o) -> void {
            if (auto* text = o.GetComponent<Text>()) {
                EXPECT_GE(text->fontSize * o.transform().lossyScale().y * Screen::Current().scale,
                          16.0f)
                    << o.name() << " \"" << text->text << "\"";
            }
            for (Transform* t : o.transform().children()) self(self, t->gameObject());
        };
        walk(walk, *engine.Find("Lobby"));
    }
}

}  // namespace
}  // namespace tw
