#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// A screen an item may show when used; closing it runs what the item asked for.
class StuffExecutionScreen : public Component {
public:
    std::function<void()> ToDoAfterExecution;

    static void Reflect(TypeBuilder<StuffExecutionScreen>& b);
    void CloseScreen();
};

}  // namespace tw
