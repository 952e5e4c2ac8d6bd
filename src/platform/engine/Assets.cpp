/*
 * Turns asset names into files under one root, and those files into shared objects. A template is
 * parsed here and built by ObjectFactory, while a data asset comes from the loader registered for
 * its type in a process-wide table, so a type has to be registered before it is asked for. Both
 * kinds are cached per Assets object on success and the same pointer is handed out afterwards. A
 * load that yields null leaves no cache entry, so the next request tries again.
 */
#include "platform/engine/Assets.h"

#include <unistd.h>
#include <fstream>
#include <sstream>

#include "platform/engine/Debug.h"

#ifndef TW_DEFAULT_ASSETS_DIR
#define TW_DEFAULT_ASSETS_DIR "assets"
#endif

namespace tw {

namespace fs = std::filesystem;

namespace {

struct AssetType {
    std::string name;
    Assets::Loader loader;
};

// A local static is built on first use, so types can register during static initialisation,
// whatever order the source files are initialised in.
std::unordered_map<std::type_index, AssetType>& AssetTypes() {
    static std::unordered_map<std::type_index, AssetType> types;
    return types;
}

}  // namespace

Assets::Assets(fs::path root) : root_(std::move(root)) {}

// Templates that name each other (or themselves) in their fields hold each other alive:
// freeing every cached tree here lets them go.
Assets::~Assets() {
    // The map keeps its reference to each template during the loop, so clearing one tree cannot
    // destroy another cached template midway. A template still held elsewhere survives, but with
    // an empty tree.
    for (auto& [name, t] : templates_)
        if (t) std::const_pointer_cast<Template>(t)->objects_.clear();
}

fs::path Assets::PathOf(std::string_view name) const {
    // The suffix is appended to the text, not set as an extension, so a name with a dot keeps it:
    // "a.b" becomes "a.b.json".
    return root_ / (std::string(name) + ".json");
}

bool Assets::Exists(std::string_view name) const {
    // With an error code the check does not throw on a file system error; it answers false.
    std::error_code ec;
    return fs::is_regular_file(PathOf(name), ec);
}

std::optional<nlohmann::json> Assets::ReadJson(std::string_view name) const {
    fs::path path = PathOf(name);
    std::ifstream in(path);
    if (!in) {
        Debug::LogError("Cannot read " + path.string() + ".");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        return nlohmann::json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::exception& e) {  // a number past double range too
        Debug::LogError(path.string() + ": malformed JSON: " + e.what());
        return std::nullopt;
    }
}

TemplateRef Assets::LoadTemplate(std::string_view name) {
    std::string key(name);
    // While a template is being built, a request for the same name ends here with the unfinished
    // template, which stops the recursion.
    if (auto it = templates_.find(key); it != templates_.end()) return it->second;
    auto json = ReadJson(name);
    if (!json) {
        ++errors_;
        return nullptr;
    }
    auto tmpl = std::make_shared<Template>();
    tmpl->name_ = key;
    // Cached before it is built, so that a template may refer to itself.
    templates_[key] = tmpl;
    LoadContext ctx(PathOf(name).string(), this);
    GameObject* root = ObjectFactory::Build(*json, ctx, tmpl->objects_, nullptr);
    if (!root) {
        errors_ += ctx.errorCount();
        // Takes back the early cache entry, so a later request reads the file again instead of
        // finding the failed template.
        templates_.erase(key);
        return nullptr;
    }
    ctx.SetTemplateRoot(root);
    ctx.RunDeferred();
    // Once a root exists, errors from the build or the deferred steps are only counted: the
    // template is still returned and stays cached.
    errors_ += ctx.errorCount();
    return tmpl;
}

std::shared_ptr<void> Assets::LoadAsset(std::type_index type, std::string_view name) {
    auto key = std::make_pair(type, std::string(name));
    if (auto it = assets_.find(key); it != assets_.end()) return it->second;
    auto& types = AssetTypes();
    auto t = types.find(type);
    if (t == types.end()) {
        Debug::LogError("No loader for the asset " + std::string(name) + ".");
        ++errors_;
        return nullptr;
    }
    // The result is cached only after the loader returns, so a loader must not ask for its own
    // asset, directly or through another one.
    std::shared_ptr<void> asset = t->second.loader(*this, key.second);
    if (asset) assets_[key] = asset;
    return asset;
}

std::shared_ptr<void> Assets::LoadAsset(std::string_view typeName, std::string_view name) {
    // Goes on to the overload by type, so both ways of asking share one cache entry.
    for (const auto& [type, registered] : AssetTypes())
        if (registered.name == typeName) return LoadAsset(type, name);
    Debug::LogError("No data asset type " + std::string(typeName) + " to load " +
                    std::string(name) + ".");
    ++errors_;
    return nullptr;
}

void Assets::RegisterType(std::type_index type, std::string typeName, Loader loader) {
    // Registering a type again replaces its earlier name and loader.
    AssetTypes()[type] = AssetType{std::move(typeName), std::move(loader)};
}

fs::path Assets::Locate(const std::string& explicitRoot, const char* /*argv0*/) {
    if (!explicitRoot.empty()) return explicitRoot;
    // Relative to the executable, so that a build folder and an installed prefix both work
    // wherever they are moved: build/tumblewick, then P/bin/tumblewick with P/share/tumblewick.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        // The first candidate that holds a scenes folder wins. For P/bin/tumblewick that means
        // trying P/bin/assets, P/assets and then P/share/tumblewick.
        for (fs::path candidate :
             {dir / "assets", dir / ".." / "assets", dir / ".." / "share" / "tumblewick"})
            if (fs::is_directory(candidate / "scenes", ec))
                return fs::weakly_canonical(candidate, ec);
    }
    return TW_DEFAULT_ASSETS_DIR;
}

}  // namespace tw
