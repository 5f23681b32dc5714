#pragma once

#include "platform/rx/Maybe.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"
#include "platform/sdk/CloudServices.h"

#include <memory>
#include <string>

namespace Tavrin::Base::Framework::Cloud::Infrastructure {

// Starts the cloud SDK: runs its dependency check and, when everything is there, takes its default
// app, listens for push tokens and messages (logging them) and publishes the ready signal.
class CloudAppAdapter {
public:
    // Uses the SDK's shared instance.
    CloudAppAdapter();
    explicit CloudAppAdapter(std::shared_ptr<Platform::Sdk::CloudServices> sdk);

    // Process-wide ready signal. It remembers its latest publication: a later subscriber gets it at
    // once; a subscriber present at a publication gets it then; exactly once each, also when
    // publication (worker thread) and subscription (main thread) meet.
    static Platform::Rx::Observable<Platform::Rx::Unit> InitializedEmitter();

private:
    struct State {
        std::shared_ptr<Platform::Sdk::CloudServices> sdk;
        Platform::Rx::Maybe<std::shared_ptr<Platform::Sdk::CloudAppHandle>> cloudApp;
    };

    static void OnCheckCompleted(const std::shared_ptr<State>& state,
                                 const Platform::Sdk::Task<Platform::Sdk::DependencyStatus>& task);
    static void ContinueInit(const std::shared_ptr<State>& state);
    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const Platform::Sdk::PushMessage& message);

    std::shared_ptr<State> state;
};

} // namespace Tavrin::Base::Framework::Cloud::Infrastructure
