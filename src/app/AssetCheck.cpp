/*
 * Loads the JSON files under the assets folder, each by the route its folder or name selects, then
 * reads the sounds and compares them with the effects the game plays. Failures are counted through
 * a log sink: a file is marked FAILED when the error count rose while it was handled. Scenes and
 * templates are built in a throwaway Engine, and CheckBindings then looks up the names their
 * buttons refer to. An in-memory PrefStore is installed for the duration and the previous one put
 * back at the end.
 */
#include "app/AssetCheck.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/EngineSettings.h"
#include "meta/NicknamesGenerator.h"
#include "platform/audio/SoundBank.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Button.h"
#include "services/Sounds.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// Starts with the object's own name and puts each parent's in front: "Accept" becomes
// "Panel/Accept", then "Canvas/Panel/Accept".
std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// Compares the exact type name; components without type information are passed over.
bool Carries(const GameObject& object, const std::string& typeName) {
    for (const auto& c : object.components())
        if (c->type() && c->type()->name == typeName) return true;
    return false;
}

// The settings files a data asset type reads, loaded through that type's own checks.
const std::string_view* DataAssetType(const std::string& name) {
    // A settings file not listed here or named in CheckAssets is only read as JSON. The table is
    // static and the loop binds by reference, so the returned pointer stays valid.
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {"settings/GameConfiguration", "GameConfiguration"},
        {"settings/Ads", "AdSettings"},
        {"settings/Store", "StoreSettings"},
    };
    for (const auto& [file, type] : kTypes)
        if (file == name) return &type;
    return nullptr;
}

}  // namespace

// One button can yield two errors, for instance a missing target and an unknown action. An unknown
// component type ends the check of that button, because the action is looked up on the type.
int CheckBindings(const std::vector<const GameObject*>& roots, const std::string& file) {
    LoadContext report(file, nullptr);
    for (const GameObject* root : roots) {
        for (const Button* button : root->GetComponentsInChildren<Button>()) {
            const std::string where = PathOf(button->gameObject()) + ".Button.";
            const GameObject* target = button->target.get();
            // A path that did not resolve was reported as the file loaded.
            if (!target) report.Error(where + "target", "no target object");
            const TypeInfo* type = TypeRegistry::Get().Find(button->component);
            if (!type) {
                report.Error(where + "component", button->component.empty()
                                                      ? "no component type named"
                                                      : "no component type " + button->component);
                continue;
            }
            if (target && !Carries(*target, type->name))
                report.Error(where + "component", "no " + type->name + " on " + PathOf(*target));
            if (!type->FindAction(button->action))
                report.Error(where + "action",
                             button->action.empty()
                                 ? "no action named"
                                 : type->name + " has no action " + button->action);
        }
    }
    return report.errorCount();
}

int CheckAssets(const std::shared_ptr<Assets>& assets) {
    std::atomic<int> errors{0};
    // The sink refers to the local counter, so it must be removed before this function returns.
    int sink = Debug::AddSink([&](LogLevel level, const std::string&) {
        if (level == LogLevel::Error) ++errors;
    });
    // Creation steps may touch the store: keep them off the player's disk.
    auto scratch = PrefStore::InMemory();
    // There may be no store installed yet; null is then what gets put back.
    PrefStore* previous = PrefStore::Installed() ? &PrefStore::Current() : nullptr;
    PrefStore::Install(scratch.get());

    // Layer names and the physics defaults that templates and scenes rely on.
    EngineSettings::Load(*assets);

    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code forms, a missing or unreadable folder ends the loop instead of throwing.
    // Names found up to then are still checked, and the error is logged below.
    for (auto it = fs::recursive_directory_iterator(assets->root(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // scenes/Main.json becomes "scenes/Main". The generic form has forward slashes on each
        // platform, which the split at '/' below relies on.
        fs::path rel = fs::relative(it->path(), assets->root());
        names.push_back(rel.replace_extension().generic_string());
    }
    if (ec) Debug::LogError("Cannot list " + assets->root().string() + ": " + ec.message());
    // Directory order is unspecified; sorting makes two reports comparable line by line.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        std::string top = name.substr(0, name.find('/'));
        int before = errors.load();
        if (top == "scenes") {
            if (auto json = assets->ReadJson(name)) {
                // A new engine per file, so that nothing built from one scene is present when the
                // next is checked.
                Engine check(assets);
                const std::string file = assets->PathOf(name).string();
                check.BuildScene(*json, file);
                // Makes the physics shapes now, as no frame runs here; errors from that step then
                // fall to this file.
                PhysicsWorld::Of(check).Sync();
                std::vector<GameObject*> roots = check.RootObjects();
                CheckBindings({roots.begin(), roots.end()}, file);
            }
        } else if (top == "templates") {
            if (TemplateRef t = assets->LoadTemplate(name)) {
                Engine check(assets);
                check.Instantiate(*t);
                PhysicsWorld::Of(check).Sync();
                // Looks at the template's own tree, not at the copy instantiated above.
                CheckBindings({&t->root()}, assets->PathOf(name).string());
            }
        } else if (const std::string_view* type = DataAssetType(name)) {
            assets->LoadAsset(*type, name);
        } else if (name == "settings/engine") {
            // Loaded a second time, so that its errors also show on a line of its own.
            EngineSettings::Load(*assets, name);
        } else if (name == "settings/Nicknames") {
            NicknamesGenerator::Load(*assets, name);
        } else {
            assets->ReadJson(name);
        }
        std::cout << (errors.load() == before ? "ok     " : "FAILED ") << name << "\n";
    }
    // Every sound reads, and every effect the game plays has its file.
    const fs::path sounds = assets->root() / "sounds";
    std::vector<std::string> wavs;
    // A missing sounds folder is not logged itself: wavs stays empty, and the effects are reported
    // missing one by one below.
    for (auto it = fs::directory_iterator(sounds, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".wav") wavs.push_back(it->path().stem().string());
    std::sort(wavs.begin(), wavs.end());
    for (const std::string& name : wavs) {
        std::string why;
        bool read = ReadWav(sounds / (name + ".wav"), &why).has_value();
        if (!read) Debug::LogError("sounds/" + name + ".wav " + why + ".");
        std::cout << (read ? "ok     " : "FAILED ") << "sounds/" << name << ".wav\n";
    }
    // Tests presence only, since a damaged file has been counted above. Sounds that are not in
    // kEffects are allowed.
    for (std::string_view effect : Sounds::kEffects) {
        if (std::find(wavs.begin(), wavs.end(), effect) != wavs.end()) continue;
        Debug::LogError("sounds/" + std::string(effect) + ".wav is missing; the game plays it.");
        std::cout << "FAILED sounds/" << effect << ".wav\n";
    }
    // Missing effects add errors but no files: 40 JSON files and 12 sounds with one effect absent
    // print 52 files and 1 error.
    std::cout << "checked " << names.size() + wavs.size() << " asset files: " << errors.load()
              << " errors\n";

    // Has to happen before scratch is destroyed on return, or the installed store would be a
    // dangling pointer.
    PrefStore::Install(previous);
    Debug::RemoveSink(sink);
    return errors.load();
}

}  // namespace tw
