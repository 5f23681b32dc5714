/*
 * Turns a URI into a request ready to send. Each verb method passes the matching HttpWebRequest
 * factory to Make, which joins it with a new engine transport and the client's current logger,
 * proxies and schedulers. Settings are read at that moment, so a later setter call reaches only
 * requests made after it.
 */
#include "web/client/ReactiveWebClient.h"

#include "web/client/EngineWebRequestService.h"
#include "web/client/HttpWebRequest.h"
#include "web/utilities/EmptyLogger.h"

namespace Kelvane::Web::Client {

namespace Rx = Platform::Rx;

namespace {
// The main-thread scheduler exists once the engine runs; until then null stands for it.
std::shared_ptr<Rx::IScheduler> DefaultMainThreadScheduler() {
    return Rx::Scheduler::HasMainThread() ? Rx::Scheduler::MainThread() : nullptr;
}
} // namespace

std::shared_ptr<ReactiveWebClient> ReactiveWebClient::Create() {
    return std::make_shared<ReactiveWebClient>(Key{}, nullptr);
}

// A null logger becomes one that writes nothing, so requests made before SetLogger still have an
// object to log to.
ReactiveWebClient::ReactiveWebClient(Key, std::shared_ptr<Loggers::ILogger> logger)
    : _logger(logger ? std::move(logger) : std::make_shared<Utilities::EmptyLogger>()),
      _requestProxies(std::make_shared<RequestProxyList>()),
      _mainThreadScheduler(DefaultMainThreadScheduler()), _asyncScheduler(Rx::Scheduler::ThreadPool()) {}

// Appends to the list object now held, so after SetRequestProxies the caller's own list grows too,
// along with that of any client sharing it.
void ReactiveWebClient::SetRequestProxy(std::shared_ptr<IRequestProxy> requestProxy) {
    _requestProxies->push_back(std::move(requestProxy));
}

void ReactiveWebClient::SetRequestProxies(std::shared_ptr<RequestProxyList> requestProxies) {
    // Null would leave the client without a list at all; an empty one means the same.
    _requestProxies = requestProxies ? std::move(requestProxies) : std::make_shared<RequestProxyList>();
}

void ReactiveWebClient::SetResponseProxy(std::shared_ptr<IResponseProxy> responseProxy) {
    _responseProxy = std::move(responseProxy);
}

template <class Factory>
IHttpWebRequestPtr ReactiveWebClient::Make(std::string uri, Factory factory) {
    auto transport = std::make_shared<EngineWebRequestService>(_mainThreadScheduler, _asyncScheduler);
    // Each call in the chain returns a new request, so the last result is the one to hand out.
    return factory(std::move(uri), std::move(transport), _logger)
        ->SetRequestProxy(*_requestProxies)
        ->SetResponseProxy(_responseProxy);
}

IHttpWebRequestPtr ReactiveWebClient::Get(std::string uri) {
    return Make(std::move(uri), &HttpWebRequest::Get);
}

IHttpWebRequestPtr ReactiveWebClient::Post(std::string uri) {
    return Make(std::move(uri), &HttpWebRequest::Post);
}

IHttpWebRequestPtr ReactiveWebClient::Delete(std::string uri) {
    return Make(std::move(uri), &HttpWebRequest::Delete);
}

IHttpWebRequestPtr ReactiveWebClient::Put(std::string uri) {
    return Make(std::move(uri), &HttpWebRequest::Put);
}

} // namespace Kelvane::Web::Client
