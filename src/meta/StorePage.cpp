/*
 * Builds the link to an app's store page from a scheme, a host and an id, and hands it to the
 * system. Settings begin with built-in defaults, and Load lays the JSON over them through Apply,
 * which checks each value before keeping it, so one bad entry does not discard the others.
 * StorePageUrl joins the scheme and host unescaped, relying on those checks, and encodes only the
 * id.
 */
#include "meta/StorePage.h"

#include <nlohmann/json.hpp>

#include "platform/device/SystemShell.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"

namespace tw {

namespace {

// Spelled out as ASCII ranges, so the answer does not depend on the locale as isalnum would.
bool UrlSafe(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

// Splits at the first colon: "localhost:8080" is checked as a name and a port. A second colon
// falls into the port part and fails the digit test.
bool IsPlainHost(std::string_view host) {
    size_t colon = host.find(':');
    std::string_view name = host.substr(0, colon);
    if (name.empty() || name.front() == '.' || name.back() == '.') return false;
    for (unsigned char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '.'))
            return false;
    if (colon == std::string_view::npos) return true;
    std::string_view port = host.substr(colon + 1);
    // A colon promises a port, so "localhost:" is refused.
    if (port.empty() || port.size() > 5) return false;
    for (unsigned char c : port)
        if (c < '0' || c > '9') return false;
    return true;
}

void StoreSettings::Apply(const nlohmann::json& json, const std::string& fileName) {
    if (!json.is_object()) {
        Debug::LogError(fileName +
                        ": the store settings must be a JSON object; using the defaults.");
        return;
    }
    for (auto& [key, value] : json.items()) {
        if (key == "comment") continue;
        // The pointer stands for the setting from here on: null means an unknown key, and
        // comparing it with &scheme picks the check and the message.
        std::string* field = key == "scheme" ? &scheme : key == "host" ? &host : nullptr;
        if (!field) {
            Debug::LogError(fileName + ": " + key + ": unknown setting, ignored.");
            continue;
        }
        if (!value.is_string()) {
            Debug::LogError(fileName + ": " + key + ": expected a text; keeping \"" + *field +
                            "\".");
            continue;
        }
        std::string text = value.get<std::string>();
        bool ok = field == &scheme ? (text == "https" || text == "http") : IsPlainHost(text);
        if (!ok) {
            Debug::LogError(fileName + ": " + key + ": \"" + text +
                            (field == &scheme ? "\" is neither https nor http"
                                              : "\" is not a plain host name") +
                            "; keeping \"" + *field + "\".");
            continue;
        }
        *field = std::move(text);
    }
}

std::shared_ptr<StoreSettings> StoreSettings::Load(Assets& assets, const std::string& name) {
    // Created before the file is read, so the caller gets a usable object even when reading fails.
    auto settings = std::make_shared<StoreSettings>();
    std::string file = assets.PathOf(name).string();
    if (auto json = assets.ReadJson(name))
        settings->Apply(*json, file);
    else
        Debug::LogError(file + ": no store settings; the store page is " + settings->host + ".");
    return settings;
}

void StoreSettings::RegisterAsset() {
    Assets::RegisterType<StoreSettings>(
        "StoreSettings",
        [](Assets& assets, const std::string& name) { return Load(assets, name); });
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Bytes are taken as unsigned so that c >> 4 stays within 0 to 15; a negative char would index
    // outside kHex. A space (0x20) becomes "%20", and a two-byte UTF-8 character becomes two
    // escapes.
    for (unsigned char c : text) {
        if (UrlSafe(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string StorePageUrl(const StoreSettings* settings, std::string_view storeId) {
    // Built once, on the first call, and shared by later calls that come without settings.
    static const StoreSettings defaults;
    const StoreSettings& s = settings ? *settings : defaults;
    return s.scheme + "://" + s.host + "/store/apps/details?id=" + PercentEncode(storeId);
}

void OpenStorePage(const StoreSettings* settings, std::string_view storeId) {
    SystemShell::Current().OpenURL(StorePageUrl(settings, storeId));
}

}  // namespace tw
