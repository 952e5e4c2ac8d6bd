/*
 * Closing runs the stored action first and only then hides the screen's object.
 */
#include "meta/StuffExecutionScreen.h"

namespace tw {

void StuffExecutionScreen::Reflect(TypeBuilder<StuffExecutionScreen>& b) {
    b.Action("CloseScreen", &StuffExecutionScreen::CloseScreen);
}

void StuffExecutionScreen::CloseScreen() {
    // Called through a copy, so the action may replace or clear the member while it runs.
    if (std::function<void()> action = ToDoAfterExecution) action();
    gameObject().SetActive(false);
}

}  // namespace tw
