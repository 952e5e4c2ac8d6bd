#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Button;
class Image;
struct StoreSettings;
class Text;

// The rate-us popup: one to five stars. Four or five open the game's store page, one to
// three only thank the player; either way the rating is stored, which stops the flow from
// offering the popup again, and the popup goes DestroyDelay seconds after the answer.
class RateUsManager : public Component {
public:
    static constexpr const char* kRatingKey = "RatingAccepted";
    static constexpr const char* kThanksText = "Thanks!";

    Ref<Text> PopupText;
    // Each on its own object, which the taps activate; held inactive in the template.
    Ref<Image> star1_filled, star2_filled, star3_filled, star4_filled, star5_filled;
    Ref<Image> star1, star2, star3, star4, star5;
    float DestroyDelay = 1;
    // Where the store page is; the defaults without it.
    AssetRef<tw::StoreSettings> StoreSettings;

    static void Reflect(TypeBuilder<RateUsManager>& b);

    void Fill1Star();
    void Fill2Star();
    void Fill3Star();
    void Fill4Star();
    void Fill5Star();
    void FillStars();
    void AcceptPositiveFeedback();
    void AcceptNegativeFeedback();
    // The store page for the game configuration's PlayStoreID.
    void RateUs();

    // The popup's button that gives `stars` (1 to 5), null if it has none: for the bot.
    Button* StarButton(int stars) const;
    int rating() const { return Rating; }

private:
    int Rating = 0;
};

// Shows a short message on its label, then hides its object again. Unscaled time, so it
// goes while the game is paused as well.
class Toast : public Component {
public:
    // On this object when not set.
    Ref<Text> Label;
    float ShowTime = 1.5f;

    static void Reflect(TypeBuilder<Toast>& b);
    void Update() override;
    // Shows `text` for ShowTime seconds from now, replacing one still showing.
    void Show(const std::string& text);
    float remaining() const { return remaining_; }

private:
    float remaining_ = 0;
};

// A store-page button and sharing, and the camera's aspect at start. On the desktop sharing
// copies the text to the clipboard and says so with a toast.
class MobileDevelopingKit : public Component {
public:
    static constexpr const char* kShareText = "I got Score 123 in game xyz";
    static constexpr const char* kShareSubject = "This is Title";
    static constexpr const char* kCopiedText = "Copied to clipboard";

    float DesignWidth = 1280;
    float DesignHeight = 720;
    // The id this component's rate button opens: its own, not the configuration's.
    std::string PlayStoreID;
    // Not used by code.
    std::string AppStoreID;
    AssetRef<tw::StoreSettings> StoreSettings;
    Ref<tw::Toast> CopiedToast;

    static void Reflect(TypeBuilder<MobileDevelopingKit>& b);
    void Start() override;

    void RateUs();
    void Share();
    void ShareConfig(const std::string& TextToShare, const std::string& SubjectOfTheMessage);
};

}  // namespace tw
