#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace tw {

class Assets;
class Template;
using TemplateRef = std::shared_ptr<const Template>;
// A shared data asset (settings and the like): one instance per asset name.
template <class A>
using AssetRef = std::shared_ptr<A>;

// What a field loader needs: where references point, and where to report problems.
class LoadContext {
public:
    LoadContext(std::string file, Assets* assets) : file_(std::move(file)), assets_(assets) {}

    const std::string& file() const { return file_; }
    Assets* assets() const { return assets_; }

    // One error line naming the file, the object path and the field.
    void Error(std::string_view where, std::string_view message);
    int errorCount() const { return errors_; }

    // Paths are '/'-separated names: from the template root ("." is the root itself), or
    // in a scene from a top-level object's name.
    void SetTemplateRoot(GameObject* root) { root_ = root; }
    void AddSceneObject(GameObject* object) { sceneObjects_.push_back(object); }
    GameObject* ResolvePath(std::string_view path) const;

    // References resolve after every object of the file exists.
    void Defer(std::function<void()> step) { deferred_.push_back(std::move(step)); }
    void RunDeferred();

    // Where the field being loaded sits, for messages.
    std::string location;

private:
    std::string file_;
    Assets* assets_;
    GameObject* root_ = nullptr;
    std::vector<GameObject*> sceneObjects_;
    std::vector<std::function<void()>> deferred_;
    int errors_ = 0;
};

// Source object -> clone, for remapping references inside a cloned tree.
using CloneMap = std::unordered_map<const Object*, Object*>;

// How a field type loads from JSON and copies into a clone. Specialised per type below.
template <class F, class = void>
struct FieldTraits;

#define TW_PLAIN_FIELD(T)                                                      \
    template <>                                                                \
    struct FieldTraits<T> {                                                    \
        static bool Load(const nlohmann::json& j, T& out, LoadContext& ctx);   \
        static void Copy(const T& src, T& dst, const CloneMap&) { dst = src; } \
    };
TW_PLAIN_FIELD(bool)
TW_PLAIN_FIELD(int)
TW_PLAIN_FIELD(float)
TW_PLAIN_FIELD(double)
TW_PLAIN_FIELD(std::string)
TW_PLAIN_FIELD(Vec2)
TW_PLAIN_FIELD(Vec3)
TW_PLAIN_FIELD(Color)
TW_PLAIN_FIELD(TemplateRef)
#undef TW_PLAIN_FIELD

namespace detail {
bool LoadPath(const nlohmann::json& j, std::string& path, LoadContext& ctx);
void ReportMissing(LoadContext& ctx, const std::string& where, const std::string& path,
                   const char* what);
bool LoadAssetName(const nlohmann::json& j, std::string& name, LoadContext& ctx);
std::shared_ptr<void> LoadAsset(LoadContext& ctx, std::type_index type, const std::string& name);
}  // namespace detail

// References to objects and components: a path string (or null) in the file.
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static bool Load(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx);
    static void Copy(const Ref<T>& src, Ref<T>& dst, const CloneMap& map) {
        T* target = src.get();
        auto it = map.find(target);
        dst = it != map.end() ? static_cast<T*>(it->second) : target;
    }
};

template <class T>
bool FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>>::Load(
    const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
    std::string path;
    if (!detail::LoadPath(j, path, ctx)) return false;
    if (path.empty()) {
        out = nullptr;
        return true;
    }
    std::string where = ctx.location;
    ctx.Defer([&out, &ctx, path, where] {
        GameObject* object = ctx.ResolvePath(path);
        if constexpr (std::is_same_v<T, GameObject>) {
            if (!object) return detail::ReportMissing(ctx, where, path, "object");
            out = object;
        } else {
            T* component = object ? object->GetComponent<T>() : nullptr;
            if (!component)
                return detail::ReportMissing(ctx, where, path, object ? "component" : "object");
            out = component;
        }
    });
    return true;
}

template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<!std::is_same_v<A, const Template>>> {
    static bool Load(const nlohmann::json& j, std::shared_ptr<A>& out, LoadContext& ctx) {
        std::string name;
        if (!detail::LoadAssetName(j, name, ctx)) return false;
        if (name.empty()) {
            out.reset();
            return true;
        }
        out = std::static_pointer_cast<A>(detail::LoadAsset(ctx, typeid(A), name));
        return out != nullptr;
    }
    static void Copy(const std::shared_ptr<A>& src, std::shared_ptr<A>& dst, const CloneMap&) {
        dst = src;
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static bool Load(const nlohmann::json& j, std::vector<E>& out, LoadContext& ctx);
    static void Copy(const std::vector<E>& src, std::vector<E>& dst, const CloneMap& map) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) FieldTraits<E>::Copy(src[i], dst[i], map);
    }
};

