/*
 * Reads the engine's settings from JSON and checks each entry before using it. Load returns the
 * time values in the struct, for ApplyTo to hand to an engine later, but writes physics values
 * straight into the shared PhysicsSettings defaults and layer names into Layers. Layer names are
 * set before the entries that look layers up by name, and that order must stay.
 */
#include "app/EngineSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/physics/PhysicsSettings.h"

namespace tw {

using nlohmann::json;

namespace {

constexpr double kMaxGravity = 1000;  // m/s², a hundred times the Earth's

// Writes a limit for an error message, whole numbers without a decimal point: 1000 gives 1000 and
// 0.1 gives 0.1.
std::string Text(double x) {
    return x == std::floor(x) ? std::to_string(static_cast<long long>(x)) : json(x).dump();
}

// Holds a reference to the parsed root, which must outlive it; Load keeps both in the same scope.
class Reader {
public:
    Reader(const json& root, std::string file) : root_(root), file_(std::move(file)) {}

    // Null means there is nothing to read: silently for an absent section, after an error for one
    // of the wrong type.
    const json* Section(const char* name) {
        auto it = root_.find(name);
        if (it == root_.end()) return nullptr;
        if (!it->is_object()) {
            Error(name, "expected an object");
            return nullptr;
        }
        return &*it;
    }
    // Out of range is refused like a wrong type: Box2D and the frame loop hang or spin on
    // such values instead of failing. `above` makes the low end exclusive.
    template <class T>
    void Number(const json* section, const char* sectionName, const char* key, T& out, double lo,
                double hi, bool above = false) {
        // An absent key is no error here; out keeps the default it came in with.
        if (!section || !section->contains(key)) return;
        const json& v = (*section)[key];
        // A whole-number setting refuses 8.0 as well as 8.5, since JSON numbers with a decimal
        // point are not integers to the parser.
        bool ok = std::is_integral_v<T> ? v.is_number_integer() : v.is_number();
        double x = ok ? v.get<double>() : 0;
        // The range is tested on the double before the conversion to T, so 5000000000 for an int
        // is refused rather than squeezed in. With above set, a fixedDeltaTime of 0 is refused and
        // 0.1 still passes.
        if (ok && std::isfinite(x) && (above ? x > lo : x >= lo) && x <= hi)
            out = v.get<T>();
        else
            Error(std::string(sectionName) + "." + key,
                  std::string(std::is_integral_v<T> ? "expected a whole number"
                                                    : "expected a number") +
                      (above ? " above " : " from ") + Text(lo) +
                      (above ? " and at most " : " to ") + Text(hi) + ", found " + v.dump());
    }
    void Error(const std::string& where, const std::string& what) {
        Debug::LogError(file_ + ": " + where + ": " + what + "; keeping the default.");
    }

private:
    const json& root_;
    std::string file_;
};

}  // namespace

EngineSettings EngineSettings::Load(Assets& assets, const std::string& name) {
    EngineSettings s;
    auto root = assets.ReadJson(name);
    if (!root || !root->is_object()) {
        // A null root returns the defaults without a message from here. In both cases physics and
        // layers are left untouched.
        if (root) Debug::LogError(assets.PathOf(name).string() + ": expected a JSON object.");
        return s;
    }
    Reader r(*root, assets.PathOf(name).string());
    if (const json* t = r.Section("time")) {
        r.Number(t, "time", "fixedDeltaTime", s.fixedDeltaTime, 0, 0.1, true);
        r.Number(t, "time", "maximumDeltaTime", s.maximumDeltaTime, 0, 10, true);
        r.Number(t, "time", "maxStepsPerFrame", s.maxStepsPerFrame, 1, 64);
        r.Number(t, "time", "targetFrameRate", s.targetFrameRate, 0, 1000);
    }
    // A reference, so each accepted value below takes effect process-wide at once, even if a later
    // entry is refused.
    PhysicsSettings& physics = PhysicsSettings::Defaults();
    if (const json* p = r.Section("physics")) {
        if (p->contains("gravity")) {
            const json& g = (*p)["gravity"];
            // Both components must pass, or the pair is refused as a whole and the earlier gravity
            // stays.
            auto sane = [](const json& c) {
                return c.is_number() && std::abs(c.get<double>()) <= kMaxGravity;
            };
            if (g.is_array() && g.size() == 2 && sane(g[0]) && sane(g[1]))
                physics.gravity = {g[0].get<float>(), g[1].get<float>()};
            else
                r.Error("physics.gravity",
                        "expected [x, y], each from -1000 to 1000, found " + g.dump());
        }
        r.Number(p, "physics", "velocityIterations", physics.velocityIterations, 1, 100);
        r.Number(p, "physics", "positionIterations", physics.positionIterations, 1, 100);
        if (p->contains("queriesHitTriggers")) {
            const json& q = (*p)["queriesHitTriggers"];
            if (q.is_boolean())
                physics.queriesHitTriggers = q.get<bool>();
            else
                r.Error("physics.queriesHitTriggers", "expected true or false");
        }
        if (p->contains("layers")) {
            const json& l = (*p)["layers"];
            std::vector<std::string> names;
            // The names are collected first and set only if the whole list is good; the first
            // entry that is not a string ends the loop.
            bool ok = l.is_array() && l.size() <= Layers::kCount;
            for (size_t i = 0; ok && i < l.size(); ++i) {
                ok = l[i].is_string();
                if (ok) names.push_back(l[i].get<std::string>());
            }
            if (ok)
                Layers::SetNames(names);
            else
                r.Error("physics.layers", "expected a list of at most 16 names");
        }
        if (p->contains("raycastLayers")) {
            const json& l = (*p)["raycastLayers"];
            // One bit per layer: layers 0 and 2 give binary 101, which is 5. An empty list is
            // accepted and gives 0, while a single unknown name discards the whole mask.
            uint32_t mask = 0;
            bool ok = l.is_array();
            for (size_t i = 0; ok && i < l.size(); ++i) {
                int layer = l[i].is_string() ? Layers::NameToLayer(l[i].get<std::string>()) : -1;
                ok = layer >= 0;
                if (ok) mask |= 1u << layer;
            }
            if (ok)
                physics.raycastMask = mask;
            else
                r.Error("physics.raycastLayers", "expected a list of layer names");
        }
        if (p->contains("ignore")) {
            const json& pairs = (*p)["ignore"];
            if (!pairs.is_array())
                r.Error("physics.ignore", "expected a list of [layer, layer] pairs");
            // Anything but an array is swapped for an empty one, so the loop does nothing after
            // the error above. Here a bad pair is skipped on its own and the good ones still
            // apply.
            for (const json& pair : pairs.is_array() ? pairs : json::array()) {
                // Stays -1 for a malformed pair, so that it is refused by the same test as an
                // unknown name.
                int a = -1, b = -1;
                if (pair.is_array() && pair.size() == 2 && pair[0].is_string() &&
                    pair[1].is_string()) {
                    a = Layers::NameToLayer(pair[0].get<std::string>());
                    b = Layers::NameToLayer(pair[1].get<std::string>());
                }
                if (a < 0 || b < 0)
                    r.Error("physics.ignore", "not a pair of layer names: " + pair.dump());
                else
                    physics.IgnoreLayerCollision(a, b);
            }
        }
    }
    return s;
}

// Hands over the time values alone, as Load has already applied physics and layers.
void EngineSettings::ApplyTo(Engine& engine) const {
    Time& t = engine.time();
    t.SetFixedDeltaTime(fixedDeltaTime);
    t.SetMaximumDeltaTime(maximumDeltaTime);
    t.SetMaxStepsPerFrame(maxStepsPerFrame);
    t.SetTargetFrameRate(targetFrameRate);
}

}  // namespace tw
