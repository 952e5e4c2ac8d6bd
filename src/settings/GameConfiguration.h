#pragma once

#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace tw {

class Assets;

// How the remote service's answer for a key is read: as text, as true/false, as a 64-bit
// integer of which the low 32 bits are kept, or as a 64-bit number (narrowed to 32 bits for
// a float field).
enum class RemoteReading { Text, Boolean, Integer, Double };

// The one settings object of the game. Its values come in three layers: the construction
// defaults, the shipped settings asset, and remote values applied all at once. Readers read
// a field at the moment of use and never cache it. Every setting is one row of
// GameConfigurationSettings.h.
class GameConfiguration {
public:
    GameConfiguration() = default;

#define TW_SETTING(T, field, Accessor, construction, remote, description)   \
    std::conditional_t<std::is_scalar_v<T>, T, const T&> Accessor() const { \
        return field;                                                       \
    }                                                                       \
    void Set##Accessor(T v) {                                               \
        field = std::move(v);                                               \
    }
#include "settings/GameConfigurationSettings.h"
#undef TW_SETTING

    // A value as the remote service hands it over, already converted to the field's type.
    using Value = std::variant<bool, int, float, double, std::string>;
    // How many rows have a remote key, counted from the table.
#define TW_REMOTE(order, key, reading) 1
#define TW_LOCAL 0
#define TW_SETTING(T, field, Accessor, construction, remote, description) +remote
    static constexpr int kRemoteCount = 0
#include "settings/GameConfigurationSettings.h"
        ;
#undef TW_SETTING
#undef TW_LOCAL
#undef TW_REMOTE

    // Stores every argument into the field of the same name, as it comes: no validation,
    // clamping or conversion. The order is the order in which the remote keys are read.
    void SetRemoteConfigValues(std::string configVersion, double estimatedCPV,
                               bool isFirstPlayVideoAdEnabled, float sessionResetDelayMins,
                               int videoAdCyclePeriod, int rewardedVideoCyclePeriod,
                               int minBotTargetRating, bool ratingEventEnabled,
                               int ratingEventMinLevel, int levelCompexity_tries1,
                               int levelCompexity_delta1, int levelCompexity_tries2,
                               int levelCompexity_delta2, int levelCompexity_tries3,
                               int levelCompexity_delta3, int levelCompexity_tries4,
                               int levelCompexity_delta4, int levelCompexity_lastSessionDelayMins,
                               int levelCompexity_lastSessionAfterDelayDelta,
                               int levelCompexity_default, std::string stuffToBuyPriceList,
                               float videoAd_minDelaySecs, bool videoAdsEnabled, bool shopEnabled);
    // The same, with the values in the remote read order; false (and nothing written) when
    // a value is missing or of another type than its field.
    bool SetRemoteConfigValues(std::array<Value, kRemoteCount> values);

    using Member = std::variant<bool GameConfiguration::*, int GameConfiguration::*,
                                float GameConfiguration::*, double GameConfiguration::*,
                                std::string GameConfiguration::*>;
    struct Remote {
        int order = 0;  // 1-based place in the read order; 0 when never set remotely
        const char* key = "";
        RemoteReading reading = RemoteReading::Text;
    };
    struct Setting {
        const char* field;
        Member member;
        Remote remote;
        const char* description;

        Value Get(const GameConfiguration& c) const;
    };
    // Every setting, in declaration order.
    static const std::vector<Setting>& Settings();
    // The remotely set ones, in the order their keys are read.
    static const std::vector<const Setting*>& RemoteSettings();
    static const Setting* FindField(std::string_view field);
    static const Setting* FindRemoteKey(std::string_view key);

    // Layer two: every field present in the JSON object replaces its default. A field of the
    // wrong type, an unknown field, or a file that is not an object logs one error line
    // naming the file and the field, and leaves the default in place.
    void ApplyAsset(const nlohmann::json& asset, const std::string& fileName);
    // The shipped asset by name ("settings/GameConfiguration"); a missing or malformed file
    // logs an error and gives the construction defaults.
    static std::shared_ptr<GameConfiguration> Load(Assets& assets, const std::string& name);
    // So that components can refer to it by name in scenes.
    static void RegisterAsset();

private:
#define TW_SETTING(T, field, Accessor, construction, remote, description) T field = construction;
#include "settings/GameConfigurationSettings.h"
#undef TW_SETTING
};

}  // namespace tw
