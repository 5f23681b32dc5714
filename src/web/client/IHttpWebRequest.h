#pragma once

#include "web/client/HttpMethod.h"
#include "web/client/Interfaces.h"

#include <optional>
#include <string>

namespace Kelvane::Web::Client {

// A request being built. Every fluent operation returns a new request; collections that an
// operation does not copy are shared with the request it was derived from (see HttpWebRequest).
class IHttpWebRequest {
public:
    virtual ~IHttpWebRequest() = default;

    virtual bool HasCertificateHandler() const = 0;
    // The template as given, placeholders included.
    virtual const std::string& GetRawUrl() const = 0;
    // The template with path parameters substituted (values percent-encoded), no query.
    virtual std::string GetUrl() const = 0;
    // GetUrl() followed by "?name=value&..." (names and values percent-encoded) when there is a query.
    virtual std::string GetAbsUrl() const = 0;
    virtual Dictionary& GetPathParams() const = 0;
    virtual const std::optional<std::string>& GetBody() const = 0;
    virtual Methods::HttpMethod GetMethod() const = 0;
    virtual std::int32_t GetTimeout() const = 0;
    virtual Dictionary& GetHeaders() const = 0;
    virtual Dictionary& GetQueryParams() const = 0;
    virtual bool GetUseHttpContinue() const = 0;
    virtual std::shared_ptr<ICertificateHandler> GetCertificateHandler() const = 0;

    virtual IHttpWebRequestPtr Url(std::string uri) = 0;
    virtual IHttpWebRequestPtr Method(Methods::HttpMethod method) = 0;
    virtual IHttpWebRequestPtr AddBearerAuthentication(const std::string& token) = 0;
    virtual IHttpWebRequestPtr AddQueryParam(const std::string& paramName, std::string paramValue) = 0;
    // Throws PathParamInUrlNotFoundException when the template does not contain key.
    virtual IHttpWebRequestPtr ReplacePathParam(const std::string& key, std::string value) = 0;
    virtual IHttpWebRequestPtr Timeout(std::int32_t timeout) = 0;
    virtual IHttpWebRequestPtr PutHeaders(const std::string& name, std::string value) = 0;
    virtual IHttpWebRequestPtr PutHeaders(const Dictionary& headers) = 0;
    virtual IHttpWebRequestPtr UseHttpContinue() = 0;

    // Cold streams: every subscription proxies, logs and sends anew.
    virtual Platform::Rx::Observable<HttpWebResponsePtr> Send() = 0;
    virtual Platform::Rx::Observable<HttpWebResponsePtr> Send(std::string json) = 0;
    virtual Platform::Rx::Observable<HttpWebResponsePtr> SendJson(std::string json) = 0;

    virtual IHttpWebRequestPtr SetRequestProxy(std::shared_ptr<IRequestProxy> requestProxy) = 0;
    virtual IHttpWebRequestPtr SetRequestProxy(const RequestProxyList& requestProxies) = 0;
    virtual IHttpWebRequestPtr SetResponseProxy(std::shared_ptr<IResponseProxy> responseProxy) = 0;
    virtual IHttpWebRequestPtr
    SetCertificateHandler(std::shared_ptr<ICertificateHandler> certificateHandler) = 0;
};

} // namespace Kelvane::Web::Client
