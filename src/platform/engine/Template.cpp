/*
 * Turns JSON object definitions into trees of GameObjects, and copies existing trees. Build works
 * out the parent's path once and hands over to BuildAt, which makes an empty object or clones a
 * template, applies the entries of the definition, attaches components and then recurses into the
 * children. Problems go to the LoadContext as messages, and loading carries on with the next entry
 * wherever it can. The caller's ObjectList owns every object made here, while the returned
 * pointers and the clone map only borrow. References read from JSON stay unset until the caller
 * runs ctx.RunDeferred().
 */
#include "platform/engine/Template.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Layers.h"

namespace tw {

using nlohmann::json;

namespace {

// The list takes ownership before the object is linked to its parent. Since a parent is placed
// before its children, the root of a tree comes first, which Template::root() relies on. Passing
// false to SetParent keeps the local pose as set, read relative to the new parent.
void Place(GameObject& object, GameObject* parent, ObjectList& out,
           std::unique_ptr<GameObject> owned) {
    out.push_back(std::move(owned));
    if (parent) object.transform().SetParent(&parent->transform(), false);
}

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// An empty parent path means a top-level object, so its path gets no leading slash: "Arm" alone,
// "Body/Arm" under "Body".
std::string Join(const std::string& parentPath, const GameObject& object) {
    return parentPath.empty() ? object.name() : parentPath + "/" + object.name();
}

// Transform, activity and layer entries shared by plain objects and template instances.
// Returns the object's path for messages; paths are built from the parent's, never by
// walking up, so a deep tree loads in time linear in its size.
std::string ApplyObjectFields(const json& def, GameObject& object, const std::string& parentPath,
                              LoadContext& ctx) {
    std::string where = Join(parentPath, object);
    ctx.location = where;
    // The name goes first and the path is rebuilt after it, so that messages about later entries,
    // and the paths of all children, carry the new name.
    if (auto it = def.find("name"); it != def.end()) {
        std::string name;
        if (FieldTraits<std::string>::Load(*it, name, ctx)) object.SetName(name);
        where = Join(parentPath, object);
        ctx.location = where;
    }
    if (auto it = def.find("active"); it != def.end()) {
        bool active = true;
        if (FieldTraits<bool>::Load(*it, active, ctx)) object.SetActive(active);
    }
    if (auto it = def.find("layer"); it != def.end()) {
        if (it->is_string()) {
            int layer = Layers::NameToLayer(it->get<std::string>());
            if (layer < 0)
                ctx.Error(where, "unknown layer " + it->get<std::string>());
            else
                object.SetLayer(layer);
        } else {
            int layer = 0;
            if (FieldTraits<int>::Load(*it, layer, ctx)) {
                // Valid numbers run from 0 to kCount - 1; anything else is reported and the object
                // keeps the layer it had.
                if (layer < 0 || layer >= Layers::kCount)
                    ctx.Error(where, "layer out of range");
                else
                    object.SetLayer(layer);
            }
        }
    }
    Transform& t = object.transform();
    if (auto it = def.find("position"); it != def.end()) {
        // Starts from the current position, which for a template instance is the one cloned from
        // the template.
        Vec3 p = t.localPosition();
        if (FieldTraits<Vec3>::Load(*it, p, ctx)) t.SetLocalPosition(p);
    }
    if (auto it = def.find("rotation"); it != def.end()) {
        float r = 0;
        if (FieldTraits<float>::Load(*it, r, ctx)) t.SetLocalRotation(r);
    }
    if (auto it = def.find("scale"); it != def.end()) {
        Vec3 s{1, 1, 1};
        // A single number scales all three axes, so 2 gives {2, 2, 2}.
        if (it->is_number()) {
            float k = 1;
            if (FieldTraits<float>::Load(*it, k, ctx)) t.SetLocalScale({k, k, k});
        } else if (it->is_array() && it->size() == 2) {
            // With two numbers z is set to 1 explicitly, because v starts at zero and would
            // flatten the object: [2, 3] gives {2, 3, 1}.
            Vec3 v{};
            if (FieldTraits<Vec3>::Load(*it, v, ctx)) t.SetLocalScale({v.x, v.y, 1});
        } else if (FieldTraits<Vec3>::Load(*it, s, ctx)) {
            t.SetLocalScale(s);
        }
    }
    return where;
}

void LoadComponent(const json& def, GameObject& object, const std::string& where,
                   LoadContext& ctx) {
    // The order of these tests matters: indexing a const json with a missing key is undefined, so
    // contains must come before def["type"].
    if (!def.is_object() || !def.contains("type") || !def["type"].is_string()) {
        ctx.Error(where, "a component needs a \"type\"");
        return;
    }
    std::string typeName = def["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
        ctx.Error(where, "unknown component type " + typeName);
        return;
    }
    // Deferred reference loads keep the addresses of this component's fields. Moving the
    // unique_ptr into the object later leaves the component where it is, so those addresses hold
    // as long as the component lives until RunDeferred().
    std::unique_ptr<Component> owned = type->create();
    Component& c = *owned;
    for (auto& [key, value] : def.items()) {
        if (key == "type") continue;
        ctx.location = where + "." + typeName + "." + key;
        // Handled ahead of the field lookup, so a registered field called "enabled" could not be
        // reached from a component entry.
        if (key == "enabled") {
            bool enabled = true;
            if (FieldTraits<bool>::Load(value, enabled, ctx)) c.SetEnabled(enabled);
            continue;
        }
        const FieldInfo* field = type->FindField(key);
        if (!field) {
            ctx.Error(ctx.location, "unknown field");
            continue;
        }
        field->load(c, value, ctx);
    }
    object.AttachComponent(std::move(owned));
}

// A template instance may change fields of the components on its root:
// "overrides": {"RollingSaw": {"MoveTime": 2}}.
void ApplyOverrides(const json& overrides, GameObject& object, const std::string& where,
                    LoadContext& ctx) {
    if (!overrides.is_object()) {
        ctx.Error(where, "\"overrides\" must map component types to fields");
        return;
    }
    for (auto& [typeName, fields] : overrides.items()) {
        Component* target = nullptr;
        // The loop does not stop at a match, so among several components of one type the last in
        // the list takes the overrides.
        for (auto& c : object.components())
            if (c->type() && c->type()->name == typeName) target = c.get();
        if (!target) {
            ctx.Error(where, "no " + typeName + " to override");
            continue;
        }
        if (!fields.is_object()) {
            ctx.Error(where + "." + typeName, "expected an object of fields");
            continue;
        }
        for (auto& [key, value] : fields.items()) {
            ctx.location = where + "." + typeName + "." + key;
            const FieldInfo* field = target->type()->FindField(key);
            if (!field)
                ctx.Error(ctx.location, "unknown field");
            else
                field->load(*target, value, ctx);
        }
    }
}

// Deeper than any scene needs, and shallow enough that loading a hostile file cannot run the
// stack out.
constexpr int kMaxDepth = 256;

}  // namespace

GameObject* ObjectFactory::BuildAt(const json& def, LoadContext& ctx, ObjectList& out,
                                   GameObject* parent, const std::string& parentPath, int depth) {
    if (!def.is_object()) {
        ctx.Error(parentPath, "an object must be a JSON object");
        return nullptr;
    }
    // The object passed to Build has depth 0, so one with 256 ancestors in the definition still
    // loads and the next level down is refused along with its subtree.
    if (depth > kMaxDepth) {
        ctx.Error(parentPath,
                  "objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
        return nullptr;
    }
    GameObject* object = nullptr;
    if (auto it = def.find("template"); it != def.end()) {
        TemplateRef source;
        ctx.location = parentPath;
        if (!FieldTraits<TemplateRef>::Load(*it, source, ctx) || !source) return nullptr;
        // An unbuilt template has an empty object list, and root() would read the front of it.
        if (!source->built()) {
            ctx.Error(parentPath, "the root of " + source->name() + " is an instance of itself");
            return nullptr;
        }
        CloneMap map;
        object = Clone(source->root(), out, map);
        if (parent) object->transform().SetParent(&parent->transform(), false);
    } else {
        auto owned = std::make_unique<GameObject>();
        object = owned.get();
        Place(*object, parent, out, std::move(owned));
    }
    // Runs after the clone, so entries of the instance win over the values copied from the
    // template.
    const std::string where = ApplyObjectFields(def, *object, parentPath, ctx);
    // Comes before the definition's own components are attached, so overrides do not reach those.
    if (auto it = def.find("overrides"); it != def.end()) ApplyOverrides(*it, *object, where, ctx);
    // Must precede the children: each child reads activeInHierarchy_ of its parent to work out its
    // own.
    object->RefreshActiveInHierarchy(!parent || parent->activeInHierarchy_);

    if (auto it = def.find("components"); it != def.end()) {
        if (!it->is_array())
            ctx.Error(where, "\"components\" must be a list");
        else
            for (const json& c : *it) LoadComponent(c, *object, where, ctx);
    }
    if (auto it = def.find("children"); it != def.end()) {
        if (!it->is_array())
            ctx.Error(where, "\"children\" must be a list");
        else
            for (const json& c : *it) BuildAt(c, ctx, out, object, where, depth + 1);
    }
    // An unknown entry is only reported; the object is already built and is still returned.
    // "comment" is accepted and has no effect.
    for (auto& [key, value] : def.items()) {
        static const char* known[] = {"name",     "active",  "layer",    "position",
                                      "rotation", "scale",   "template", "components",
                                      "children", "comment", "overrides"};
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) ctx.Error(where, "unknown entry \"" + key + "\"");
    }
    return object;
}

GameObject* ObjectFactory::Build(const json& def, LoadContext& ctx, ObjectList& out,
                                 GameObject* parent) {
    return BuildAt(def, ctx, out, parent, parent ? PathOf(*parent) : "", 0);
}

// Works in two passes: the first creates objects and components and records them in the map, the
// second copies the registered fields through it. The new root has no parent; BuildAt attaches it
// afterwards.
GameObject* ObjectFactory::Clone(const GameObject& source, ObjectList& out, CloneMap& map) {
    std::vector<std::pair<const Component*, Component*>> pairs;
    // First the whole tree and its components, so that every reference has a target.
    auto cloneTree = [&](auto& self, const GameObject& src, GameObject* parent) -> GameObject* {
        auto owned = std::make_unique<GameObject>(src.name());
        GameObject* dst = owned.get();
        dst->layer_ = src.layer_;
        dst->activeSelf_ = src.activeSelf_;
        // Computed afresh, not copied, since the clone leaves the source's ancestors behind. A
        // source that is active itself but sits under an inactive parent has false here, while its
        // clone as a root gets true.
        dst->activeInHierarchy_ = src.activeSelf_ && (!parent || parent->activeInHierarchy_);
        const Transform& st = src.transform();
        dst->transform().SetLocalPosition(st.localPosition());
        dst->transform().SetLocalRotation(st.localRotation());
        dst->transform().SetLocalScale(st.localScale());
        Place(*dst, parent, out, std::move(owned));
        map[&src] = dst;
        for (auto& c : src.components()) {
            if (!c->type_) {
                Debug::LogError("Cannot clone a component of " + src.name() +
                                " whose type is not registered.");
                continue;
            }
            std::unique_ptr<Component> copy = c->type_->create();
            copy->SetType(c->type_);
            copy->enabled_ = c->enabled_;
            // Taken before the move below empties the unique_ptr.
            Component* raw = copy.get();
            dst->AttachComponent(std::move(copy));
            map[c.get()] = raw;
            pairs.emplace_back(c.get(), raw);
        }
        for (Transform* child : st.children()) self(self, child->gameObject(), dst);
        return dst;
    };
    GameObject* root = cloneTree(cloneTree, source, nullptr);
    // Copying fields during the first pass would miss targets not cloned yet: a component on the
    // first child that refers to the second child would find no map entry and keep pointing into
    // the source tree.
    for (auto& [src, dst] : pairs)
        for (const FieldInfo& f : src->type_->fields) f.copy(*src, *dst, map);
    return root;
}

}  // namespace tw
