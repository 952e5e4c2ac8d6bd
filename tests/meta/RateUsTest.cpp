#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "meta/MetaTypes.h"
#include "meta/MobileDevelopingKit.h"
#include "meta/RateUsManager.h"
#include "meta/StorePage.h"
#include "meta/Toast.h"
#include "platform/device/SystemShell.h"
#include "platform/engine/Template.h"
#include "platform/render/Button.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Text.h"
#include "profile/ProfileFixture.h"

namespace tw {
namespace {

// Binary-exact: 32 frames are exactly a second.
constexpr float kFrame = 1.0f / 32;
// Ends at "id=", so an expected address is this plus the encoded id. The settings test below ties
// it to the shipped store file.
constexpr const char* kPage = "https://play.google.com/store/apps/details?id=";

// The popup template as a scene author writes it: five star buttons, each with its filled
// star held inactive beneath, and the shipped store settings beside it.
std::string PopupTemplate() {
    // Pieces of both strings start with a comma because they are spliced in after an existing
    // entry: the stars after the Message child, the fields after StoreSettings. For k = 3 they
    // give a button "Star 3" with the action "Fill3Star", and the fields "star3": "Star 3" and
    // "star3_filled": "Star 3/Filled".
    std::string stars, fields;
    for (int k = 1; k <= 5; ++k) {
        const std::string n = std::to_string(k);
        stars += R"(, {"name": "Star )" + n + R"(", "components": [{"type": "RectTransform"},
            {"type": "Image"}, {"type": "Button", "target": ".", "component": "RateUsManager",
             "action": "Fill)" +
                 n + R"(Star"}],
            "children": [{"name": "Filled", "active": false,
                          "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})";
        fields += R"(, "star)" + n + R"(": "Star )" + n + R"(", "star)" + n +
                  R"(_filled": "Star )" + n + R"(/Filled")";
    }
    return R"({"name": "Rate Us", "components": [{"type": "RectTransform"},
        {"type": "RateUsManager", "PopupText": "Message", "DestroyDelay": 1,
         "StoreSettings": "settings/Store")" +
           fields + R"(}],
        "children": [{"name": "Message", "components": [{"type": "RectTransform"},
                      {"type": "Text", "text": "Do you like it?"}]})" +
           stars + "]}";
}

class RateUsTest : public test::ProfileTest {
protected:
    // The base fixture goes first because the engine is used here, and the types are registered
    // before a test instantiates the template that names them.
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterRenderTypes();
        RegisterMetaTypes();
        engine.time().SetFixedDeltaTime(kFrame);
        SystemShell::Install(&shell);
        // The process id keeps test processes running side by side out of one another's files.
        dir = std::filesystem::temp_directory_path() / ("tw-rateus-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "templates");
        std::filesystem::create_directories(dir / "settings");
        // copy_file throws if the target already exists, so this relies on TearDown having removed
        // the directory after the previous test.
        std::filesystem::copy_file(std::filesystem::path(TW_ASSETS_DIR) / "settings/Store.json",
                                   dir / "settings/Store.json");
        // The temporary stream closes at the end of this statement, so the template is completely
        // written before anything loads it.
        std::ofstream(dir / "templates/popup.json") << PopupTemplate();
        assets = std::make_shared<Assets>(dir);
    }
    void TearDown() override {
        // The shell is a member of the fixture, so the global pointer to it is cleared before the
        // fixture is destroyed and it would dangle.
        SystemShell::Install(nullptr);
        std::filesystem::remove_all(dir);
        ProfileTest::TearDown();
    }
    // Returns null after a recorded failure, since a fatal ASSERT cannot be used in a function
    // that returns a value; callers assert on the result.
    RateUsManager* OpenPopup() {
        TemplateRef popup = assets->LoadTemplate("templates/popup");
        EXPECT_TRUE(popup);
        if (!popup) return nullptr;
        return engine.Instantiate(*popup)->GetComponent<RateUsManager>();
    }
    // Counts how many stars are lit, not which ones, by each filled star's own active flag.
    static int Filled(const RateUsManager& p) {
        int n = 0;
        for (auto* star :
             {&p.star1_filled, &p.star2_filled, &p.star3_filled, &p.star4_filled, &p.star5_filled})
            n += (*star)->gameObject().activeSelf();
        return n;
    }
    // Ratings in the order they were reported. An event without the parameter is left out, so it
    // shows up as a list shorter than the taps.
    std::vector<int> Ratings() const {
        std::vector<int> out;
        for (const auto& e : analytics.Events())
            if (e.name == "ratingAccepted")
                if (const AnalyticsValue* v = e.params.Find("rating"))
                    out.push_back(std::get<int32_t>(*v));
        return out;
    }
    // The object stays inactive until its fields are set, so the kit is not switched on half
    // configured. The toast is switched off once built, which lets a test tell whether sharing
    // showed it.
    MobileDevelopingKit* Kit(const char* id) {
        GameObject* o = engine.CreateGameObject("Kit");
        o->SetActive(false);
        auto* kit = o->AddComponent<MobileDevelopingKit>();
        kit->PlayStoreID = id;
        kit->StoreSettings = assets->Load<StoreSettings>(StoreSettings::kAsset);
        GameObject* toast = engine.CreateGameObject("Toast");
        toast->AddComponent<RectTransform>();
        toast->AddComponent<Text>();
        kit->CopiedToast = toast->AddComponent<Toast>();
        toast->SetActive(false);
        o->SetActive(true);
        return kit;
    }

