#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

namespace tw {

// Every registered component type with its serialised fields and its actions, in
// registration order within a type: what a scene file may name. The scene scripts check
// against a committed copy (tools/scenegen/types.json) before they write anything.
nlohmann::ordered_json TypeList();

// The list as `tumblewick --print-types` writes it: one-space indent and a final newline,
// the form of the committed copy.
void PrintTypes(std::ostream& out);

}  // namespace tw
