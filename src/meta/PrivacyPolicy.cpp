/*
 * Loads the privacy policy's address from JSON, checks it, and passes it to the system's URL
 * handler. Settings start from a built-in default, which a file can replace only with an address
 * that passes IsPolicyUrl. Loading therefore yields a usable object even when the file is missing
 * or wrong.
 */
#include "meta/PrivacyPolicy.h"

#include <nlohmann/json.hpp>

#include "meta/StorePage.h"
#include "platform/device/SystemShell.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"

namespace tw {

bool IsPolicyUrl(const std::string& url) {
    std::string rest;
    // At most one scheme can match, and the comparison is case-sensitive.
    for (const char* scheme : {"https://", "http://"})
        if (url.rfind(scheme, 0) == 0) rest = url.substr(std::string(scheme).size());
    // Covers both a missing scheme and a scheme with nothing after it.
    if (rest.empty()) return false;
    const size_t slash = rest.find('/');
    // Without a slash the count is npos, so the whole remainder is checked as the host.
    if (!IsPlainHost(std::string_view(rest).substr(0, slash))) return false;
    if (slash == std::string::npos) return true;
    // A query or fragment is refused, because '?' and '#' are not in the set; '%' is accepted
    // without looking at the digits after it.
    for (unsigned char c : rest.substr(slash))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '/' || c == '%' || c == '-' || c == '.' || c == '_' || c == '~'))
            return false;
    return true;
}

void PrivacySettings::Apply(const nlohmann::json& json, const std::string& fileName) {
    if (!json.is_object()) {
        Debug::LogError(fileName + ": the privacy settings must be a JSON object; using " +
                        policyUrl + ".");
        return;
    }
    for (auto& [key, value] : json.items()) {
        if (key == "comment") continue;
        if (key != "policyUrl") {
            Debug::LogError(fileName + ": " + key + ": unknown setting, ignored.");
            continue;
        }
        // The type test must come first, since get<std::string>() throws on a value that is not a
        // string.
        if (!value.is_string() || !IsPolicyUrl(value.get<std::string>())) {
            Debug::LogError(fileName + ": policyUrl: " + value.dump() +
                            " is not an http(s) address of a plain host and path; keeping " +
                            policyUrl + ".");
            continue;
        }
        policyUrl = value.get<std::string>();
    }
}

// Never returns null: a failed read leaves the defaults in place.
std::shared_ptr<PrivacySettings> PrivacySettings::Load(Assets& assets, const std::string& name) {
    auto settings = std::make_shared<PrivacySettings>();
    std::string file = assets.PathOf(name).string();
    if (auto json = assets.ReadJson(name))
        settings->Apply(*json, file);
    else
        Debug::LogError(file + ": no privacy settings; the policy is " + settings->policyUrl + ".");
    return settings;
}

void PrivacySettings::RegisterAsset() {
    Assets::RegisterType<PrivacySettings>(
        "PrivacySettings",
        [](Assets& assets, const std::string& name) { return Load(assets, name); });
}

void OpenPrivacyPolicy(const PrivacySettings* settings) {
    // Stands in when the caller has no settings, so a null pointer is never dereferenced.
    static const PrivacySettings defaults;
    SystemShell::Current().OpenURL((settings ? *settings : defaults).policyUrl);
}

}  // namespace tw
