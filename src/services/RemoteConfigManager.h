#pragma once

#include <memory>
#include <mutex>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/remoteconfig/RemoteConfigService.h"

namespace tw {

class GameConfiguration;

// Brings the remote settings into the game's configuration once per life of the component:
// dependency check, defaults from the configuration, one fetch, activation of the fetched
// values if every remote key reads from them, then all the remote keys written at once on the
// main thread between two frames, or none of them.
// The service's completions may arrive on its own thread; they never outlive the component.
class RemoteConfigManager : public Component {
public:
    RemoteConfigManager();
    ~RemoteConfigManager() override;

    AssetRef<GameConfiguration> gameConfiguration;
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    std::shared_ptr<RemoteConfigService> serviceInstance;  // never assigned or read
    bool isInitialized = false;

    static void Reflect(TypeBuilder<RemoteConfigManager>& b);
    void Start() override;

    void InitializeRemoteConfig();
    void FetchDataAsync();
    void FetchComplete(const FetchTask& task);
    // Logs the values the game reads through its defaults.
    void DisplayData();

private:
    // What a completion holds while it runs; the destructor waits it out, then cuts it off.
    struct Guard {
        std::recursive_mutex mutex;
        RemoteConfigManager* self = nullptr;
    };
    template <class F>
    static auto Guarded(std::shared_ptr<Guard> guard, F work);

    void DependenciesChecked(DependencyStatus status);
    // False, logged with the key, when a fetched value would not read once activated.
    bool FetchedReadsWhole() const;
    void ApplyRemoteValues();

    std::shared_ptr<Guard> guard_ = std::make_shared<Guard>();
};

}  // namespace tw
