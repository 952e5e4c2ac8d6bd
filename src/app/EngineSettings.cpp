#include "app/EngineSettings.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/physics/PhysicsSettings.h"

namespace tw {

using nlohmann::json;

namespace {

class Reader {
public:
    Reader(const json& root, std::string file) : root_(root), file_(std::move(file)) {}

    const json* Section(const char* name) {
        auto it = root_.find(name);
        if (it == root_.end()) return nullptr;
        if (!it->is_object()) {
            Error(name, "expected an object");
            return nullptr;
        }
        return &*it;
    }
    template <class T>
    void Number(const json* section, const char* sectionName, const char* key, T& out) {
        if (!section || !section->contains(key)) return;
        const json& v = (*section)[key];
        bool ok = std::is_integral_v<T> ? v.is_number_integer() : v.is_number();
        if (ok)
            out = v.get<T>();
        else
            Error(std::string(sectionName) + "." + key, "expected a number, found " + v.dump());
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
        if (root) Debug::LogError(assets.PathOf(name).string() + ": expected a JSON object.");
        return s;
    }
    Reader r(*root, assets.PathOf(name).string());
    if (const json* t = r.Section("time")) {
        r.Number(t, "time", "fixedDeltaTime", s.fixedDeltaTime);
        r.Number(t, "time", "maximumDeltaTime", s.maximumDeltaTime);
        r.Number(t, "time", "maxStepsPerFrame", s.maxStepsPerFrame);
        r.Number(t, "time", "targetFrameRate", s.targetFrameRate);
        if (s.fixedDeltaTime <= 0) {
            r.Error("time.fixedDeltaTime", "must be above 0");
            s.fixedDeltaTime = 0.02f;
        }
    }
    PhysicsSettings& physics = PhysicsSettings::Defaults();
    if (const json* p = r.Section("physics")) {
        if (p->contains("gravity")) {
            const json& g = (*p)["gravity"];
            if (g.is_array() && g.size() == 2 && g[0].is_number() && g[1].is_number())
                physics.gravity = {g[0].get<float>(), g[1].get<float>()};
            else
                r.Error("physics.gravity", "expected [x, y]");
        }
        r.Number(p, "physics", "velocityIterations", physics.velocityIterations);
        r.Number(p, "physics", "positionIterations", physics.positionIterations);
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
            for (const json& pair : pairs.is_array() ? pairs : json::array()) {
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

void EngineSettings::ApplyTo(Engine& engine) const {
    Time& t = engine.time();
    t.SetFixedDeltaTime(fixedDeltaTime);
    t.SetMaximumDeltaTime(maximumDeltaTime);
    t.SetMaxStepsPerFrame(maxStepsPerFrame);
    t.SetTargetFrameRate(targetFrameRate);
}

}  // namespace tw
