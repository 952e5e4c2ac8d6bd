#include "platform/remoteconfig/RemoteConfigService.h"

#include <atomic>

namespace tw {

// There is no default label, so a compiler that checks switches can point out a new enumerator. A
// number outside the enum ends in the last return.
const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "available";
        case DependencyStatus::UnavailableDisabled:
            return "unavailable-disabled";
        case DependencyStatus::UnavailableInvalid:
            return "unavailable-invalid";
        case DependencyStatus::UnavailableMissing:
            return "unavailable-missing";
        case DependencyStatus::UnavailablePermission:
            return "unavailable-permission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "unavailable-update-required";
        case DependencyStatus::UnavailableUpdating:
            return "unavailable-updating";
        case DependencyStatus::UnavailableOther:
            break;
    }
    return "unavailable-other";
}

const char* LastFetchStatusName(LastFetchStatus status) {
    switch (status) {
        case LastFetchStatus::Success:
            return "success";
        case LastFetchStatus::Failure:
            return "failure";
        case LastFetchStatus::Throttled:
            return "throttled";
        case LastFetchStatus::Pending:
            return "pending";
        case LastFetchStatus::NoFetchYet:
            break;
    }
    return "no-fetch-yet";
}

const char* FetchFailureReasonName(FetchFailureReason reason) {
    switch (reason) {
        case FetchFailureReason::Throttled:
            return "throttled";
        case FetchFailureReason::Error:
            return "error";
        case FetchFailureReason::Other:
            break;
    }
    return "other";
}

std::string DefaultText(const RemoteDefault& value) {
    struct Text {
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const { return remote::FormatDouble(v); }
    };
    return std::visit(Text{}, value);
}

// ---- RemoteValueLayers ----

void RemoteValueLayers::SetDefaults(remote::Values defaults) {
    std::lock_guard lock(mutex_);
    defaults_ = std::move(defaults);
}

void RemoteValueLayers::SetFetched(remote::Values fetched) {
    std::lock_guard lock(mutex_);
    fetched_ = std::move(fetched);
}

void RemoteValueLayers::SetActivated(remote::Values activated) {
    std::lock_guard lock(mutex_);
    activated_ = std::move(activated);
}

bool RemoteValueLayers::Activate() {
    std::lock_guard lock(mutex_);
    if (!fetched_) return false;
    // The whole layer is replaced, not merged: a key absent from the new values falls back to its
    // default.
    activated_ = std::move(*fetched_);
    // Moving the map out leaves the optional engaged; without the reset a second call would
    // activate the moved-from map.
    fetched_.reset();
    return true;
}

remote::Values RemoteValueLayers::Activated() const {
    std::lock_guard lock(mutex_);
    return activated_;
}

// Presence decides, not content: an activated empty text still hides a default. A key in neither
// layer gives an empty text marked Static.
ConfigValue RemoteValueLayers::Get(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (auto it = activated_.find(key); it != activated_.end())
        return {it->second, ValueSource::Remote};
    if (auto it = defaults_.find(key); it != defaults_.end())
        return {it->second, ValueSource::Default};
    return {};
}

std::optional<ConfigValue> RemoteValueLayers::GetFetched(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (!fetched_) return std::nullopt;
    if (auto it = fetched_->find(key); it != fetched_->end())
        return ConfigValue{it->second, ValueSource::Remote};
    if (auto it = defaults_.find(key); it != defaults_.end())
        return ConfigValue{it->second, ValueSource::Default};
    return ConfigValue{};
}

// ---- The installed service ----

namespace {

// No server: the game still runs on its defaults and shipped settings.
class OfflineRemoteConfigService final : public RemoteConfigService {
public:
    void CheckAndFixDependenciesAsync(DependencyCallback done) override {
        if (done) done(DependencyStatus::Available);
    }
    void SetDefaults(const std::map<std::string, RemoteDefault>& defaults) override {
        remote::Values texts;
        for (const auto& [key, value] : defaults) texts[key] = DefaultText(value);
        layers_.SetDefaults(std::move(texts));
    }
    void FetchAsync(std::chrono::seconds, FetchCallback done) override {
        if (done) done(FetchTask::Faulted());
    }
    FetchInfo Info() const override { return {}; }
    bool ActivateFetched() override { return false; }
    ConfigValue GetValue(std::string_view key) const override { return layers_.Get(key); }
    std::optional<ConfigValue> GetFetchedValue(std::string_view) const override {
        return std::nullopt;
    }

private:
    RemoteValueLayers layers_;
};

}  // namespace

RemoteConfigService::~RemoteConfigService() = default;

RemoteConfigService& RemoteConfigService::Fallback() {
    static OfflineRemoteConfigService offline;
    return offline;
}

}  // namespace tw
