#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/remoteconfig/RemoteConfigService.h"

namespace tw {

// A remote settings service for tests. The test says what the dependency check returns,
// how the fetch ends, what it leaves in the fetch information and which values it brings.
// Callbacks run inside the call, or, with `holdCallbacks`, when the test releases them
// (from any thread it likes).
class FakeRemoteConfigService final : public RemoteConfigService {
public:
    // The script; set it before the game calls.
    DependencyStatus dependencyResult = DependencyStatus::Available;
    FetchTask fetchResult = FetchTask::Succeeded();
    FetchInfo infoAfterFetch;
    std::optional<remote::Values> fetchedValues;  // what waits for activation after the fetch
    bool holdCallbacks = false;

    void CheckAndFixDependenciesAsync(DependencyCallback done) override {
        {
            std::lock_guard lock(mutex_);
            ++dependencyChecks_;
            if (holdCallbacks) {
                heldCheck_ = std::move(done);
                return;
            }
        }
        if (done) done(dependencyResult);
    }
    void SetDefaults(const std::map<std::string, RemoteDefault>& defaults) override {
        remote::Values texts;
        for (const auto& [key, value] : defaults) texts[key] = DefaultText(value);
        {
            std::lock_guard lock(mutex_);
            defaultsSet_.push_back(texts);
        }
        layers.SetDefaults(std::move(texts));
    }
    void FetchAsync(std::chrono::seconds cacheExpiration, FetchCallback done) override {
        {
            std::lock_guard lock(mutex_);
            fetches_.push_back(cacheExpiration);
            info_.LastStatus = LastFetchStatus::Pending;
            if (holdCallbacks) {
                heldFetch_ = std::move(done);
                return;
            }
        }
        EndFetch(std::move(done));
    }
    FetchInfo Info() const override {
        std::lock_guard lock(mutex_);
        return info_;
    }
    bool ActivateFetched() override {
        {
            std::lock_guard lock(mutex_);
            ++activations_;
        }
        return layers.Activate();
    }
    ConfigValue GetValue(std::string_view key) const override { return layers.Get(key); }
    std::optional<ConfigValue> GetFetchedValue(std::string_view key) const override {
        return layers.GetFetched(key);
    }

    // Releases the held callbacks; false when there was none.
    bool CompleteDependencyCheck() {
        DependencyCallback done;
        {
            std::lock_guard lock(mutex_);
            done = std::move(heldCheck_);
            heldCheck_ = nullptr;
        }
        if (!done) return false;
        done(dependencyResult);
        return true;
    }
    bool CompleteFetch() {
        FetchCallback done;
        {
            std::lock_guard lock(mutex_);
            done = std::move(heldFetch_);
            heldFetch_ = nullptr;
        }
        if (!done) return false;
        EndFetch(std::move(done));
        return true;
    }

    // What the game asked.
    int DependencyChecks() const {
        std::lock_guard lock(mutex_);
        return dependencyChecks_;
    }
    std::vector<remote::Values> DefaultsSet() const {
        std::lock_guard lock(mutex_);
        return defaultsSet_;
    }
    std::vector<std::chrono::seconds> Fetches() const {
        std::lock_guard lock(mutex_);
        return fetches_;
    }
    int Activations() const {
        std::lock_guard lock(mutex_);
        return activations_;
    }

    // The values themselves; a test may also set activated ones directly.
    RemoteValueLayers layers;

private:
    void EndFetch(FetchCallback done) {
        if (fetchedValues) layers.SetFetched(*fetchedValues);
        {
            std::lock_guard lock(mutex_);
            info_ = infoAfterFetch;
        }
        if (done) done(fetchResult);
    }

    mutable std::mutex mutex_;
    FetchInfo info_;
    DependencyCallback heldCheck_;
    FetchCallback heldFetch_;
    int dependencyChecks_ = 0;
    std::vector<remote::Values> defaultsSet_;
    std::vector<std::chrono::seconds> fetches_;
    int activations_ = 0;
};

}  // namespace tw
