#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/render/Button.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderList.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderers.h"
#include "platform/render/ShapeLayout.h"
#include "platform/render/TemplatePreview.h"
#include "platform/render/Text.h"
#include "platform/render/UiSystem.h"

namespace tw {
namespace {

void ExpectRect(Rect a, Rect b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.width, b.width, 1e-3);
    EXPECT_NEAR(a.height, b.height, 1e-3);
}

class Counter : public Component {
public:
    int clicks = 0;
    void Hit() { ++clicks; }
    static void Reflect(TypeBuilder<Counter>& b) { b.Action("Hit", &Counter::Hit); }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        TypeRegistry::Get().Register<Counter>("Counter");
        // A screen with a full-screen backdrop that does not take touches, a button in the
        // middle, a disabled panel over the top-right corner and a label.
        auto scene = nlohmann::json::parse(R"({"objects": [
          {"name": "Screen", "components": [
             {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             {"type": "Image", "color": "#00000080", "raycastTarget": false},
             {"type": "Counter"}],
           "children": [
             {"name": "Play", "components": [
                {"type": "RectTransform", "sizeDelta": [300, 100]},
                {"type": "Image", "cornerRadius": 20},
                {"type": "Button", "target": "Screen", "component": "Counter", "action": "Hit"}],
              "children": [{"name": "Label", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Text", "text": "Play"}]}]},
             {"name": "Corner", "components": [
                {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                 "sizeDelta": [200, 200]},
                {"type": "Image", "enabled": false}]},
             {"name": "Hidden", "active": false, "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                 "sizeDelta": [200, 200]},
                {"type": "Image"}]}
           ]}
        ]})");
        ASSERT_TRUE(engine.BuildScene(scene, "ui"));
        engine.Frame(0.02f);
    }
    Engine engine;
};

TEST(RectLayoutTest, AnchorsPivotAndOffsetsFollowTheParentAtEverySize) {
    Engine engine;
    RegisterRenderTypes();
    GameObject* o = engine.CreateGameObject("E");
    auto* rt = o->AddComponent<RectTransform>();
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        Rect parent, expected;
    };
    const Rect hd{0, 0, 1280, 720}, big{0, 0, 1920, 1080}, inner{100, 50, 400, 200};
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {300, 100},
         hd,
         {490, 310, 300, 100}},
        {"centred, larger screen",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {300, 100},
         big,
         {810, 490, 300, 100}},
        {"top right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -20},
         {200, 80},
         big,
         {1700, 980, 200, 80}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -40},
         hd,
         {20, 20, 1240, 680}},
        {"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, big, {0, 1020, 1920, 60}},
        {"inside a parent", {0, 0}, {0.5f, 1}, {0, 0}, {10, 0}, {0, 0}, inner, {110, 50, 200, 200}},
    };
    for (const Case& c : cases) {
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.pos;
        rt->sizeDelta = c.size;
        SCOPED_TRACE(c.what);
        ExpectRect(rt->Layout(c.parent), c.expected);
    }
    // Scale grows the element about its pivot (pulses).
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {};
    rt->sizeDelta = {100, 100};
    o->transform().SetLocalScale({1.2f, 1.2f, 1});
    ExpectRect(rt->Layout(hd), {580, 300, 120, 120});
}

// A scaled element scales what it holds about its own pivot: the children's offsets and
// sizes, and a grandchild's, as if the whole panel were drawn larger; a move on the screen
// lands where asked.
TEST(RectLayoutTest, AScaledElementScalesEverythingInsideItAboutItsPivot) {
    Engine engine;
    RegisterRenderTypes();
    GameObject* panel = engine.CreateGameObject("Panel");
    auto* p = panel->AddComponent<RectTransform>();
    p->anchorMin = p->anchorMax = {0, 1};
    p->pivot = {0, 1};
    p->anchoredPosition = {20, -20};
    p->sizeDelta = {400, 300};
    GameObject* row = engine.CreateGameObject("Row", panel);
    auto* r = row->AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    r->anchoredPosition = {10, -40};
    r->sizeDelta = {200, 30};
    auto* label = engine.CreateGameObject("Label", row)->AddComponent<RectTransform>();
    label->anchorMin = {0, 0};
    label->anchorMax = {1, 1};
    label->sizeDelta = {-20, 0};

    ExpectRect(r->ScreenRect(), {30, 630, 200, 30});
    ExpectRect(label->ScreenRect(), {40, 630, 180, 30});
    panel->transform().SetLocalScale({1.5f, 1.5f, 1});
    // The panel's top left corner stays at (20, 700).
    ExpectRect(p->ScreenRect(), {20, 250, 600, 450});
    ExpectRect(r->ScreenRect(), {35, 595, 300, 45});
    ExpectRect(label->ScreenRect(), {50, 595, 270, 45});
    r->MoveTo({100, 600});
    EXPECT_NEAR(r->ScreenPoint().x, 100, 1e-3);
    EXPECT_NEAR(r->ScreenPoint().y, 600, 1e-3);
}