    RecordingSystemShell shell;
    std::filesystem::path dir;
    std::shared_ptr<Assets> assets;
};

// One to three stars thank the player, four and five open the store page; each tap is
// reported and stored, lights the stars up to it and never puts one out.
TEST_F(RateUsTest, StarsThankOrOpenTheStoreAndTheLastAnswerIsStored) {
    const std::string id = game->GameConfiguration->PlayStoreID();
    // A store answer leaves the template's message in place. In the last case 5 opens the page and
    // 2 then thanks: five stars stay lit, one URL is recorded, both ratings are reported and 2 is
    // stored.
    const struct {
        std::vector<int> taps;
        int filled;
        const char* text;
        std::vector<std::string> urls;
    } cases[] = {
        {{3}, 3, "Thanks!", {}},
        {{4}, 4, "Do you like it?", {kPage + id}},
        {{5}, 5, "Do you like it?", {kPage + id}},
        {{5, 2}, 5, "Thanks!", {kPage + id}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.taps));
        // Events, URLs and the stored answer outlive a popup, so they are cleared or one case
        // would count the previous one's.
        analytics.Clear();
        shell.urls.clear();
        PlayerPrefs::DeleteKey("RatingAccepted");
        RateUsManager* popup = OpenPopup();
        ASSERT_TRUE(popup);
        // Turns false once the popup is destroyed, when the raw pointer may no longer be used.
        Ref<RateUsManager> alive(popup);
        for (int stars : c.taps) {
            Button* button = popup->StarButton(stars);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->Click());
        }
        EXPECT_EQ(Filled(*popup), c.filled);
        EXPECT_EQ(Ratings(), c.taps);
        EXPECT_EQ(popup->PopupText->text, c.text);
        EXPECT_EQ(shell.urls, c.urls);
        EXPECT_EQ(PlayerPrefs::GetInt("RatingAccepted", 0), c.taps.back());
        // Gone DestroyDelay seconds after the first answer.
        engine.RunFrames(31, kFrame);
        // 31 frames are 0.96875 s, just short of the one second delay; two more make 1.03125 s,
        // just past it.
        EXPECT_TRUE(alive);
        engine.RunFrames(2, kFrame);
        EXPECT_FALSE(alive);
    }
}

// "Not now" closes the popup at the end of the frame without an answer: nothing reported,
// stored or opened, and a star tapped after it in the same frame counts for nothing.
TEST_F(RateUsTest, NotNowClosesThePopupUnanswered) {
    for (bool starAfter : {false, true}) {
        SCOPED_TRACE(starAfter ? "a star after it" : "alone");
        analytics.Clear();
        shell.urls.clear();
        RateUsManager* popup = OpenPopup();
        ASSERT_TRUE(popup);
        Ref<RateUsManager> alive(popup);
        popup->NotNow();
        if (starAfter) popup->Fill5Star();
        EXPECT_TRUE(alive);  // until the frame ends
        engine.Frame(kFrame);
        EXPECT_FALSE(alive);
        EXPECT_TRUE(Ratings().empty());
        EXPECT_TRUE(shell.urls.empty());
        EXPECT_FALSE(PlayerPrefs::HasKey("RatingAccepted"));
    }
}

// The id is the value of the query key and nothing else, however it is written.
TEST_F(RateUsTest, TheStorePageAddressEncodesTheId) {
    // Letters, digits and "-", ".", "_", "~" pass unchanged; other bytes become a percent sign and
    // two uppercase hex digits. An accented letter is two bytes in UTF-8 and so gives two escapes.
    const struct {
        const char* id;
        const char* query;
    } cases[] = {
        {"com.quillfern.tumblewick", "com.quillfern.tumblewick"},
        {"a_b-c~d.e", "a_b-c~d.e"},
        {"com.x&id=evil", "com.x%26id%3Devil"},
        {"two words", "two%20words"},
        {"x#/../y?z", "x%23%2F..%2Fy%3Fz"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"", ""},
    };
    RateUsManager* popup = OpenPopup();
    ASSERT_TRUE(popup);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        shell.urls.clear();
        // The id changes while the popup is already open, so RateUs has to read it at the call
        // rather than keep a copy from when it opened.
        game->GameConfiguration->SetPlayStoreID(c.id);
        popup->RateUs();
        EXPECT_EQ(shell.urls, std::vector<std::string>{std::string(kPage) + c.query});
    }
}

