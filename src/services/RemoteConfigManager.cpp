#include "services/RemoteConfigManager.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/engine/Debug.h"
#include "platform/engine/MainThreadQueue.h"
#include "settings/GameConfiguration.h"

namespace tw {

namespace {

using Value = GameConfiguration::Value;

// Recovers a field's type from its member pointer. The general template has no body, so using it
// with anything but a GameConfiguration member fails to compile.
template <class>
struct FieldOf;
template <class T>
struct FieldOf<T GameConfiguration::*> {
    using type = T;
};

// C#'s unchecked (int) of a long: the low 32 bits.
int LowBits(int64_t value) {
    // For example, 4294967301 (2^32 + 5) gives 5, and 2147483648 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// As C#'s (float) of a double: too large a magnitude becomes an infinity (a plain cast would
// be undefined there).
float Narrowed(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // 1e39 exceeds the largest float, about 3.4e38, and becomes infinity. NaN fails both
    // comparisons and goes through the final cast, staying NaN.
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

const char* ReadingName(RemoteReading reading) {
    switch (reading) {
        case RemoteReading::Text:
            return "text";
        case RemoteReading::Boolean:
            return "boolean";
        case RemoteReading::Integer:
            return "integer";
        case RemoteReading::Double:
            // Leaves the switch so that the return below serves this case and also ends the
            // function on every path.
            break;
    }
    return "number";
}

// The row's reading of the value, in its field's type; nullopt when the text is not of the
// reading's kind.
std::optional<Value> Convert(const GameConfiguration::Setting& row, const ConfigValue& value) {
    return std::visit(
        [&](auto member) -> std::optional<Value> {
            using T = typename FieldOf<decltype(member)>::type;
            switch (row.remote.reading) {
                case RemoteReading::Text:
                    // A key with no value at all fails here too: its empty text is not a value
                    // anyone set (an empty price list would empty the shop).
                    if constexpr (std::is_same_v<T, std::string>)
                        if (value.Source != ValueSource::Static) return Value(value.StringValue());
                    break;
                case RemoteReading::Boolean:
                    if constexpr (std::is_same_v<T, bool>)
                        if (auto b = value.BooleanValue()) return Value(*b);
                    break;
                case RemoteReading::Integer:
                    if constexpr (std::is_same_v<T, int>)
                        if (auto n = value.LongValue()) return Value(LowBits(*n));
                    break;
                case RemoteReading::Double:
                    if constexpr (std::is_same_v<T, float>) {
                        if (auto d = value.DoubleValue()) return Value(Narrowed(*d));
                    } else if constexpr (std::is_same_v<T, double>) {
                        if (auto d = value.DoubleValue()) return Value(*d);
                    }
                    break;
            }
            return std::nullopt;
        },
        row.member);
}

using RemoteValues = std::array<Value, GameConfiguration::kRemoteCount>;

// Reads the rows in order through `read` (key -> ConfigValue) into `values`; the first row
// whose value does not read, with what it read, or nullopt when all do.
template <class Read>
std::optional<std::pair<const GameConfiguration::Setting*, ConfigValue>> ReadRows(
    Read read, RemoteValues& values) {
    const auto& rows = GameConfiguration::RemoteSettings();
    // As many rows as values: both are counted from the same table.
    for (size_t i = 0; i < rows.size(); ++i) {
        ConfigValue value = read(rows[i]->remote.key);
        std::optional<Value> converted = Convert(*rows[i], value);
        if (!converted) return std::pair{rows[i], std::move(value)};
        values[i] = std::move(*converted);
    }
    return std::nullopt;
}

}  // namespace

// Wraps a completion so that it may arrive after the component is gone. The lambda owns a share of
// the Guard, so the mutex outlives the component; work runs with the lock held, and is skipped
// once self is null. The mutex is recursive because a service call made inside one completion may
// run the next one at once on the same thread.
template <class F>
auto RemoteConfigManager::Guarded(std::shared_ptr<Guard> guard, F work) {
    return [guard = std::move(guard), work = std::move(work)](const auto&... args) {
        std::lock_guard lock(guard->mutex);
        if (guard->self) work(*guard->self, args...);
    };
}

RemoteConfigManager::RemoteConfigManager() {
    // guard_ already exists here, since its member initializer runs before the constructor body.
    guard_->self = this;
}

RemoteConfigManager::~RemoteConfigManager() {
    // Waits for a completion running on another thread, then keeps later ones out.
    std::lock_guard lock(guard_->mutex);
    guard_->self = nullptr;
}

void RemoteConfigManager::Reflect(TypeBuilder<RemoteConfigManager>& b) {
    b.Field("gameConfiguration", &RemoteConfigManager::gameConfiguration);
}

void RemoteConfigManager::Start() {
    RemoteConfigService::Current().CheckAndFixDependenciesAsync(
        Guarded(guard_, [](RemoteConfigManager& self, DependencyStatus status) {
            self.DependenciesChecked(status);
        }));
}

// The status is stored whatever it is, but only Available continues the chain. Otherwise no fetch
// is made, isInitialized stays false and the configuration keeps its values.
void RemoteConfigManager::DependenciesChecked(DependencyStatus status) {
    dependencyStatus = status;
    if (status == DependencyStatus::Available) {
        InitializeRemoteConfig();
        return;
    }
    Debug::LogError(std::string("Could not resolve all remote settings dependencies: ") +
                    DependencyStatusName(status));
}

void RemoteConfigManager::InitializeRemoteConfig() {
    const GameConfiguration* config = gameConfiguration.get();
    if (!config) {
        Debug::LogError("RemoteConfigManager: no gameConfiguration is wired; remote settings off.");
        return;
    }
    std::map<std::string, RemoteDefault> defaults;
    defaults["configVersion"] = std::string(config->ConfigVersion());
    defaults["sessionResetDelayMins"] = static_cast<double>(config->SessionResetDelayMins());
    defaults["firstPlayVideoEnabled"] = config->IsFirstPlayVideoAdEnabled();
    defaults["videoAdCyclePeriod"] = static_cast<int64_t>(config->VideoAdCyclePeriod());
    defaults["rewardedVideoCyclePeriod"] = static_cast<int64_t>(config->RewardedVideoCyclePeriod());
    RemoteConfigService::Current().SetDefaults(defaults);
    Debug::Log("RemoteConfig configured and ready!");
    isInitialized = true;
    FetchDataAsync();
}

void RemoteConfigManager::FetchDataAsync() {
    Debug::Log("Fetching data...");
    RemoteConfigService::Current().FetchAsync(
        std::chrono::seconds(0),
        Guarded(guard_, [](RemoteConfigManager& self, const FetchTask& task) {
            self.FetchComplete(task);
        }));
}

void RemoteConfigManager::FetchComplete(const FetchTask& task) {
    if (task.IsCanceled)
        Debug::Log("Fetch canceled.");
    else if (task.IsFaulted)
        Debug::Log("Fetch encountered an error.");
    else if (task.IsCompleted)
        Debug::Log("Fetch completed successfully!");

    RemoteConfigService& service = RemoteConfigService::Current();
    const FetchInfo info = service.Info();
    switch (info.LastStatus) {
        case LastFetchStatus::Success:
            if (!FetchedReadsWhole()) break;
            service.ActivateFetched();
            Debug::Log("Remote data loaded and ready (last fetch time " +
                       info.FetchTime.ToString() + ").");
            break;
        case LastFetchStatus::Failure:
            switch (info.LastFetchFailureReason) {
                case FetchFailureReason::Throttled:
                    Debug::Log("Fetch throttled until " + info.ThrottledEndTime.ToString());
                    break;
                case FetchFailureReason::Error:
                    Debug::Log("Fetch failed for unknown reason");
                    break;
                case FetchFailureReason::Other:
                    break;
            }
            break;
        case LastFetchStatus::Pending:
            Debug::Log("Latest Fetch call still pending.");
            break;
        case LastFetchStatus::Throttled:
        case LastFetchStatus::NoFetchYet:
            break;
    }
    ApplyRemoteValues();
}

// Activation replaces the activated set, for this run and, saved, for the later ones: a set
// with one value that does not read would leave none that applies. So the fetched set is
// read first as it would be once activated, and one that does not read whole never is.
bool RemoteConfigManager::FetchedReadsWhole() const {
    RemoteConfigService& service = RemoteConfigService::Current();
    bool waiting = true;
    RemoteValues values;
    auto failed = ReadRows(
        [&](const char* key) {
            std::optional<ConfigValue> value = service.GetFetchedValue(key);
            waiting = waiting && value.has_value();
            return value.value_or(ConfigValue{});
        },
        values);
    // With nothing waiting, activation has nothing to replace either.
    if (!failed || !waiting) return true;
    const auto& [row, value] = *failed;
    if (value.Source == ValueSource::Static)
        Debug::LogError(std::string("Remote settings: the fetched values have no \"") +
                        row->remote.key +
                        "\"; they are not activated, and the last good ones stay.");
    else
        Debug::LogError(std::string("Remote settings: the fetched value of \"") + row->remote.key +
                        "\" is not a valid " + ReadingName(row->remote.reading) +
                        "; the fetched values are not activated, and the last good ones stay.");
    return false;
}

void RemoteConfigManager::ApplyRemoteValues() {
    RemoteConfigService& service = RemoteConfigService::Current();
    RemoteValues values;
    auto failed = ReadRows([&](const char* key) { return service.GetValue(key); }, values);
    if (failed) {
        const auto& [row, value] = *failed;
        // Before the first successful fetch a key without a default has no value: expected,
        // so not an error. A value that is there but unreadable is.
        if (value.Source == ValueSource::Static)
            Debug::Log(std::string("Remote settings: \"") + row->remote.key +
                       "\" has no value yet; nothing applied.");
        else
            Debug::LogError(std::string("Remote settings: the value of \"") + row->remote.key +
                            "\" is not a valid " + ReadingName(row->remote.reading) +
                            "; nothing applied.");
        return;
    }
    // Written between two frames, so no reader in a frame sees old and new values mixed.
    std::weak_ptr<GameConfiguration> target = gameConfiguration;
    MainThreadQueue::Global().Post([target, values = std::move(values)]() mutable {
        if (auto config = target.lock()) config->SetRemoteConfigValues(std::move(values));
    });
}

void RemoteConfigManager::DisplayData() {
    RemoteConfigService& service = RemoteConfigService::Current();
    auto number = [](std::optional<double> d) {
        return d ? remote::FormatDouble(*d) : std::string("(not a number)");
    };
    auto integer = [](std::optional<int64_t> n) {
        return n ? std::to_string(*n) : std::string("(not an integer)");
    };
    std::optional<bool> firstPlay = service.GetValue("firstPlayVideoEnabled").BooleanValue();
    Debug::Log("Current Data:");
    Debug::Log("configVersion : " + service.GetValue("configVersion").StringValue());
    Debug::Log("sessionResetDelayMins : " +
               number(service.GetValue("sessionResetDelayMins").DoubleValue()));
    Debug::Log(std::string("firstPlayVideoEnabled : ") +
               (firstPlay ? (*firstPlay ? "True" : "False") : "(not a boolean)"));
    Debug::Log("videoAdCyclePeriod : " +
               integer(service.GetValue("videoAdCyclePeriod").LongValue()));
    Debug::Log("rewardedVideoCyclePeriod : " +
               integer(service.GetValue("rewardedVideoCyclePeriod").LongValue()));
}

}  // namespace tw