// The layout for the screen's shape: the first pose the screen is no wider than, else the
// element's own; turning the window back brings the own layout back.
TEST(ShapeLayoutTest, ThePoseFollowsTheScreensShape) {
    Engine engine;
    RegisterRenderTypes();
    auto scene = nlohmann::json::parse(R"({"objects": [{"name": "Panel", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
         "anchoredPosition": [-28, 40], "sizeDelta": [400, 300]},
        {"type": "ShapeLayout", "poses": [
          {"maxAspect": 0.75, "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
           "anchoredPosition": [0, -170], "sizeDelta": [400, 300], "scale": 1.4},
          {"maxAspect": 1.5, "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [20, 150], "sizeDelta": [400, 300], "scale": 0.85}]}]}]})");
    ASSERT_TRUE(engine.BuildScene(scene, "shapes"));
    GameObject* panel = engine.Find("Panel");
    auto* layout = panel->GetComponent<ShapeLayout>();
    auto* rect = panel->GetComponent<RectTransform>();
    struct Case {
        Vec2 window;
        int pose;
        Rect expected;
    };
    const Case cases[] = {
        {{1280, 720}, -1, {852, 40, 400, 300}},
        {{720, 1280}, 0, {280, 1401.111f, 560, 420}},
        {{1024, 768}, 1, {20, 150, 340, 255}},
        {{2400, 1080}, -1, {1172, 40, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        Screen::SetWindow(c.window);
        engine.Frame(1.0f / 60);
        EXPECT_EQ(layout->Current(), c.pose);
        ExpectRect(rect->ScreenRect(), c.expected);
    }
    Screen::Reset();
}

TEST_F(UiTest, HitTestFindsOnlyActiveElementsThatTakeTouches) {
    UiSystem& ui = UiSystem::Of(engine);
    // Over the button: the button's image (the label does not take touches).
    auto hits = ui.RaycastAll({640, 360});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->name(), "Play");
    // Over the disabled image, the inactive panel, or nothing but the backdrop.
    EXPECT_TRUE(ui.RaycastAll({1200, 650}).empty());
    EXPECT_TRUE(ui.RaycastAll({50, 50}).empty());
    EXPECT_TRUE(ui.RaycastAll({640, 100}).empty());
    // Switched on, they take touches; a whole screen switched off takes none.
    engine.Find("Screen/Corner")->GetComponent<Image>()->SetEnabled(true);
    EXPECT_EQ(ui.RaycastAll({1200, 650}).size(), 1u);
    engine.Find("Screen")->SetActive(false);
    EXPECT_TRUE(ui.RaycastAll({640, 360}).empty());
    EXPECT_TRUE(ui.DrawOrder().empty());
}

// The order is kept between frames, and every change that could alter it shows at once.
TEST_F(UiTest, TheDrawOrderFollowsEveryChangeOfTheInterface) {
    UiSystem& ui = UiSystem::Of(engine);
    auto names = [&] {
        std::string out;
        for (GameObject* o : ui.DrawOrder()) out += (out.empty() ? "" : " ") + o->name();
        return out;
    };
    EXPECT_EQ(names(), "Screen Play Label Corner");
    engine.Find("Screen/Hidden")->SetActive(true);
    EXPECT_EQ(names(), "Screen Play Label Corner Hidden");
    // A second screen, first made, then raised below the first by its sorting order.
    GameObject* popup = engine.CreateGameObject("Popup");
    auto* rect = popup->AddComponent<RectTransform>();
    EXPECT_EQ(names(), "Screen Play Label Corner Hidden Popup");
    rect->sortingOrder = -1;
    EXPECT_EQ(names(), "Popup Screen Play Label Corner Hidden");
    engine.Find("Screen/Play")->transform().SetParent(&popup->transform());
    EXPECT_EQ(names(), "Popup Play Label Screen Corner Hidden");
    engine.Find("Screen/Corner")->SetActive(false);
    EXPECT_EQ(names(), "Popup Play Label Screen Hidden");
}

// The world's renderers come in the order they were switched on, through any number of
// switches and ends (the drops of a break-up come and go by the hundred).
TEST(RenderListTest, KeepsTheOrderRenderersWereSwitchedOnIn) {
    RegisterRenderTypes();
    Engine engine;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 200; ++i) {
        objects.push_back(engine.CreateGameObject("R" + std::to_string(i)));
        objects.back()->AddComponent<SpriteRenderer>();
    }
    auto order = [&] {
        std::vector<int> out;
        for (Component* c : RenderList::Of(engine).Live())
            out.push_back(std::stoi(c->gameObject().name().substr(1)));
        return out;
    };
    std::vector<int> expected;
    for (int i = 0; i < 200; ++i)
        if (i % 3 != 0) expected.push_back(i);
    for (int i = 0; i < 200; i += 3) objects[static_cast<size_t>(i)]->SetActive(false);
    EXPECT_EQ(order(), expected);
    objects[3]->SetActive(true);
    expected.push_back(3);
    objects[1]->SetActive(false);
    expected.erase(expected.begin());
    EXPECT_EQ(order(), expected);
    engine.Destroy(objects[2]);
    engine.Frame(0.02f);
    expected.erase(expected.begin());
    objects[1]->SetActive(true);
    expected.push_back(1);
    EXPECT_EQ(order(), expected);
}

TEST_F(UiTest, ATapOnAButtonRunsItsActionOnceAndSlidingOffCancels) {
    UiSystem& ui = UiSystem::Of(engine);
    auto* counter = engine.Find("Screen")->GetComponent<Counter>();
    auto* button = engine.Find("Screen/Play")->GetComponent<Button>();
    ui.PointerDown(1, {640, 360});
    EXPECT_TRUE(button->pressed());
    ui.PointerUp(1, {650, 370});
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(counter->clicks, 1);

    ui.PointerDown(1, {640, 360});
    ui.PointerUp(1, {640, 100});  // lifted off the button
    EXPECT_EQ(counter->clicks, 1);

    button->interactable = false;
    ui.PointerDown(2, {640, 360});
    ui.PointerUp(2, {640, 360});
    EXPECT_EQ(counter->clicks, 1);
    // The image still takes the touch, so the game does not treat it as a rope touch.
    EXPECT_TRUE(ui.IsPointerOverUI({640, 360}));
}

TEST(ImageFillTest, AHorizontalFillDrawsTheLeftPart) {
    Image image;
    Rect r{100, 10, 400, 20};
    struct Case {
        FillMethod method;
        float amount;
        float width;
    };
    for (Case c : {Case{FillMethod::Horizontal, 0.25f, 100}, Case{FillMethod::Horizontal, 0, 0},
                   Case{FillMethod::Horizontal, 1.5f, 400}, Case{FillMethod::Horizontal, -1, 0},
                   Case{FillMethod::None, 0.25f, 400}}) {
        image.fillMethod = c.method;
        image.fillAmount = c.amount;
        Rect f = image.FilledRect(r);
        EXPECT_FLOAT_EQ(f.width, c.width) << c.amount;
        EXPECT_FLOAT_EQ(f.x, 100);
    }
}

TEST(CameraTest, WorldAndScreenPointsMapThroughTheOrthographicView) {
    Engine engine;
    RegisterRenderTypes();
    auto* cam = engine.CreateGameObject("Cam")->AddComponent<Camera>();
    cam->orthographicSize = 6;
    cam->transform().SetPosition({10, 3, -10});
    EXPECT_EQ(Camera::main(engine), cam);
    EXPECT_EQ(cam->WorldToScreenPoint({10, 3, 0}), Screen::Center());
    Vec2 top = cam->WorldToScreenPoint({10, 9, 0});
    EXPECT_NEAR(top.y, 720, 1e-3);
    Vec3 w = cam->ScreenToWorldPoint({0, 0});
    EXPECT_NEAR(w.x, 10 - 6 * 1280.0f / 720, 1e-3);
    EXPECT_NEAR(w.y, -3, 1e-3);
    // The view's shift moves what the screen's centre shows, not the camera.
    cam->viewCenterOffset = {0, 2};
    EXPECT_EQ(cam->WorldToScreenPoint({10, 5, 0}), Screen::Center());
    ExpectRect(cam->ViewRect(), {10 - 6 * 1280.0f / 720, -1, 12 * 1280.0f / 720, 12});
    // A tall window keeps the scale and shows more above and below.
    Screen::SetWindow({720, 1280});
    ExpectRect(cam->ViewRect(), {10 - 6 * 1120.0f / 720 / Screen::WorldZoom(),
                                 5 - 6 * Screen::Height() / 720 / Screen::WorldZoom(),
                                 12 * 1120.0f / 720 / Screen::WorldZoom(),
                                 12 * Screen::Height() / 720 / Screen::WorldZoom()});
    EXPECT_GT(cam->ViewRect().height, 12 * 1.7f);
    Screen::Reset();
    cam->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(engine), nullptr);
}

// The rope is 0.03 units: at 720p that is under two pixels, so it is widened to two; a
// large window or a wide line keeps its own width.
TEST(LineWidthTest, ALineIsNeverThinnerThanTwoWindowPixels) {
    struct Case {
        float width, pixelsPerUnit, expected;
    };
    const float at720 = 720 / 13.2f, at2160 = 2160 / 13.2f;
    const Case cases[] = {{0.03f, at720, 2},
                          {0.03f, 20, 2},
                          {0, at720, 2},
                          {0.03f, at2160, 0.03f * at2160},
                          {0.1f, at720, 0.1f * at720}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(LineRenderer::WindowWidth(c.width, c.pixelsPerUnit), c.expected)
            << c.width << " at " << c.pixelsPerUnit;
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// A preview draws a template as it stands in its own space: parts where its transforms put
// them (the root's own position aside), lowest sorting order first, hidden parts left out.
TEST(TemplatePreviewTest, ShapesFollowTheTemplatesTransformsAndSortingOrder) {
    Engine engine;
    GameObject* root = engine.CreateGameObject("Figure");
    root->transform().SetPosition({5, 2, 0});
    GameObject* head = engine.CreateGameObject("Head", root);
    head->transform().SetLocalPosition({0, 1, 0});
    auto* h = head->AddComponent<SpriteRenderer>();
    h->shape = SpriteShape::Circle;
    h->size = {0.5f, 0.5f};
    h->sortingOrder = 20;
    GameObject* arm = engine.CreateGameObject("Arm", root);
    arm->transform().SetLocalPosition({0.5f, 0, 0});
    arm->transform().SetLocalScale({2, 1, 1});
    auto* a = arm->AddComponent<SpriteRenderer>();
    a->size = {0.5f, 0.2f};
    a->sortingOrder = 5;
    GameObject* hidden = engine.CreateGameObject("Hidden", root);
    hidden->AddComponent<SpriteRenderer>()->size = {9, 9};
    hidden->SetActive(false);

    Vec2 lo, hi;
    auto shapes = TemplatePreview::Shapes(*root, &lo, &hi);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].sortingOrder, 5);   // the arm first
    EXPECT_EQ(shapes[1].sortingOrder, 20);  // the head over it
    EXPECT_NEAR(lo.x, -0.25f, 1e-3);        // the head's left; the scaled arm spans 0..1
    EXPECT_NEAR(hi.x, 1.0f, 1e-4);
    EXPECT_NEAR(lo.y, -0.1f, 1e-4);
    EXPECT_NEAR(hi.y, 1.25f, 1e-3);  // the head's top
}

}  // namespace
}  // namespace tw
