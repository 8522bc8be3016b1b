/*
 * Decides which push-messaging client the process talks to. A client put in place through Use()
 * wins; otherwise Current() builds a local one on first need and hands out that same shared
 * pointer while the device kind and its directory stay the same. One mutex guards the chosen
 * client, the local one and the flag it was built for.
 */
#include "engine/device/FirebaseClient.h"

#include <mutex>

#include "engine/device/Device.h"
#include "engine/device/LocalFirebaseClient.h"
#include "engine/store/Paths.h"

namespace Engine {

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        // Leaves the switch instead of returning, so a value outside the enum gets the text below
        // as well.
        case DependencyStatus::UnavailableOther: break;
    }
    return "UnavailableOther";
}

namespace {
std::mutex currentMutex;
std::shared_ptr<FirebaseClient> chosen;
std::shared_ptr<LocalFirebaseClient> local;
bool localIsAndroid = false;
}  // namespace

std::shared_ptr<FirebaseClient> FirebaseClient::Current() {
    std::lock_guard lock(currentMutex);
    if (chosen) return chosen;
    const bool android = Device::IsAndroid();
    const auto file = Paths::DeviceDir() / LocalFirebaseClient::kFileName;
    // A change of directory or platform makes the cached client stale, so a new one is built on
    // the new file. Callers that still hold the old pointer keep the old client alive.
    if (!local || local->file() != file || localIsAndroid != android) {
        LocalFirebaseClient::Config config;
        // A plain desktop has no client libraries.
        config.status = android ? DependencyStatus::Available : DependencyStatus::UnavailableMissing;
        config.issueToken = android;
        local = std::make_shared<LocalFirebaseClient>(file, config);
        localIsAndroid = android;
    }
    return local;
}

void FirebaseClient::Use(std::shared_ptr<FirebaseClient> client) {
    std::lock_guard lock(currentMutex);
    chosen = std::move(client);
}

}  // namespace Engine
