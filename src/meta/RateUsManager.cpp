/*
 * Turns a tap on a star into a finished rating. Each star action sets Rating and calls FillStars,
 * which lights the stars, reports the rating, either opens the store page or thanks the player,
 * stores the rating and schedules the popup's removal. NotNow is the other way out: it sets
 * closed_ and destroys the popup at once, and FillStars checks closed_ before doing anything.
 */
#include "meta/RateUsManager.h"

#include "meta/StorePage.h"
#include "platform/engine/Engine.h"
#include "platform/render/Button.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"
#include "services/AnalyticSystem.h"
#include "settings/GameConfiguration.h"
#include "settings/SceneRoot.h"

namespace tw {

// The action strings are more than labels: StarButton builds the same "Fill1Star" to "Fill5Star"
// names to find a button, so renaming one here means changing it there and in the buttons that use
// it.
void RateUsManager::Reflect(TypeBuilder<RateUsManager>& b) {
    b.Field("PopupText", &RateUsManager::PopupText)
        .Field("star1_filled", &RateUsManager::star1_filled)
        .Field("star2_filled", &RateUsManager::star2_filled)
        .Field("star3_filled", &RateUsManager::star3_filled)
        .Field("star4_filled", &RateUsManager::star4_filled)
        .Field("star5_filled", &RateUsManager::star5_filled)
        .Field("star1", &RateUsManager::star1)
        .Field("star2", &RateUsManager::star2)
        .Field("star3", &RateUsManager::star3)
        .Field("star4", &RateUsManager::star4)
        .Field("star5", &RateUsManager::star5)
        .Field("DestroyDelay", &RateUsManager::DestroyDelay)
        .Field("StoreSettings", &RateUsManager::StoreSettings)
        .Action("Fill1Star", &RateUsManager::Fill1Star)
        .Action("Fill2Star", &RateUsManager::Fill2Star)
        .Action("Fill3Star", &RateUsManager::Fill3Star)
        .Action("Fill4Star", &RateUsManager::Fill4Star)
        .Action("Fill5Star", &RateUsManager::Fill5Star)
        .Action("AcceptPositiveFeedback", &RateUsManager::AcceptPositiveFeedback)
        .Action("AcceptNegativeFeedback", &RateUsManager::AcceptNegativeFeedback)
        .Action("RateUs", &RateUsManager::RateUs)
        .Action("NotNow", &RateUsManager::NotNow);
}

// Rating has to be set before FillStars runs, as FillStars takes no argument and reads everything
// from it. The other four differ only in the number.
void RateUsManager::Fill1Star() {
    Rating = 1;
    FillStars();
}
void RateUsManager::Fill2Star() {
    Rating = 2;
    FillStars();
}
void RateUsManager::Fill3Star() {
    Rating = 3;
    FillStars();
}
void RateUsManager::Fill4Star() {
    Rating = 4;
    FillStars();
}
void RateUsManager::Fill5Star() {
    Rating = 5;
    FillStars();
}

void RateUsManager::FillStars() {
    if (closed_) return;  // a star under the finger that closed it
    // Never switched off again: a lower second answer leaves the earlier stars lit.
    const Ref<Image>* filled[] = {&star1_filled, &star2_filled, &star3_filled, &star4_filled,
                                  &star5_filled};
    // Stars 1 to Rating are switched on: a rating of 3 passes for k = 1, 2 and 3 and activates
    // filled[0] to filled[2]. A star that is not set is skipped.
    for (int k = 1; k <= 5; ++k)
        if (Rating >= k)
            if (Image* star = filled[k - 1]->get()) star->gameObject().SetActive(true);
    AnalyticSystem::ReportUserRating(Rating);
    // The line lies between 3 and 4: a 3 changes the popup's text, a 4 goes to the store page.
    if (Rating < 4)
        AcceptNegativeFeedback();
    else
        RateUs();
    PlayerProfile::SetGivenRating(Rating);
    // The delayed destroy leaves the lit stars and the thanks on screen for DestroyDelay seconds,
    // 1 by default.
    engine().Destroy(&gameObject(), DestroyDelay);
}

void RateUsManager::NotNow() {
    // Once a star is tapped the delayed destroy is already scheduled, so this leaves it to run its
    // time.
    if (closed_ || Rating > 0) return;  // an answer already closes it
    closed_ = true;
    engine().Destroy(&gameObject());
}

void RateUsManager::AcceptPositiveFeedback() {
    RateUs();
}

// Changes only the text. Storing the rating and removing the popup are left to FillStars, so
// calling this action by itself does neither.
void RateUsManager::AcceptNegativeFeedback() {
    if (Text* text = PopupText.get()) text->text = kThanksText;
}

void RateUsManager::RateUs() {
    OpenStorePage(StoreSettings.get(), SceneRoot::Configuration().PlayStoreID());
}

// Finds the button by what it does and not by its place: its action must be the star's name and
// its target this object. StarButton(3) looks for "Fill3Star"; a number outside 1 to 5 gives a
// name that Reflect does not register.
Button* RateUsManager::StarButton(int stars) const {
    const std::string action = "Fill" + std::to_string(stars) + "Star";
    for (Button* button : gameObject().GetComponentsInChildren<Button>())
        if (button->action == action && button->target.get() == &gameObject()) return button;
    return nullptr;
}

}  // namespace tw
