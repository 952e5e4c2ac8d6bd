/*
 * Expands GameConfigurationSettings.h into one table and drives loading, lookup and remote updates
 * from it through pointers to members. Load starts from the construction defaults, ApplyAsset lays
 * the JSON fields over them by field name, and SetRemoteConfigValues overwrites the remotely set
 * fields in read order. Visiting a stored member pointer recovers the field's static type, so one
 * loop serves all five field types. Both tables are built on first use and then stay unchanged,
 * and RemoteSettings() holds pointers into the one from Settings().
 */
#include "settings/GameConfiguration.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Reflection.h"

namespace tw {

using nlohmann::json;

// Packs the arguments by position, so argument n must belong to the row whose remote order is n:
// estimatedCPV_ comes second and its row says 2. Swapping two int arguments would pass the type
// check and store them in each other's fields.
void GameConfiguration::SetRemoteConfigValues(
    std::string configVersion_, double estimatedCPV_, bool isFirstPlayVideoAdEnabled_,
    float sessionResetDelayMins_, int videoAdCyclePeriod_, int rewardedVideoCyclePeriod_,
    int minBotTargetRating_, bool ratingEventEnabled_, int ratingEventMinLevel_,
    int levelCompexity_tries1_, int levelCompexity_delta1_, int levelCompexity_tries2_,
    int levelCompexity_delta2_, int levelCompexity_tries3_, int levelCompexity_delta3_,
    int levelCompexity_tries4_, int levelCompexity_delta4_,
    int levelCompexity_lastSessionDelayMins_, int levelCompexity_lastSessionAfterDelayDelta_,
    int levelCompexity_default_, std::string stuffToBuyPriceList_, float videoAd_minDelaySecs_,
    bool videoAdsEnabled_, bool shopEnabled_) {
    // Every parameter has its field's type, so the table cannot refuse them.
    SetRemoteConfigValues({std::move(configVersion_),
                           estimatedCPV_,
                           isFirstPlayVideoAdEnabled_,
                           sessionResetDelayMins_,
                           videoAdCyclePeriod_,
                           rewardedVideoCyclePeriod_,
                           minBotTargetRating_,
                           ratingEventEnabled_,
                           ratingEventMinLevel_,
                           levelCompexity_tries1_,
                           levelCompexity_delta1_,
                           levelCompexity_tries2_,
                           levelCompexity_delta2_,
                           levelCompexity_tries3_,
                           levelCompexity_delta3_,
                           levelCompexity_tries4_,
                           levelCompexity_delta4_,
                           levelCompexity_lastSessionDelayMins_,
                           levelCompexity_lastSessionAfterDelayDelta_,
                           levelCompexity_default_,
                           std::move(stuffToBuyPriceList_),
                           videoAd_minDelaySecs_,
                           videoAdsEnabled_,
                           shopEnabled_});
}

bool GameConfiguration::SetRemoteConfigValues(std::array<Value, kRemoteCount> values) {
    const auto& remote = RemoteSettings();
    // All or nothing: check every value before the first write.
    for (size_t i = 0; i < remote.size(); ++i) {
        // The member pointer is used here just for its type: T becomes the type of the field that
        // row i writes.
        bool fits = std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(std::declval<GameConfiguration>().*m)>;
                // An exact match with no conversion: an int offered for the float field
                // sessionResetDelayMins is refused.
                return std::holds_alternative<T>(values[i]);
            },
            remote[i]->member);
        if (!fits) {
            Debug::LogError(std::string("Remote settings: the value for ") + remote[i]->remote.key +
                            " has the wrong type; nothing applied.");
            return false;
        }
    }
    // The first loop has proved every type, so std::get cannot throw halfway and leave a mix of
    // old and new values.
    for (size_t i = 0; i < remote.size(); ++i)
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(this->*m)>;
                this->*m = std::move(std::get<T>(values[i]));
            },
            remote[i]->member);
    return true;
}

