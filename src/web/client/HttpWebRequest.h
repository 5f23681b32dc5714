#pragma once

#include "web/client/IHttpWebRequest.h"
#include "web/utilities/ILogger.h"
#include "web/utilities/SecretMask.h"

#include <exception>

namespace Kelvane::Web::Client {

// The request. Sharing: a request and those derived from it share every collection that no call on
// the way copied (headers, query and path parameters are copied by the operation that writes them;
// the proxy list is never copied). Url() also changes the receiver. Build a request and its
// derivations on one thread; sends read the collections later, possibly elsewhere.
class HttpWebRequest final : public IHttpWebRequest {
    struct Key {};

public:
    using LoggerPtr = std::shared_ptr<Loggers::ILogger>;

    static IHttpWebRequestPtr Get(std::string uri, std::shared_ptr<IRequestService> requestService,
                                  LoggerPtr logger);
    static IHttpWebRequestPtr Put(std::string uri, std::shared_ptr<IRequestService> requestService,
                                  LoggerPtr logger);
    static IHttpWebRequestPtr Delete(std::string uri, std::shared_ptr<IRequestService> requestService,
                                     LoggerPtr logger);
    static IHttpWebRequestPtr Post(std::string uri, std::shared_ptr<IRequestService> requestService,
                                   LoggerPtr logger);

    // Construction goes through the factories (the key is private).
    HttpWebRequest(Key, std::string uri, std::shared_ptr<IRequestService> requestService, LoggerPtr logger);
    using UriPtr = std::shared_ptr<std::string>;
    HttpWebRequest(Key, Methods::HttpMethod method, UriPtr uri, std::shared_ptr<Dictionary> headers,
                   std::shared_ptr<Dictionary> queryParams, std::optional<std::string> body,
                   std::int32_t timeoutSeconds, std::shared_ptr<Dictionary> pathParams,
                   std::shared_ptr<IRequestService> requestService, bool useHttpContinue,
                   std::shared_ptr<RequestProxyList> requestProxies,
                   std::shared_ptr<IResponseProxy> responseProxy, LoggerPtr logger,
                   std::shared_ptr<ICertificateHandler> certificateHandler);

    bool HasCertificateHandler() const override { return _certificateHandler != nullptr; }
    const std::string& GetRawUrl() const override { return *_uri; }
    std::string GetUrl() const override { return ComposeUrl(false); }
    std::string GetAbsUrl() const override;
    Dictionary& GetPathParams() const override { return *_pathParams; }
    const std::optional<std::string>& GetBody() const override { return _body; }
    Methods::HttpMethod GetMethod() const override { return _method; }
    std::int32_t GetTimeout() const override { return _timeoutSeconds; }
    Dictionary& GetHeaders() const override { return *_headers; }
    Dictionary& GetQueryParams() const override { return *_queryParams; }
    bool GetUseHttpContinue() const override { return _useHttpContinue; }
    std::shared_ptr<ICertificateHandler> GetCertificateHandler() const override {
        return _certificateHandler;
    }

    IHttpWebRequestPtr Url(std::string uri) override;
    IHttpWebRequestPtr Method(Methods::HttpMethod method) override;
    IHttpWebRequestPtr AddBearerAuthentication(const std::string& token) override;
    IHttpWebRequestPtr AddQueryParam(const std::string& paramName, std::string paramValue) override;
    IHttpWebRequestPtr ReplacePathParam(const std::string& key, std::string value) override;
    using IHttpWebRequest::Timeout; // the fractional and duration forms
    IHttpWebRequestPtr Timeout(std::int32_t timeout) override;
    IHttpWebRequestPtr PutHeaders(const std::string& name, std::string value) override;
    IHttpWebRequestPtr PutHeaders(const Dictionary& headers) override;
    IHttpWebRequestPtr UseHttpContinue() override;

    Platform::Rx::Observable<HttpWebResponsePtr> Send() override;
    Platform::Rx::Observable<HttpWebResponsePtr> Send(std::string json) override;
    Platform::Rx::Observable<HttpWebResponsePtr> SendJson(std::string json) override;

    IHttpWebRequestPtr SetRequestProxy(std::shared_ptr<IRequestProxy> requestProxy) override;
    IHttpWebRequestPtr SetRequestProxy(const RequestProxyList& requestProxies) override;
    IHttpWebRequestPtr SetResponseProxy(std::shared_ptr<IResponseProxy> responseProxy) override;
    IHttpWebRequestPtr
    SetCertificateHandler(std::shared_ptr<ICertificateHandler> certificateHandler) override;

    // The texts of the logs (what LogRequest, LogRequestResponse and LogRequestResponseError write).
    static std::string FormatRequestLog(const IHttpWebRequest& request);
    static std::string FormatResponseLog(const IHttpWebRequest& request, const HttpWebResponse& response);
    // Empty when the error is of a kind that is not logged.
    static std::string FormatErrorLog(const IHttpWebRequest& request,
                                      const std::exception_ptr& responseError);
    // Written in place of a credential: a secret header's value, the password in the URL, a secret
    // query value.
    static constexpr const char* kCredentialMask = Utilities::SecretMask::kMask;
    static constexpr const char* kLogTag = "Kelvane.Web.Client";
    // A response body longer than this is logged cut, with its length.
    static constexpr std::size_t kLoggedBodyBytes = 512;

private:
    static std::shared_ptr<HttpWebRequest> Create(Methods::HttpMethod method, std::string uri,
                                                  std::shared_ptr<IRequestService> requestService,
                                                  LoggerPtr logger);
    std::shared_ptr<HttpWebRequest> With() const;
    // The template with the path parameters substituted, and the query when withQuery.
    std::string ComposeUrl(bool withQuery) const;
    std::shared_ptr<HttpWebRequest> Copy() const { return With(); }

    // One proxied request: request log, transport, error log, response proxy, response log, status check.
    static Platform::Rx::Observable<HttpWebResponsePtr>
    SendProxied(const std::shared_ptr<HttpWebRequest>& copy, const IHttpWebRequestPtr& proxied);
    Platform::Rx::Observable<IHttpWebRequestPtr> ProxyRequest(const IHttpWebRequestPtr& request) const;
    Platform::Rx::Observable<HttpWebResponsePtr>
    ProxyResponse(const IHttpWebRequestPtr& proxiedRequest, const HttpWebResponsePtr& httpWebResponse) const;
    static HttpWebResponsePtr ValidateResponse(const HttpWebResponsePtr& proxiedResponse);
    bool Logs() const;
    void LogRequest(const IHttpWebRequest& request) const;
    static std::string GetHeadersForCurl(const Dictionary& headers);
    void LogRequestResponse(const IHttpWebRequest& request, const HttpWebResponse& response) const;
    void LogRequestResponseError(const IHttpWebRequest& request,
                                 const std::exception_ptr& responseError) const;

    // Shared by the requests derived from one another; Url() changes it in place only when unshared.
    UriPtr _uri;
    std::shared_ptr<IRequestService> _requestService;
    std::shared_ptr<Dictionary> _queryParams;
    std::shared_ptr<Dictionary> _headers;
    std::shared_ptr<Dictionary> _pathParams;
    std::optional<std::string> _body;
    bool _useHttpContinue = false;
    std::shared_ptr<RequestProxyList> _requestProxies;
    std::shared_ptr<IResponseProxy> _responseProxy;
    Methods::HttpMethod _method = Methods::HttpMethod::Get;
    std::int32_t _timeoutSeconds = 10;
    LoggerPtr _logger;
    std::shared_ptr<ICertificateHandler> _certificateHandler;
};

} // namespace Kelvane::Web::Client
