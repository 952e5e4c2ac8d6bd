#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/DateTime.h"
#include "platform/engine/Service.h"
#include "platform/remoteconfig/RemoteDocument.h"

namespace tw {

// Whether the service can run here; the seven unavailable kinds say why not.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
// "available", "unavailable-disabled", ..., "unavailable-other".
const char* DependencyStatusName(DependencyStatus status);

enum class LastFetchStatus { Success, Failure, Throttled, Pending, NoFetchYet };
enum class FetchFailureReason { Throttled, Error, Other };
const char* LastFetchStatusName(LastFetchStatus status);
const char* FetchFailureReasonName(FetchFailureReason reason);

// How a finished fetch ended, as an asynchronous task reports it. More than one flag may be
// set (a task that was cancelled is also completed); readers test them in their own order.
struct FetchTask {
    bool IsCanceled = false;
    bool IsFaulted = false;
    bool IsCompleted = false;

    static FetchTask Succeeded() { return {false, false, true}; }
    static FetchTask Faulted() { return {false, true, true}; }
    static FetchTask Canceled() { return {true, false, true}; }
};

// What the service knows about its fetches. Times are UTC from the game's clock.
struct FetchInfo {
    LastFetchStatus LastStatus = LastFetchStatus::NoFetchYet;
    FetchFailureReason LastFetchFailureReason = FetchFailureReason::Other;
    DateTime ThrottledEndTime;  // the minimum value when never throttled
    DateTime FetchTime;         // of the last successful fetch; the minimum value if none
};

// Where a value read came from.
enum class ValueSource { Static, Default, Remote };

// One value as read: always a text (empty when the key has no value at all), with readings
// that fail when the text is not of their kind.
struct ConfigValue {
    std::string text;
    ValueSource Source = ValueSource::Static;

    const std::string& StringValue() const { return text; }
    std::optional<bool> BooleanValue() const { return remote::ReadBoolean(text); }
    std::optional<int64_t> LongValue() const { return remote::ReadInteger(text); }
    std::optional<double> DoubleValue() const { return remote::ReadDouble(text); }
};

// A default as the game registers it; kept as its text.
using RemoteDefault = std::variant<std::string, bool, int64_t, double>;
std::string DefaultText(const RemoteDefault& value);

// The three layers every service keeps apart: registered defaults, fetched values (waiting
// for activation) and activated ones. Reads look up activated values, then defaults.
// Safe from any thread.
class RemoteValueLayers {
public:
    void SetDefaults(remote::Values defaults);
    // Replaces what waits for activation.
    void SetFetched(remote::Values fetched);
    void SetActivated(remote::Values activated);
    // Fetched values become the activated ones; false when none were waiting.
    bool Activate();
    remote::Values Activated() const;
    ConfigValue Get(std::string_view key) const;
    // What Get will give once the waiting values are activated; nullopt when none wait.
    std::optional<ConfigValue> GetFetched(std::string_view key) const;

private:
    mutable std::mutex mutex_;
    remote::Values defaults_;
    std::optional<remote::Values> fetched_;
    remote::Values activated_;
};

// The remote settings service as the game calls it. Completion callbacks may run on any
// thread, the service's own included; the caller brings them where it needs them.
class RemoteConfigService : public Service<RemoteConfigService> {
public:
    using DependencyCallback = std::function<void(DependencyStatus)>;
    using FetchCallback = std::function<void(const FetchTask&)>;

    // A service that goes away while installed uninstalls itself, so Instance() never dangles.
    virtual ~RemoteConfigService();

    virtual void CheckAndFixDependenciesAsync(DependencyCallback done) = 0;
    // Replaces the registered defaults.
    virtual void SetDefaults(const std::map<std::string, RemoteDefault>& defaults) = 0;
    // Asks the server unless fetched values younger than `cacheExpiration` exist (zero: always
    // ask). The service may still refuse to send a request while the server throttles it.
    virtual void FetchAsync(std::chrono::seconds cacheExpiration, FetchCallback done) = 0;
    virtual FetchInfo Info() const = 0;
    // Fetched values become the ones reads see; false when no fetched values were waiting.
    virtual bool ActivateFetched() = 0;
    virtual ConfigValue GetValue(std::string_view key) const = 0;
    // The value GetValue will give once the fetched values are activated (the fetched one,
    // else the default), so a fetched set can be checked before it replaces the activated
    // one; nullopt when no fetched values wait.
    virtual std::optional<ConfigValue> GetFetchedValue(std::string_view key) const = 0;

    // While none is installed: one without a server (available, every fetch fails at once,
    // no values).
    static RemoteConfigService& Fallback();
};

}  // namespace tw
