#pragma once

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
    // Closes the popup unanswered: nothing is reported or stored, so the flow may offer it
    // again within its limits (the show was already counted when it opened).
    void NotNow();

    // The popup's button that gives `stars` (1 to 5), null if it has none: for the bot.
    Button* StarButton(int stars) const;
    int rating() const { return Rating; }

private:
    int Rating = 0;
    bool closed_ = false;
};

}  // namespace tw
