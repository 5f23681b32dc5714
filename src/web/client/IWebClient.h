/*
 * Declares the client's entry point: the verb methods hand out requests to build on, and the
 * setters supply the proxies that those requests carry.
 */
#pragma once

#include "web/client/IHttpWebRequest.h"

namespace Kelvane::Web::Client {

class IWebClient {
public:
    virtual ~IWebClient() = default;
    virtual void SetRequestProxy(std::shared_ptr<IRequestProxy> requestProxy) = 0;
    virtual void SetRequestProxies(std::shared_ptr<RequestProxyList> requestProxies) = 0;
    virtual void SetResponseProxy(std::shared_ptr<IResponseProxy> responseProxy) = 0;
    // Nothing is sent until a stream from the request's Send() is subscribed to.
    virtual IHttpWebRequestPtr Get(std::string uri) = 0;
    virtual IHttpWebRequestPtr Post(std::string uri) = 0;
    virtual IHttpWebRequestPtr Delete(std::string uri) = 0;
    virtual IHttpWebRequestPtr Put(std::string uri) = 0;
};

} // namespace Kelvane::Web::Client