GameConfiguration::Value GameConfiguration::Setting::Get(const GameConfiguration& c) const {
    return std::visit([&](auto m) { return Value(c.*m); }, member);
}

const std::vector<GameConfiguration::Setting>& GameConfiguration::Settings() {
    using G = GameConfiguration;
// For this expansion a remote column becomes a Remote value; the header expands the same column to
// 1 or 0 to count rows.
#define TW_REMOTE(order, key, reading)     \
    Remote {                               \
        order, key, RemoteReading::reading \
    }
// An empty Remote keeps order 0, which is what RemoteSettings() filters on.
#define TW_LOCAL \
    Remote {}
// The field's name is turned into text and becomes the JSON key that FindField matches, so
// renaming a field also renames its key in the settings asset.
#define TW_SETTING(T, field, Accessor, construction, remote, description) \
    Setting{#field, &G::field, remote, description},
    static const std::vector<Setting> rows = {
#include "settings/GameConfigurationSettings.h"
    };
#undef TW_SETTING
#undef TW_LOCAL
#undef TW_REMOTE
    return rows;
}

const std::vector<const GameConfiguration::Setting*>& GameConfiguration::RemoteSettings() {
    static const std::vector<const Setting*> rows = [] {
        std::vector<const Setting*> out;
        for (const Setting& s : Settings())
            if (s.remote.order > 0) out.push_back(&s);
        // Table order and read order differ: shopEnabled is the first row but has order 24,
        // configVersion the last with order 1. After sorting, index i holds order i + 1, which
        // lines up with the value array.
        std::stable_sort(out.begin(), out.end(), [](const Setting* a, const Setting* b) {
            return a->remote.order < b->remote.order;
        });
        return out;
    }();
    return rows;
}

const GameConfiguration::Setting* GameConfiguration::FindField(std::string_view field) {
    for (const Setting& s : Settings())
        if (field == s.field) return &s;
    return nullptr;
}

// Remote keys can differ from field names: "firstPlayVideoEnabled" finds
// isFirstPlayVideoAdEnabled. A local row such as playStoreID is not searched, so its name gives
// null.
const GameConfiguration::Setting* GameConfiguration::FindRemoteKey(std::string_view key) {
    for (const Setting* s : RemoteSettings())
        if (key == s->remote.key) return s;
    return nullptr;
}

void GameConfiguration::ApplyAsset(const json& asset, const std::string& fileName) {
    if (!asset.is_object()) {
        Debug::LogError(fileName + ": the settings must be a JSON object; using the defaults.");
        return;
    }
    LoadContext ctx(fileName, nullptr);
    for (auto& [key, value] : asset.items()) {
        const Setting* row = FindField(key);
        if (!row) {
            // A "comment" key is passed over silently, so the asset can carry a note.
            if (key != "comment")
                Debug::LogError(fileName + ": " + key + ": unknown setting, ignored.");
            continue;
        }
        // The template field readers: a value of the wrong type leaves the default alone.
        ctx.location = key;
        // A named reference: clang before 16 cannot capture a structured binding.
        const json& field = value;
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(this->*m)>;
                // Reads straight into the live field; a field whose key is absent from the JSON is
                // not visited and keeps its value.
                FieldTraits<T>::Load(field, this->*m, ctx);
            },
            row->member);
    }
}

std::shared_ptr<GameConfiguration> GameConfiguration::Load(Assets& assets,
                                                           const std::string& name) {
    // The object exists before the file is read, so callers get a usable configuration even when
    // reading fails, never null.
    auto config = std::make_shared<GameConfiguration>();
    std::string file = assets.PathOf(name).string();
    if (auto json = assets.ReadJson(name))
        config->ApplyAsset(*json, file);
    else
        Debug::LogError(file + ": using the construction defaults of every setting.");
    return config;
}

void GameConfiguration::RegisterAsset() {
    Assets::RegisterType<GameConfiguration>(
        "GameConfiguration",
        [](Assets& assets, const std::string& name) { return Load(assets, name); });
}

}  // namespace tw
