/*
 * Builds the list of registered component types from the reflection registry and prints it as
 * JSON.
 */
#include "app/TypeList.h"

#include "platform/engine/Reflection.h"

namespace tw {

nlohmann::ordered_json TypeList() {
    nlohmann::ordered_json types = nlohmann::ordered_json::object();
    for (const TypeInfo* type : TypeRegistry::Get().All()) {
        // Starting from an explicit array makes a type without fields print as [] and not null.
        nlohmann::ordered_json fields = nlohmann::ordered_json::array();
        for (const FieldInfo& f : type->fields) fields.push_back(f.name);
        nlohmann::ordered_json actions = nlohmann::ordered_json::array();
        for (const ActionInfo& a : type->actions) actions.push_back(a.name);
        // Types are keyed by name, so a second one with the same name would replace the first.
        types[type->name] = {{"fields", std::move(fields)}, {"actions", std::move(actions)}};
    }
    return {{"comment",
             "The component types the game registers. Written by tumblewick --print-types "
             "(scripts/update-types); tools/build_assets.py checks the scenes against it."},
            {"types", std::move(types)}};
}

void PrintTypes(std::ostream& out) {
    out << TypeList().dump(1) << "\n";
}

}  // namespace tw
