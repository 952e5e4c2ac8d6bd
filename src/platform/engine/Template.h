#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

namespace tw {

using ObjectList = std::vector<std::unique_ptr<GameObject>>;

// A loaded object tree that is never run itself: instantiating it clones the tree.
class Template {
public:
    const std::string& name() const { return name_; }
    GameObject& root() const { return *objects_.front(); }
    // False while its own root is still being read, as when the root is an instance of it.
    bool built() const { return !objects_.empty(); }

private:
    friend class Assets;
    std::string name_;
    ObjectList objects_;  // the root first
};

// Builds object trees from their JSON form and clones them. The JSON form of an object:
//   {"name": "Arm", "active": true, "layer": "Character", "position": [x, y, z],
//    "rotation": degrees, "scale": [x, y, z],
//    "components": [{"type": "HingeJoint2D", "<field>": value, ...}],
//    "children": [ ... ]}
// or an instance of a template: {"template": "templates/x", "name": ..., "position": ...}.
class ObjectFactory {
public:
    // Creates the object (and its subtree) into `out`, under `parent` when given. The
    // objects are not started; references resolve when ctx.RunDeferred() runs.
    static GameObject* Build(const nlohmann::json& def, LoadContext& ctx, ObjectList& out,
                             GameObject* parent);
    // Clones `source` and its subtree into `out`; references into the tree are remapped to
    // the clone, references outside it are kept.
    static GameObject* Clone(const GameObject& source, ObjectList& out, CloneMap& map);

private:
    static GameObject* BuildAt(const nlohmann::json& def, LoadContext& ctx, ObjectList& out,
                               GameObject* parent, const std::string& parentPath, int depth);
};

}  // namespace tw
