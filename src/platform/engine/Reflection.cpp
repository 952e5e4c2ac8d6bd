/*
 * Turns parsed JSON into typed values and keeps the table of component types. The FieldTraits
 * loaders return true on success; on a mismatch they go through Fail, which reports at the
 * context's current location and returns false, so an error is counted and logged while the caller
 * decides whether to go on. Work that has to wait sits in the LoadContext until RunDeferred.
 * TypeRegistry owns each TypeInfo under its name and indexes it by C++ type as well.
 */
#include "platform/engine/Reflection.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"

namespace tw {

using nlohmann::json;

void LoadContext::Error(std::string_view where, std::string_view message) {
    ++errors_;
    std::string line = file_;
    if (!where.empty()) line += ": " + std::string(where);
    line += ": " + std::string(message);
    Debug::LogError(line);
}

// With a root set, the whole path is searched from the root's transform. Otherwise the first
// segment must name a scene object and the rest is searched below it: "Door/Hinge" finds object
// "Door", then "Hinge" under it.
GameObject* LoadContext::ResolvePath(std::string_view path) const {
    if (root_) {
        Transform* t = root_->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* o : sceneObjects_) {
        if (o->name() != first) continue;
        if (slash == std::string_view::npos) return o;
        Transform* t = o->transform().Find(path.substr(slash + 1));
        // The first object with the name decides: if the rest is not found under it, a later
        // object of the same name is not tried.
        return t ? &t->gameObject() : nullptr;
    }
    return nullptr;
}

void LoadContext::RunDeferred() {
    // A deferred step may load another file that defers more work of its own context,
    // never of this one, so a plain loop is enough.
    for (size_t i = 0; i < deferred_.size(); ++i) deferred_[i]();
    // Emptied so that a second call does not repeat the steps.
    deferred_.clear();
}

namespace {

bool Fail(LoadContext& ctx, const char* expected, const json& j) {
    ctx.Error(ctx.location, std::string("expected ") + expected + ", found " + j.dump());
    return false;
}

// Past float range a number would load as an infinity and spread through every sum it joins.
bool Number(const json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // Written as a negated <= so that NaN, for which every comparison is false, is refused along
    // with values such as 1e39. `out` is untouched on failure.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool FieldTraits<bool>::Load(const json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) return Fail(ctx, "true or false", j);
    out = j.get<bool>();
    return true;
}

bool FieldTraits<int>::Load(const json& j, int& out, LoadContext& ctx) {
    // The parser stores 3.0 as a floating-point number, so it is refused here even though its
    // value is whole.
    if (!j.is_number_integer()) return Fail(ctx, "a whole number", j);
    // Read as 64 bits so the range can be tested before narrowing: 3000000000 is reported, not
    // wrapped to a negative int.
    auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return Fail(ctx, "a 32-bit whole number", j);
    out = static_cast<int>(v);
    return true;
}

bool FieldTraits<float>::Load(const json& j, float& out, LoadContext& ctx) {
    // Number fails both for a non-number and for one out of range; asking is_number again picks
    // the matching message.
    if (!Number(j, out))
        return Fail(ctx, j.is_number() ? "a number within float range" : "a number", j);
    return true;
}

bool FieldTraits<double>::Load(const json& j, double& out, LoadContext& ctx) {
    if (!j.is_number()) return Fail(ctx, "a number", j);
    out = j.get<double>();
    return true;
}

bool FieldTraits<std::string>::Load(const json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) return Fail(ctx, "a text", j);
    out = j.get<std::string>();
    return true;
}

bool FieldTraits<Vec2>::Load(const json& j, Vec2& out, LoadContext& ctx) {
    if (j.is_array() && j.size() == 2 && Number(j[0], out.x) && Number(j[1], out.y)) return true;
    return Fail(ctx, "[x, y]", j);
}

bool FieldTraits<Vec3>::Load(const json& j, Vec3& out, LoadContext& ctx) {
    // Filled in a local so a failure halfway leaves `out` as it was. With two numbers, z keeps
    // what Vec3{} gives it.
    Vec3 v{};
    // The size tests must come before the indexing, since a const json array does not check its
    // bounds.
    if (j.is_array() && (j.size() == 2 || j.size() == 3) && Number(j[0], v.x) &&
        Number(j[1], v.y) && (j.size() == 2 || Number(j[2], v.z))) {
        out = v;
        return true;
    }
    return Fail(ctx, "[x, y] or [x, y, z]", j);
}

bool FieldTraits<Color>::Load(const json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            // Alpha starts at 1 because "#rrggbb" fills only the first three channels.
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // Takes one pair of digits per pass, skipping the '#'. "#ff8000" gives 255, 128 and 0,
            // so about 1, 0.502 and 0 after the division.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) ok = false;
                ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {ch[0], ch[1], ch[2], ch[3]};
                return true;
            }
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Array channels are taken as they are, with no clamping to 0..1; with three numbers,
        // alpha keeps what Color{} gives it.
        Color c{};
        if (Number(j[0], c.r) && Number(j[1], c.g) && Number(j[2], c.b) &&
            (j.size() == 3 || Number(j[3], c.a))) {
            out = c;
            return true;
        }
    }
    return Fail(ctx, "\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]", j);
}