namespace detail {
bool CheckArray(const nlohmann::json& j, LoadContext& ctx);
size_t ArraySize(const nlohmann::json& j);
const nlohmann::json& ArrayAt(const nlohmann::json& j, size_t i);
}  // namespace detail

template <class E>
bool FieldTraits<std::vector<E>>::Load(const nlohmann::json& j, std::vector<E>& out,
                                       LoadContext& ctx) {
    if (!detail::CheckArray(j, ctx)) return false;
    // Deferred reference loads keep addresses into the vector: size it once, up front.
    out.clear();
    out.resize(detail::ArraySize(j));
    bool ok = true;
    std::string base = ctx.location;
    for (size_t i = 0; i < out.size(); ++i) {
        ctx.location = base + "[" + std::to_string(i) + "]";
        ok = FieldTraits<E>::Load(detail::ArrayAt(j, i), out[i], ctx) && ok;
    }
    ctx.location = base;
    return ok;
}

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const nlohmann::json&, LoadContext&)> load;
    std::function<void(const Component&, Component&, const CloneMap&)> copy;
};

struct ActionInfo {
    std::string name;
    std::function<void(Component&)> invoke;
};

// A component type as the engine knows it: its name, how to make one, its fields and
// its named actions (what buttons and tests can call).
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    // 1, 2, 3... in the order of registration; 0 is no registered type.
    uint32_t index = 0;
    int executionOrder = 0;
    uint8_t hooks = kAllStepHooks;  // the per-step hooks the type overrides
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<ActionInfo> actions;

    const FieldInfo* FindField(std::string_view field) const;
    const ActionInfo* FindAction(std::string_view action) const;
};

namespace detail {
bool LoadEnum(const nlohmann::json& j, int& out,
              const std::vector<std::pair<std::string, int>>& names, LoadContext& ctx);
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A serialised field: loaded from templates and copied into clones. Fields that are
    // not declared here are runtime state and start from their construction value.
    template <class F, class B>
    TypeBuilder& Field(std::string name, F B::*member) {
        static_assert(std::is_base_of_v<B, T>);
        info_.fields.push_back(
            FieldInfo{std::move(name),
                      [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                          return FieldTraits<F>::Load(j, static_cast<T&>(c).*member, ctx);
                      },
                      [member](const Component& src, Component& dst, const CloneMap& map) {
                          FieldTraits<F>::Copy(static_cast<const T&>(src).*member,
                                               static_cast<T&>(dst).*member, map);
                      }});
        return *this;
    }

    // An enum field written by name in the file.
    template <class E, class B>
    TypeBuilder& Enum(std::string name, E B::*member,
                      std::vector<std::pair<std::string, E>> names) {
        static_assert(std::is_enum_v<E>);
        std::vector<std::pair<std::string, int>> table;
        for (auto& [n, v] : names) table.emplace_back(n, static_cast<int>(v));
        info_.fields.push_back(
            FieldInfo{std::move(name),
                      [member, table](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                          int v = static_cast<int>(static_cast<T&>(c).*member);
                          if (!detail::LoadEnum(j, v, table, ctx)) return false;
                          static_cast<T&>(c).*member = static_cast<E>(v);
                          return true;
                      },
                      [member](const Component& src, Component& dst, const CloneMap&) {
                          static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
                      }});
        return *this;
    }

    template <class B>
    TypeBuilder& Action(std::string name, void (B::*method)()) {
        static_assert(std::is_base_of_v<B, T>);
        info_.actions.push_back(ActionInfo{
            std::move(name), [method](Component& c) { (static_cast<T&>(c).*method)(); }});
        return *this;
    }

    // Lower runs first in every step; the default is 0.
    TypeBuilder& ExecutionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

private:
    TypeInfo& info_;
};

// Every component type, by name. Each library registers its types once at start-up.
class TypeRegistry {
public:
    static TypeRegistry& Get();

    // Registers T (default-constructible) under `name`; T::Reflect(TypeBuilder<T>&) is
    // called when T has one. Registering a type again is a no-op.
    template <class T>
    TypeBuilder<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto [info, fresh] = Insert(std::move(name), typeid(T), [] {
            return std::unique_ptr<Component>(std::make_unique<T>());
        });
        TypeBuilder<T> builder(*info);
        if (fresh) {
            info->hooks = StepHooksOf<T>();
            if constexpr (requires { T::Reflect(builder); }) T::Reflect(builder);
        }
        return builder;
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    const TypeInfo* Find() const {
        return Find(typeid(T));
    }
    std::vector<const TypeInfo*> All() const;

private:
    std::pair<TypeInfo*, bool> Insert(std::string name, std::type_index type,
                                      std::function<std::unique_ptr<Component>()> create);

    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

}  // namespace tw
