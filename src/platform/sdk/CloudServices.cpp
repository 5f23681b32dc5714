/*
 * Answers for the cloud SDK locally: a dependency check that ends with a configured status, plus
 * an app handle and a push messaging object made on first request. One mutex guards the options
 * and both cached objects; the shared instance itself lives in InstanceSlot, which has a lock of
 * its own.
 */
#include "platform/sdk/CloudServices.h"

#include "platform/rx/Scheduler.h"
#include "platform/sdk/InstanceSlot.h"

namespace Platform::Sdk {

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
        return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached only by a value outside the enum, as from a cast.
    return "UnavailableOther";
}

CloudServices::CloudServices(CloudOptions value) : options(std::move(value)) {}

std::shared_ptr<CloudServices> CloudServices::Instance() {
    return InstanceSlot<CloudServices>::GetOrMake();
}

void CloudServices::SetInstance(std::shared_ptr<CloudServices> instance) {
    InstanceSlot<CloudServices>::Exchange(std::move(instance));
}

Task<DependencyStatus> CloudServices::CheckAndFixDependenciesAsync() {
    DependencyStatus status = DependencyStatus::Available;
    {
        std::lock_guard lock(mutex);
        status = options.ForcedStatus.value_or(DependencyStatus::Available);
    }
    // The status is captured by value, so the scheduled work does not touch this object, which may
    // be gone by then.
    TaskCompletionSource<DependencyStatus> completion;
    auto task = completion.GetTask();
    Rx::Scheduler::ThreadPool()->Schedule([completion, status]() mutable { completion.SetResult(status); });
    return task;
}

std::shared_ptr<CloudAppHandle> CloudServices::DefaultApp() {
    std::lock_guard lock(mutex);
    if (!app) {
        app = std::make_shared<CloudAppHandle>(DefaultAppName);
    }
    return app;
}

// The push options are read only on the first call; later calls return the same object.
std::shared_ptr<PushMessaging> CloudServices::Messaging() {
    std::lock_guard lock(mutex);
    if (!messaging) {
        messaging = std::make_shared<PushMessaging>(options.Push);
    }
    return messaging;
}

} // namespace Platform::Sdk