bool FieldTraits<TemplateRef>::Load(const json& j, TemplateRef& out, LoadContext& ctx) {
    // Null is a valid value meaning no template, so it clears the reference without an error.
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_string()) return Fail(ctx, "a template name", j);
    if (!ctx.assets()) {
        ctx.Error(ctx.location, "templates cannot be loaded here");
        return false;
    }
    out = ctx.assets()->LoadTemplate(j.get<std::string>());
    if (!out) {
        ctx.Error(ctx.location, "no template " + j.get<std::string>());
        return false;
    }
    return true;
}

namespace detail {

bool LoadPath(const json& j, std::string& path, LoadContext& ctx) {
    if (j.is_null()) {
        path.clear();
        return true;
    }
    if (!j.is_string()) return Fail(ctx, "an object path", j);
    path = j.get<std::string>();
    // An empty path is what null produces, so an empty text becomes "." to keep the two apart.
    if (path.empty()) path = ".";
    return true;
}

// Reports at the `where` passed in, not at ctx.location as the loaders do.
void ReportMissing(LoadContext& ctx, const std::string& where, const std::string& path,
                   const char* what) {
    ctx.Error(where, std::string("no ") + what + " at " + path);
}

// Unlike LoadPath, null and an empty text both end as an empty name.
bool LoadAssetName(const json& j, std::string& name, LoadContext& ctx) {
    if (j.is_null()) {
        name.clear();
        return true;
    }
    if (!j.is_string()) return Fail(ctx, "an asset name", j);
    name = j.get<std::string>();
    return true;
}

// The result is untyped, so the caller must cast it to the same type it passed as `type`. Null
// means an error has already been reported.
std::shared_ptr<void> LoadAsset(LoadContext& ctx, std::type_index type, const std::string& name) {
    if (!ctx.assets()) {
        ctx.Error(ctx.location, "assets cannot be loaded here");
        return nullptr;
    }
    auto asset = ctx.assets()->LoadAsset(type, name);
    if (!asset) ctx.Error(ctx.location, "no asset " + name);
    return asset;
}

bool CheckArray(const json& j, LoadContext& ctx) {
    return j.is_array() || Fail(ctx, "a list", j);
}

// Call CheckArray first: size() also answers for other values, giving 0 for null and the member
// count for an object.
size_t ArraySize(const json& j) {
    return j.size();
}

// `i` must be below ArraySize(j).
const json& ArrayAt(const json& j, size_t i) {
    return j[i];
}

// Names match exactly, case included, and the first match wins. A non-text value or an unknown
// name gets an error listing the choices, such as "expected one of Idle, Walk".
bool LoadEnum(const json& j, int& out, const std::vector<std::pair<std::string, int>>& names,
              LoadContext& ctx) {
    if (j.is_string()) {
        for (auto& [n, v] : names)
            if (n == j.get<std::string>()) {
                out = v;
                return true;
            }
    }
    std::string options;
    for (auto& [n, v] : names) options += (options.empty() ? "" : ", ") + n;
    return Fail(ctx, ("one of " + options).c_str(), j);
}

}  // namespace detail

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const ActionInfo* TypeInfo::FindAction(std::string_view action) const {
    for (const ActionInfo& a : actions)
        if (a.name == action) return &a;
    return nullptr;
}

// Built on the first call, so it can be used from other files' static initialisers whatever order
// they run in.
TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

// Returns the entry and whether it is new. A name already taken gives back the existing entry with
// false, and the `type` and `create` passed in are dropped.
std::pair<TypeInfo*, bool> TypeRegistry::Insert(
    std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> create) {
    auto it = byName_.find(name);
    if (it != byName_.end()) return {it->second.get(), false};
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    // Counted before the insertion, so the first type gets 1 and no registered type has index 0.
    info->index = static_cast<uint32_t>(byName_.size() + 1);
    info->create = std::move(create);
    // Taken before ownership moves into the map; the TypeInfo stays at the same address, so the
    // pointer remains good.
    TypeInfo* raw = info.get();
    byName_.emplace(std::move(name), std::move(info));
    // If one C++ type is registered under two names, lookup by type gives the later entry, while
    // both names still work.
    byType_[type] = raw;
    return {raw, true};
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// Follows the iteration order of byName_, which need not be the order of `index`. The registry
// still owns the entries.
std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, info] : byName_) out.push_back(info.get());
    return out;
}

}  // namespace tw
