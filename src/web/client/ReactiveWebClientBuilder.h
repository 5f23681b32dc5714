#pragma once

#include "web/client/ReactiveWebClient.h"

namespace Kelvane::Web::Client {

// Assembles a client; every operation changes the builder in place and returns it. Clients built
// from one builder share its proxy list object.
class ReactiveWebClientBuilder {
public:
    static std::shared_ptr<ReactiveWebClientBuilder> New();
    ReactiveWebClientBuilder();

    ReactiveWebClientBuilder& WithRequestProxy(std::shared_ptr<IRequestProxy> requestProxy);
    ReactiveWebClientBuilder& AddRequestProxy(std::shared_ptr<IRequestProxy> requestProxy);
    ReactiveWebClientBuilder& WithResponseProxy(std::shared_ptr<IResponseProxy> responseProxy);
    ReactiveWebClientBuilder& WithLogger(std::shared_ptr<Loggers::ILogger> logger);
    ReactiveWebClientBuilder& WithMainThreadScheduler(std::shared_ptr<Platform::Rx::IScheduler> scheduler);
    ReactiveWebClientBuilder& WithAsyncThreadScheduler(std::shared_ptr<Platform::Rx::IScheduler> scheduler);

    std::shared_ptr<ReactiveWebClient> Build() const;

private:
    std::shared_ptr<Loggers::ILogger> _logger;
    std::shared_ptr<RequestProxyList> _requestProxies;
    std::shared_ptr<IResponseProxy> _responseProxy;
    std::shared_ptr<Platform::Rx::IScheduler> _mainThreadScheduler;
    std::shared_ptr<Platform::Rx::IScheduler> _asyncScheduler;
};

} // namespace Kelvane::Web::Client
