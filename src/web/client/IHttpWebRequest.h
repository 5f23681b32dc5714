#pragma once

#include "web/client/HttpMethod.h"
#include "web/client/Interfaces.h"

#include <chrono>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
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
    // Fractional seconds (0.5) or a duration (std::chrono::milliseconds(1500)). The transport counts
    // whole seconds and 0 means no timeout at all, so a fraction rounds up: 0.5 waits one second.
    template <std::floating_point F>
    IHttpWebRequestPtr Timeout(F seconds) {
        return Timeout(WholeSecondsRoundedUp(static_cast<double>(seconds)));
    }
    template <class Rep, class Period>
    IHttpWebRequestPtr Timeout(std::chrono::duration<Rep, Period> timeout) {
        return Timeout(WholeSecondsRoundedUp(std::chrono::duration<double>(timeout).count()));
    }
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

protected:
    // Up to the next whole second, within the 32-bit range; not a number is a caller's mistake.
    static std::int32_t WholeSecondsRoundedUp(double seconds) {
        if (std::isnan(seconds)) {
            throw std::invalid_argument("a request timeout must be a number of seconds");
        }
        const double whole = std::ceil(seconds);
        if (whole >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
            return std::numeric_limits<std::int32_t>::max();
        }
        if (whole <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
            return std::numeric_limits<std::int32_t>::min();
        }
        return static_cast<std::int32_t>(whole);
    }
};

} // namespace Kelvane::Web::Client
