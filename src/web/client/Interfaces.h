#pragma once

#include "platform/rx/Observable.h"
#include "web/client/HttpWebResponse.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Web::Client {

class IHttpWebRequest;
using IHttpWebRequestPtr = std::shared_ptr<IHttpWebRequest>;

// The transport: emits the response for whatever status the server sent, or fails when no response
// could be obtained.
class IRequestService {
public:
    virtual ~IRequestService() = default;
    virtual Platform::Rx::Observable<HttpWebResponsePtr> Execute(IHttpWebRequestPtr httpWebRequest) = 0;
};

// Yields the request(s) to send in place of a request about to be sent.
class IRequestProxy {
public:
    virtual ~IRequestProxy() = default;
    virtual Platform::Rx::Observable<IHttpWebRequestPtr> Proxy(IHttpWebRequestPtr any) = 0;
};

// Yields the response(s) to pass on for the request sent and the response that came back.
class IResponseProxy {
public:
    virtual ~IResponseProxy() = default;
    virtual Platform::Rx::Observable<HttpWebResponsePtr> Proxy(IHttpWebRequestPtr request,
                                                               HttpWebResponsePtr response) = 0;
};

// Accepts (true) or rejects (false) the server certificate, given as raw DER bytes.
class ICertificateHandler {
public:
    virtual ~ICertificateHandler() = default;
    virtual bool ValidateCertificate(const std::vector<std::uint8_t>& certificateData) = 0;
};

using RequestProxyList = std::vector<std::shared_ptr<IRequestProxy>>;

} // namespace Kelvane::Web::Client
