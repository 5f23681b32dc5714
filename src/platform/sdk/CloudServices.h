#pragma once

#include "platform/sdk/PushMessaging.h"
#include "platform/sdk/Task.h"

#include <memory>
#include <optional>
#include <string>

namespace Platform::Sdk {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};
const char* DependencyStatusName(DependencyStatus status);

// The cloud SDK's app: the handle through which its services are reached.
class CloudAppHandle {
public:
    explicit CloudAppHandle(std::string name) : name(std::move(name)) {}
    const std::string& Name() const { return name; }

private:
    std::string name;
};

struct CloudOptions {
    // Answer of the dependency check; empty: Available.
    std::optional<DependencyStatus> ForcedStatus;
    PushOptions Push;
};

// The cloud SDK on this machine: its dependency check completes on a worker thread, its default app
// and its push messaging. Members are virtual so tests can stand in for it.
class CloudServices {
public:
    static constexpr const char* SdkName = "Cloud";
    static constexpr const char* DefaultAppName = "[DEFAULT]";

    explicit CloudServices(CloudOptions options = {});
    virtual ~CloudServices() = default;

    static std::shared_ptr<CloudServices> Instance();
    static void SetInstance(std::shared_ptr<CloudServices> instance);

    virtual Task<DependencyStatus> CheckAndFixDependenciesAsync();
    virtual std::shared_ptr<CloudAppHandle> DefaultApp();
    virtual std::shared_ptr<PushMessaging> Messaging();

private:
    std::mutex mutex;
    CloudOptions options;
    std::shared_ptr<CloudAppHandle> app;
    std::shared_ptr<PushMessaging> messaging;
};

} // namespace Platform::Sdk
