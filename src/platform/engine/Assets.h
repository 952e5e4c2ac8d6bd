#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/Template.h"

namespace tw {

// The shipped data under assets/. Names are paths relative to the root without ".json"
// ("templates/effects/blast", "settings/GameConfiguration"). Each template and data asset
// is loaded once and shared.
class Assets {
public:
    using Loader = std::function<std::shared_ptr<void>(Assets&, const std::string& name)>;

    explicit Assets(std::filesystem::path root);
    ~Assets();
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path PathOf(std::string_view name) const;
    bool Exists(std::string_view name) const;

    // Parses a JSON file; a missing or malformed file gives one error line and nullopt.
    std::optional<nlohmann::json> ReadJson(std::string_view name) const;

    // Null (after an error line) when the file is missing or broken.
    TemplateRef LoadTemplate(std::string_view name);
    std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view name);
    // The same, by the name the type registered under (the asset check's way: it loads every
    // settings file through its type's own checks without naming the type in code).
    std::shared_ptr<void> LoadAsset(std::string_view typeName, std::string_view name);
    template <class A>
    std::shared_ptr<A> Load(std::string_view name) {
        return std::static_pointer_cast<A>(LoadAsset(typeid(A), name));
    }

    // Data asset types (settings objects) register how they load from a name.
    static void RegisterType(std::type_index type, std::string typeName, Loader loader);
    template <class A>
    static void RegisterType(std::string typeName,
                             std::function<std::shared_ptr<A>(Assets&, const std::string&)> load) {
        RegisterType(typeid(A), std::move(typeName),
                     [load](Assets& a, const std::string& n) -> std::shared_ptr<void> {
                         return load(a, n);
                     });
    }

    // Errors logged by loads through this object so far (the asset check reads it).
    int errorCount() const { return errors_; }
    void CountErrors(int n) { errors_ += n; }

    // Where the game finds its assets: an explicit folder, else next to the executable or
    // in its prefix (../share/tumblewick), else the folder named at build time.
    static std::filesystem::path Locate(const std::string& explicitRoot, const char* argv0);

private:
    std::filesystem::path root_;
    std::unordered_map<std::string, TemplateRef> templates_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> assets_;
    int errors_ = 0;
};

}  // namespace tw
