/*
 * Refills the quest panel whenever this component is enabled or Refresh() is called; without a
 * manager it does nothing.
 */
#include "meta/QuestPanelRefresh.h"

#include "meta/DailyQuestsManager.h"

namespace tw {

void QuestPanelRefresh::Reflect(TypeBuilder<QuestPanelRefresh>& b) {
    b.Field("Quests", &QuestPanelRefresh::Quests);
}

void QuestPanelRefresh::OnEnable() {
    Refresh();
}

void QuestPanelRefresh::Refresh() {
    if (DailyQuestsManager* quests = Quests.get()) quests->FillPanel();
}

}  // namespace tw
