#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tw {

class Assets;

// assets/settings/Privacy.json: where the privacy policy is read, opened by the consent
// screen's and the settings panel's links through the system's URL handler.
struct PrivacySettings {
    static constexpr const char* kAsset = "settings/Privacy";

    std::string policyUrl = "https://quillfern.com/tumblewick/privacy";

    // A policyUrl that is not http(s)://<plain host>[/path], the path of URL-safe characters,
    // '/', '%', '-', '.', '_' and '~' only, or an unknown field, is one error line naming the
    // file and keeps the default.
    void Apply(const nlohmann::json& json, const std::string& fileName);
    static std::shared_ptr<PrivacySettings> Load(Assets& assets, const std::string& name);
    static void RegisterAsset();
};

// Whether `url` is such an address.
bool IsPolicyUrl(const std::string& url);

// Asks the system to open the policy; without settings, the default address.
void OpenPrivacyPolicy(const PrivacySettings* settings);

}  // namespace tw
