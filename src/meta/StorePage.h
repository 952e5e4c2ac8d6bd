#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace tw {

class Assets;

// assets/settings/Store.json: where the store's app pages are. The ids are the game
// configuration's (or a component's own); only the scheme and the host live here.
struct StoreSettings {
    static constexpr const char* kAsset = "settings/Store";

    std::string scheme = "https";
    std::string host = "play.google.com";

    // Every field present replaces its default; a wrong type, a scheme other than http or
    // https, a host that is not a plain host name (with an optional port), or an unknown
    // field is one error line naming the file and the field, and keeps the default.
    void Apply(const nlohmann::json& json, const std::string& fileName);
    // A missing or malformed file logs an error and gives the defaults.
    static std::shared_ptr<StoreSettings> Load(Assets& assets, const std::string& name);
    static void RegisterAsset();
};

// Labels of letters, digits and hyphens between dots, and an optional port: nothing that
// could start a path, a query, a user part or another address.
bool IsPlainHost(std::string_view host);

// Every byte outside the URL-safe set (letters, digits, "-", ".", "_", "~") as %XX, so a
// stored id can only ever be the value of its query key.
std::string PercentEncode(std::string_view text);

// The app's details page: scheme://host/store/apps/details?id=<the id, percent-encoded>.
// Without settings, the defaults.
std::string StorePageUrl(const StoreSettings* settings, std::string_view storeId);

// Asks the system to open that page; nothing is read back.
void OpenStorePage(const StoreSettings* settings, std::string_view storeId);

}  // namespace tw
