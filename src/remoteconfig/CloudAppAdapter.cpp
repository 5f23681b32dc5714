#include "remoteconfig/CloudAppAdapter.h"

#include "platform/engine/Log.h"
#include "platform/engine/SecretText.h"
#include "platform/rx/NeverDestroyed.h"
#include "remoteconfig/ReadySignal.h"

namespace Tavrin::Base::Framework::Cloud::Infrastructure {

using Platform::Runtime::Log;
namespace Rx = Platform::Rx;
namespace Sdk = Platform::Sdk;

namespace {

// Published from the check's pool thread, which may still run while the process exits.
ReadySignal& Emitter() {
    static Rx::NeverDestroyed<ReadySignal> emitter;
    return *emitter;
}

} // namespace

CloudAppAdapter::CloudAppAdapter() : CloudAppAdapter(Sdk::CloudServices::Instance()) {}

CloudAppAdapter::CloudAppAdapter(std::shared_ptr<Sdk::CloudServices> sdk) : state(std::make_shared<State>()) {
    state->sdk = std::move(sdk);
    state->cloudApp = Rx::Nothing;
    auto check = state->sdk->CheckAndFixDependenciesAsync();
    // The continuation keeps the state alive: the check outlives nothing but itself.
    check.ContinueWith([captured = state](const Sdk::Task<Sdk::DependencyStatus>& task) {
        OnCheckCompleted(captured, task);
    });
}

Rx::Observable<Rx::Unit> CloudAppAdapter::InitializedEmitter() {
    return Emitter().AsObservable();
}

void CloudAppAdapter::OnCheckCompleted(const std::shared_ptr<State>& state,
                                       const Sdk::Task<Sdk::DependencyStatus>& task) {
    Sdk::DependencyStatus status = Sdk::DependencyStatus::UnavailableOther;
    try {
        status = task.Result();
    } catch (const std::exception& e) {
        // A check that itself failed leaves the SDK as unusable as a missing dependency.
        Log::Error(std::string("Could not resolve all ") + Sdk::CloudServices::SdkName +
                   " dependencies: " + e.what());
        return;
    }
    if (status != Sdk::DependencyStatus::Available) {
        Log::Error(std::string("Could not resolve all ") + Sdk::CloudServices::SdkName +
                   " dependencies: " + Sdk::DependencyStatusName(status));
        return;
    }
    state->cloudApp = state->sdk->DefaultApp();
    ContinueInit(state);
}

void CloudAppAdapter::ContinueInit(const std::shared_ptr<State>& state) {
    const auto messaging = state->sdk->Messaging();
    messaging->AddTokenReceived(&CloudAppAdapter::OnTokenReceived);
    messaging->AddMessageReceived(&CloudAppAdapter::OnMessageReceived);
    // Two adapters may finish their checks on two pool threads at once.
    Emitter().Publish();
}

void CloudAppAdapter::OnTokenReceived(const std::string& token) {
    // The token lets anyone send to this device: a log keeps only enough to tell two apart.
    Log::Info("Received Registration Token: " + Platform::Runtime::SecretText::TokenTail(token));
}

void CloudAppAdapter::OnMessageReceived(const Sdk::PushMessage& message) {
    Log::Info("Received a new message from: " + Log::Excerpt(message.From));
}

} // namespace Tavrin::Base::Framework::Cloud::Infrastructure
