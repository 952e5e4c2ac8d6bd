#pragma once

#include <string>
#include <string_view>

namespace tw {

class Assets;

// assets/settings/RemoteConfig.json: where the remote settings document is fetched from.
// An empty URL means no fetch; the command line may give another one.
struct RemoteConfigSettings {
    std::string url;

    // A missing file, a file that is not an object or a "url" that is not text: one error
    // line and no URL.
    static RemoteConfigSettings Load(const Assets& assets,
                                     std::string_view name = "settings/RemoteConfig");
};

}  // namespace tw
