/*
 * Collects settings through chained calls and applies them to a new ReactiveWebClient in Build().
 * A setting that is null is skipped there, which leaves the client with the default it chose in
 * its own constructor. The builder stays usable after Build(), and settings replaced later affect
 * only clients built later.
 */
#include "web/client/ReactiveWebClientBuilder.h"

namespace Kelvane::Web::Client {

namespace Rx = Platform::Rx;

// The chained calls return plain references, so the pointer returned here must outlive any
// reference kept from them.
std::shared_ptr<ReactiveWebClientBuilder> ReactiveWebClientBuilder::New() {
    return std::make_shared<ReactiveWebClientBuilder>();
}

ReactiveWebClientBuilder::ReactiveWebClientBuilder()
    : _requestProxies(std::make_shared<RequestProxyList>()),
      _mainThreadScheduler(Rx::Scheduler::HasMainThread() ? Rx::Scheduler::MainThread() : nullptr),
      _asyncScheduler(Rx::Scheduler::ThreadPool()) {}

ReactiveWebClientBuilder&
ReactiveWebClientBuilder::WithRequestProxy(std::shared_ptr<IRequestProxy> requestProxy) {
    // Clients already built hold this same list, so their next requests carry the new proxy as
    // well.
    _requestProxies->push_back(std::move(requestProxy));
    return *this;
}

ReactiveWebClientBuilder&
ReactiveWebClientBuilder::AddRequestProxy(std::shared_ptr<IRequestProxy> requestProxy) {
    return WithRequestProxy(std::move(requestProxy));
}

ReactiveWebClientBuilder&
ReactiveWebClientBuilder::WithResponseProxy(std::shared_ptr<IResponseProxy> responseProxy) {
    _responseProxy = std::move(responseProxy);
    return *this;
}

ReactiveWebClientBuilder& ReactiveWebClientBuilder::WithLogger(std::shared_ptr<Loggers::ILogger> logger) {
    _logger = std::move(logger);
    return *this;
}

ReactiveWebClientBuilder&
ReactiveWebClientBuilder::WithMainThreadScheduler(std::shared_ptr<Platform::Rx::IScheduler> scheduler) {
    _mainThreadScheduler = std::move(scheduler);
    return *this;
}

ReactiveWebClientBuilder&
ReactiveWebClientBuilder::WithAsyncThreadScheduler(std::shared_ptr<Platform::Rx::IScheduler> scheduler) {
    _asyncScheduler = std::move(scheduler);
    return *this;
}

std::shared_ptr<ReactiveWebClient> ReactiveWebClientBuilder::Build() const {
    auto client = ReactiveWebClient::Create();
    if (_logger) {
        client->SetLogger(_logger);
    }
    if (_requestProxies) {
        client->SetRequestProxies(_requestProxies);
    }
    if (_responseProxy) {
        client->SetResponseProxy(_responseProxy);
    }
    // Null when no main thread existed as the builder was constructed. Create() has looked again
    // since, and this check keeps its newer result from being overwritten.
    if (_mainThreadScheduler) {
        client->SetMainThreadScheduler(_mainThreadScheduler);
    }
    if (_asyncScheduler) {
        client->SetAsyncThreadScheduler(_asyncScheduler);
    }
    return client;
}

} // namespace Kelvane::Web::Client
