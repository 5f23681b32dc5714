#pragma once

#include "platform/rx/Scheduler.h"
#include "web/client/IWebClient.h"
#include "web/utilities/ILogger.h"

namespace Kelvane::Web::Client {

// Hands out requests that carry the client's logger, proxies, response proxy and the engine
// transport. A request takes a copy of the proxy list when it is made; logger, response proxy and
// schedulers by reference. Configure on one thread. A null scheduler means the default one.
class ReactiveWebClient final : public IWebClient {
    struct Key {};

public:
    static std::shared_ptr<ReactiveWebClient> Create();
    ReactiveWebClient(Key, std::shared_ptr<Loggers::ILogger> logger);

    void SetLogger(std::shared_ptr<Loggers::ILogger> logger) { _logger = std::move(logger); }
    void SetMainThreadScheduler(std::shared_ptr<Platform::Rx::IScheduler> scheduler) {
        _mainThreadScheduler = std::move(scheduler);
    }
    void SetAsyncThreadScheduler(std::shared_ptr<Platform::Rx::IScheduler> scheduler) {
        _asyncScheduler = std::move(scheduler);
    }

    void SetRequestProxy(std::shared_ptr<IRequestProxy> requestProxy) override;
    // The client takes this list object itself as its proxy list.
    void SetRequestProxies(std::shared_ptr<RequestProxyList> requestProxies) override;
    void SetResponseProxy(std::shared_ptr<IResponseProxy> responseProxy) override;

    IHttpWebRequestPtr Get(std::string uri) override;
    IHttpWebRequestPtr Post(std::string uri) override;
    IHttpWebRequestPtr Delete(std::string uri) override;
    IHttpWebRequestPtr Put(std::string uri) override;

    const std::shared_ptr<Loggers::ILogger>& Logger() const { return _logger; }
    const std::shared_ptr<RequestProxyList>& RequestProxies() const { return _requestProxies; }
    const std::shared_ptr<Platform::Rx::IScheduler>& MainThreadScheduler() const {
        return _mainThreadScheduler;
    }
    const std::shared_ptr<Platform::Rx::IScheduler>& AsyncScheduler() const { return _asyncScheduler; }

private:
    template <class Factory>
    IHttpWebRequestPtr Make(std::string uri, Factory factory);

    std::shared_ptr<Loggers::ILogger> _logger;
    std::shared_ptr<RequestProxyList> _requestProxies;
    std::shared_ptr<IResponseProxy> _responseProxy;
    std::shared_ptr<Platform::Rx::IScheduler> _mainThreadScheduler;
    std::shared_ptr<Platform::Rx::IScheduler> _asyncScheduler;
};

} // namespace Kelvane::Web::Client