// The store's scheme and host come from settings, which cannot point the page elsewhere.
TEST_F(RateUsTest, StoreSettingsKeepToAPlainHost) {
    // A rejected value leaves the default in place, and a file that sets only the host keeps
    // https. A comment key costs no error, while a numeric host together with a port key costs
    // two.
    const struct {
        const char* json;
        const char* url;
        int errors;
    } cases[] = {
        {R"({"scheme": "http", "host": "localhost:8080"})",
         "http://localhost:8080/store/apps/details?id=x", 0},
        {R"({"host": "store.example.org", "comment": "ok"})",
         "https://store.example.org/store/apps/details?id=x", 0},
        {R"({"host": "evil.example/path?id=y#"})",
         "https://play.google.com/store/apps/details?id=x", 1},
        {R"({"host": "user@evil.example"})", "https://play.google.com/store/apps/details?id=x", 1},
        {R"({"host": ""})", "https://play.google.com/store/apps/details?id=x", 1},
        {R"({"host": "a:"})", "https://play.google.com/store/apps/details?id=x", 1},
        {R"({"scheme": "javascript"})", "https://play.google.com/store/apps/details?id=x", 1},
        {R"({"host": 5, "port": 80})", "https://play.google.com/store/apps/details?id=x", 2},
        {R"([1])", "https://play.google.com/store/apps/details?id=x", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        test::LogCapture log;
        // Fresh settings and a fresh log per case, so neither accepted values nor errors carry
        // over.
        StoreSettings settings;
        settings.Apply(nlohmann::json::parse(c.json), "Store.json");
        EXPECT_EQ(StorePageUrl(&settings, "x"), c.url);
        EXPECT_EQ(static_cast<int>(log.Errors().size()), c.errors);
    }
    // The shipped file reads without an error.
    test::LogCapture log;
    Assets shipped(TW_ASSETS_DIR);
    auto settings = shipped.Load<StoreSettings>(StoreSettings::kAsset);
    ASSERT_TRUE(settings);
    EXPECT_EQ(StorePageUrl(settings.get(), "x"), std::string(kPage) + "x");
    EXPECT_TRUE(log.Errors().empty());
}

// The kit's rate button opens its own id; sharing copies the fixed text and says so for a
// second and a half of real time, even while the game is paused.
TEST_F(RateUsTest, TheKitOpensItsOwnIdAndCopiesTheShareText) {
    MobileDevelopingKit* kit = Kit("org.example.kit");
    kit->RateUs();
    EXPECT_EQ(shell.urls, std::vector<std::string>{std::string(kPage) + "org.example.kit"});
    // Stops scaled time, so a toast timed by it would still be showing at the last check.
    engine.time().SetTimeScale(0);
    kit->Share();
    EXPECT_EQ(shell.clipboard, std::vector<std::string>{"I got Score 123 in game xyz"});
    Toast* toast = kit->CopiedToast.get();
    EXPECT_TRUE(toast->gameObject().activeSelf());
    EXPECT_EQ(toast->GetComponent<Text>()->text, "Copied to clipboard");
    // 47 frames are 1.46875 s and the two below bring it to 1.53125 s, either side of the 1.5 s
    // the toast stays up.
    engine.RunFrames(47, kFrame);
    EXPECT_TRUE(toast->gameObject().activeSelf());
    engine.RunFrames(2, kFrame);
    EXPECT_FALSE(toast->gameObject().activeSelf());
}

// Without a window there is no URL handler or clipboard: the log says what was asked.
TEST_F(RateUsTest, WithoutAWindowBothRequestsAreOnlyLogged) {
    // Takes out the recording shell that SetUp installed, leaving the kit with none.
    SystemShell::Install(nullptr);
    test::LogCapture log;
    MobileDevelopingKit* kit = Kit("org.example.kit");
    kit->RateUs();
    kit->Share();
    EXPECT_TRUE(log.Contains(std::string("not opening ") + kPage + "org.example.kit"));
    EXPECT_TRUE(log.Contains("not copying to the clipboard: I got Score 123 in game xyz"));
    // Nothing was copied, so the toast must not claim it was; the missing shell is logged, but not
    // as an error.
    EXPECT_FALSE(kit->CopiedToast->gameObject().activeSelf());
    EXPECT_TRUE(log.Errors().empty());
}

// The window letterboxes the design screen: a kit asking for another aspect is an error.
TEST_F(RateUsTest, TheKitChecksTheCameraAspectAtStart) {
    engine.CreateGameObject("Camera")->AddComponent<Camera>();
    // 1280/720 and 1920/1080 are both 16:9, so size alone does not matter; 1024/768 is 4:3, and a
    // zero width gives an aspect of 0.
    const struct {
        float width, height;
        size_t errors;
    } cases[] = {{1280, 720, 0}, {1920, 1080, 0}, {1024, 768, 1}, {0, 720, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        test::LogCapture log;
        MobileDevelopingKit* kit = Kit("x");
        // Set after Kit has already switched the object on, which works because the check waits
        // for the first frame.
        kit->DesignWidth = c.width;
        kit->DesignHeight = c.height;
        engine.Frame(kFrame);
        EXPECT_EQ(log.Errors().size(), c.errors);
        engine.Destroy(&kit->gameObject());
    }
}

}  // namespace
}  // namespace tw
