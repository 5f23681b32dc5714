#include "web/client/HttpWebRequest.h"

#include "platform/ascii/AsciiText.h"
#include "platform/engine/Log.h"
#include "platform/rx/NeverDestroyed.h"
#include "web/client/Errors.h"
#include "web/utilities/EmptyLogger.h"
#include "web/utilities/SecretMask.h"
#include "web/utilities/StringExtensions.h"

namespace Kelvane::Web::Client {

namespace Rx = Platform::Rx;
using Methods::HttpMethod;
using Utilities::StringExtensions;

namespace {

// Sends run on pool threads, which may still log while the process exits: never destroyed.
const std::string& LoggedValue(const std::string& name, const std::string& value) {
    static Rx::NeverDestroyed<const std::string> mask(HttpWebRequest::kCredentialMask);
    // Returns a reference to the mask or to the caller's own value, so the result may be used only
    // as long as that value lives. The secret test looks at the name, not at the value.
    return Utilities::SecretMask::IsSecretName(name) ? *mask : value;
}

// The URL as the logs show it: credentials in it masked.
std::string LoggedUrl(const IHttpWebRequest& request) {
    return Utilities::SecretMask::MaskUrl(request.GetAbsUrl());
}

// It writes nothing and holds nothing, so every request without a logger can share one; never
// destroyed, like the mask above.
const std::shared_ptr<Loggers::ILogger>& NoLogger() {
    static Rx::NeverDestroyed<const std::shared_ptr<Loggers::ILogger>> none(
        std::make_shared<Utilities::EmptyLogger>());
    return *none;
}

// The Content-Type a body was sent or answered with; a request body without one goes out as JSON.
std::string_view ContentType(const Dictionary* headers, std::string_view fallback) {
    if (headers != nullptr) {
        for (const auto& [name, value] : *headers) {
            if (Platform::Ascii::EqualsIgnoreCase(name, "Content-Type")) {
                return value;
            }
        }
    }
    return fallback;
}

// A server's answer as the logs show it: secret fields masked, and cut past a few hundred bytes
// with its whole length, so one answer cannot flood the log.
std::string LoggedResponseBody(const std::optional<std::string>& body, const Dictionary* headers) {
    if (!body) {
        return {};
    }
    return Platform::Runtime::Log::Shorten(Utilities::SecretMask::MaskBody(*body, ContentType(headers, {})),
                                           HttpWebRequest::kLoggedBodyBytes);
}

std::string MethodText(const IHttpWebRequest& request) {
    return std::string(Methods::UpperName(request.GetMethod()));
}

} // namespace

// Gives each new request its own URL string, dictionaries and proxy list. None of them starts out
// null, which the rest of the class relies on when it dereferences them unchecked. A null logger
// is replaced by the shared silent one for the same reason.
HttpWebRequest::HttpWebRequest(Key, std::string uri, std::shared_ptr<IRequestService> requestService,
                               LoggerPtr logger)
    : _uri(std::make_shared<std::string>(std::move(uri))), _requestService(std::move(requestService)),
      _queryParams(std::make_shared<Dictionary>()), _headers(std::make_shared<Dictionary>()),
      _pathParams(std::make_shared<Dictionary>()), _requestProxies(std::make_shared<RequestProxyList>()),
      _logger(logger ? std::move(logger) : NoLogger()) {}

// Takes over the given pointers as they are, with no replacement for null, so the dictionaries,
// the proxy list and the logger must be set. The three dictionaries have the same type, so
// swapping two arguments would still compile.
HttpWebRequest::HttpWebRequest(Key, HttpMethod method, UriPtr uri, std::shared_ptr<Dictionary> headers,
                               std::shared_ptr<Dictionary> queryParams, std::optional<std::string> body,
                               std::int32_t timeoutSeconds, std::shared_ptr<Dictionary> pathParams,
                               std::shared_ptr<IRequestService> requestService, bool useHttpContinue,
                               std::shared_ptr<RequestProxyList> requestProxies,
                               std::shared_ptr<IResponseProxy> responseProxy, LoggerPtr logger,
                               std::shared_ptr<ICertificateHandler> certificateHandler)
    : _uri(std::move(uri)), _requestService(std::move(requestService)), _queryParams(std::move(queryParams)),
      _headers(std::move(headers)), _pathParams(std::move(pathParams)), _body(std::move(body)),
      _useHttpContinue(useHttpContinue), _requestProxies(std::move(requestProxies)),
      _responseProxy(std::move(responseProxy)), _method(method), _timeoutSeconds(timeoutSeconds),
      _logger(std::move(logger)), _certificateHandler(std::move(certificateHandler)) {}

IHttpWebRequestPtr HttpWebRequest::Get(std::string uri, std::shared_ptr<IRequestService> requestService,
                                       LoggerPtr logger) {
    return Create(HttpMethod::Get, std::move(uri), std::move(requestService), std::move(logger));
}

IHttpWebRequestPtr HttpWebRequest::Put(std::string uri, std::shared_ptr<IRequestService> requestService,
                                       LoggerPtr logger) {
    return Create(HttpMethod::Put, std::move(uri), std::move(requestService), std::move(logger));
}

IHttpWebRequestPtr HttpWebRequest::Delete(std::string uri, std::shared_ptr<IRequestService> requestService,
                                          LoggerPtr logger) {
    return Create(HttpMethod::Delete, std::move(uri), std::move(requestService), std::move(logger));
}

IHttpWebRequestPtr HttpWebRequest::Post(std::string uri, std::shared_ptr<IRequestService> requestService,
                                        LoggerPtr logger) {
    return Create(HttpMethod::Post, std::move(uri), std::move(requestService), std::move(logger));
}

// The same as a new request followed by Method(method), without the intermediate request.
std::shared_ptr<HttpWebRequest> HttpWebRequest::Create(HttpMethod method, std::string uri,
                                                       std::shared_ptr<IRequestService> requestService,
                                                       LoggerPtr logger) {
    auto request =
        std::make_shared<HttpWebRequest>(Key{}, std::move(uri), std::move(requestService), std::move(logger));
    // Set directly, since nobody else holds the new request yet.
    request->_method = method;
    return request;
}

// The base of the fluent operations: the result points to the same URL, dictionaries and proxy
// list as this request, while body, method and timeout are its own. A new field must be passed on
// here and in the constructor, or the next fluent step loses it.
std::shared_ptr<HttpWebRequest> HttpWebRequest::With() const {
    return std::make_shared<HttpWebRequest>(Key{}, _method, _uri, _headers, _queryParams, _body,
                                            _timeoutSeconds, _pathParams, _requestService, _useHttpContinue,
                                            _requestProxies, _responseProxy, _logger, _certificateHandler);
}

// ---- URL composition ----

std::string HttpWebRequest::ComposeUrl(bool withQuery) const {
    // Room for the worst case (every byte encoded), so the URL is written without regrowing.
    std::size_t room = _uri->size();
    // An encoded byte takes three characters, a percent sign and two hex digits, hence the factor
    // 3. The placeholder's own length is not subtracted, so this errs on the large side.
    for (const auto& entry : *_pathParams) {
        room += 3 * entry.second.size();
    }
    if (withQuery) {
        // The 2 stands for the leading '?' or '&' and the '='. A name of 1 byte with a value of 3
        // bytes adds 2 + 3 * 4 = 14.
        for (const auto& [name, value] : *_queryParams) {
            room += 2 + 3 * (name.size() + value.size());
        }
    }
    std::string url;
    url.reserve(room);
    url = *_uri;
    if (!_pathParams->Empty()) {
        std::string replaced;
        replaced.reserve(room);
        std::string escaped;
        // Each pass reads url and writes the result to replaced, then swaps the two, so both
        // buffers are reused for the next parameter. A later parameter therefore searches the text
        // that the earlier ones have already filled in.
        for (const auto& [key, value] : *_pathParams) {
            std::string_view name = key;
            // The keys ":id" and "id" name the same placeholder: the colon is dropped before the
            // replacement.
            if (!name.empty() && name.front() == ':') {
                name.remove_prefix(1);
            }
            escaped.clear();
            StringExtensions::AppendEscapedUriComponent(escaped, value);
            replaced.clear();
            // Encoded, a value cannot add path segments, a query or another placeholder.
            StringExtensions::AppendSafeReplace(replaced, url, name, escaped, true);
            url.swap(replaced);
        }
    }
    if (withQuery) {
        bool first = true;
        // Parameters follow the dictionary's order; a=1 and b=2 append "?a=1&b=2". Names are
        // encoded as well as values, so a '&' or '=' inside either cannot split the pair.
        for (const auto& [name, value] : *_queryParams) {
            url.push_back(first ? '?' : '&');
            first = false;
            StringExtensions::AppendEscapedUriComponent(url, name);
            url.push_back('=');
            StringExtensions::AppendEscapedUriComponent(url, value);
        }
    }
    return url;
}

std::string HttpWebRequest::GetAbsUrl() const {
    return ComposeUrl(true);
}

// ---- fluent operations ----

IHttpWebRequestPtr HttpWebRequest::Url(std::string uri) {
    // A count of 1 means that no other request shares the string. Otherwise this request gets a
    // new string, so the others keep their URL. With() then shares the result, so a second call on
    // this request takes the other branch while the returned request is alive.
    if (_uri.use_count() == 1) {
        *_uri = std::move(uri); // in place: what GetRawUrl() handed out stays valid
    } else {
        _uri = std::make_shared<std::string>(std::move(uri));
    }
    return With();
}

IHttpWebRequestPtr HttpWebRequest::Method(HttpMethod method) {
    auto next = With();
    next->_method = method;
    return next;
}

IHttpWebRequestPtr HttpWebRequest::AddBearerAuthentication(const std::string& token) {
    return PutHeaders("Authorization", "Bearer " + token);
}

IHttpWebRequestPtr HttpWebRequest::AddQueryParam(const std::string& paramName, std::string paramValue) {
    // Written to this request's dictionary first and copied afterwards, so both this request and
    // the result hold the parameter. The result has its own dictionary, so parameters added to it
    // later do not reach this one. Path parameters and headers work in the same way.
    _queryParams->Set(paramName, std::move(paramValue));
    auto next = With();
    next->_queryParams = std::make_shared<Dictionary>(_queryParams->CopyWithRoom(1));
    return next;
}

IHttpWebRequestPtr HttpWebRequest::ReplacePathParam(const std::string& key, std::string value) {
    // A plain substring search in the URL template, with the key as given, colon included. It runs
    // before the value is stored, so a key that is not found leaves the parameters as they were.
    if (_uri->find(key) == std::string::npos) {
        throw PathParamInUrlNotFoundException(key);
    }
    _pathParams->Set(key, std::move(value));
    auto next = With();
    next->_pathParams = std::make_shared<Dictionary>(_pathParams->CopyWithRoom(1));
    return next;
}

IHttpWebRequestPtr HttpWebRequest::Timeout(std::int32_t timeout) {
    // Only the result gets the new value; this request keeps its own. The other setters that
    // assign to next alone behave alike.
    auto next = With();
    next->_timeoutSeconds = timeout;
    return next;
}

IHttpWebRequestPtr HttpWebRequest::PutHeaders(const std::string& name, std::string value) {
    _headers->Set(name, std::move(value));
    auto next = With();
    next->_headers = std::make_shared<Dictionary>(_headers->CopyWithRoom(1));
    return next;
}

IHttpWebRequestPtr HttpWebRequest::PutHeaders(const Dictionary& headers) {
    // Copy first: the argument may be this request's own header dictionary.
    const Dictionary given = headers;
    for (const auto& [name, value] : given) {
        _headers->Set(name, value);
    }
    auto next = With();
    next->_headers = std::make_shared<Dictionary>(_headers->CopyWithRoom(1));
    return next;
}

IHttpWebRequestPtr HttpWebRequest::UseHttpContinue() {
    auto next = With();
    next->_useHttpContinue = true;
    return next;
}

IHttpWebRequestPtr HttpWebRequest::SetRequestProxy(std::shared_ptr<IRequestProxy> requestProxy) {
    // The list itself is shared, not copied: the proxy also applies to this request and to the
    // others that hold the same list. Proxies run in the order they were added, and ProxyRequest
    // calls them without a null check.
    _requestProxies->push_back(std::move(requestProxy));
    return With();
}

IHttpWebRequestPtr HttpWebRequest::SetRequestProxy(const RequestProxyList& requestProxies) {
    const RequestProxyList given = requestProxies; // may be this request's own list
    _requestProxies->insert(_requestProxies->end(), given.begin(), given.end());
    return With();
}

IHttpWebRequestPtr HttpWebRequest::SetResponseProxy(std::shared_ptr<IResponseProxy> responseProxy) {
    auto next = With();
    next->_responseProxy = std::move(responseProxy);
    return next;
}

IHttpWebRequestPtr
HttpWebRequest::SetCertificateHandler(std::shared_ptr<ICertificateHandler> certificateHandler) {
    auto next = With();
    next->_certificateHandler = std::move(certificateHandler);
    return next;
}

// ---- sending ----

Rx::Observable<HttpWebResponsePtr> HttpWebRequest::Send() {
    // The body becomes an empty string rather than staying absent, and it replaces a body set by
    // an earlier send.
    return SendJson(std::string());
}

Rx::Observable<HttpWebResponsePtr> HttpWebRequest::Send(std::string json) {
    return SendJson(std::move(json));
}

Rx::Observable<HttpWebResponsePtr> HttpWebRequest::SendJson(std::string json) {
    _body = std::move(json);
    std::shared_ptr<HttpWebRequest> copy = Copy();
    // Defer runs this lambda once per subscription: nothing is sent until somebody subscribes, and
    // subscribing twice runs the proxies and sends twice. The captured pointer keeps the copy
    // alive until then.
    return Rx::Defer([copy]() -> Rx::Observable<HttpWebResponsePtr> {
        if (copy->_requestProxies->empty()) {
            // The copy is the one request to send: no flat-map over a one-request stream.
            return SendProxied(copy, copy);
        }
        // Every request the proxies emit is sent, so a proxy that emits two causes two transfers.
        return copy->ProxyRequest(copy).SelectMany(
            [copy](const IHttpWebRequestPtr& proxied) { return SendProxied(copy, proxied); });
    });
}

Rx::Observable<HttpWebResponsePtr> HttpWebRequest::SendProxied(const std::shared_ptr<HttpWebRequest>& copy,
                                                               const IHttpWebRequestPtr& proxied) {
    // The service, the logger and the response proxy come from the copy, while the request that is
    // logged and executed is the one the proxies returned.
    copy->LogRequest(*proxied);
    // Attached directly to Execute, so it logs failures of the transport only. Errors from the
    // response proxy or from ValidateResponse arise further down the chain and do not pass through
    // here.
    auto sent = copy->_requestService->Execute(proxied).DoOnError(
        [copy, proxied](const std::exception_ptr& error) { copy->LogRequestResponseError(*proxied, error); });
    // Logs before validating, so a response with status 404 is still written to the log before it
    // becomes an error.
    auto logAndValidate = [copy, proxied](const HttpWebResponsePtr& response) {
        copy->LogRequestResponse(*proxied, *response);
        return ValidateResponse(response);
    };
    if (!copy->_responseProxy) {
        // Every response passes on as it came.
        return sent.Select(logAndValidate);
    }
    // The response proxy comes before the log and the status check, so both see its result. If the
    // server answers 500 and the proxy returns a response with 200, the 200 is logged and the send
    // succeeds.
    return sent
        .SelectMany([copy, proxied](const HttpWebResponsePtr& response) {
            return copy->ProxyResponse(proxied, response);
        })
        .Select(logAndValidate);
}

Rx::Observable<IHttpWebRequestPtr> HttpWebRequest::ProxyRequest(const IHttpWebRequestPtr& request) const {
    // Also protects the dereference of the first element below.
    if (_requestProxies->empty()) {
        return Rx::Return(request);
    }
    // The first proxy maps the one request directly: a flat-map over a single request is its
    // result (called at subscription either way, since sends subscribe through Defer).
    auto proxy = _requestProxies->begin();
    Rx::Observable<IHttpWebRequestPtr> chain = (*proxy)->Proxy(request);
    for (++proxy; proxy != _requestProxies->end(); ++proxy) {
        // The lambda holds its own pointer to the proxy, because it may run after the loop has
        // moved the iterator on.
        chain = chain.SelectMany(
            [each = *proxy](const IHttpWebRequestPtr& proxied) -> Rx::Observable<IHttpWebRequestPtr> {
                return each->Proxy(proxied);
            });
    }
    // The fallback applies to the whole chain. With two proxies, if the first completes without a
    // value, the second is not called and the original request is sent unchanged.
    return chain.DefaultIfEmpty(request);
}

Rx::Observable<HttpWebResponsePtr>
HttpWebRequest::ProxyResponse(const IHttpWebRequestPtr& proxiedRequest,
                              const HttpWebResponsePtr& httpWebResponse) const {
    if (!_responseProxy) {
        return Rx::Return(httpWebResponse);
    }
    // A proxy that completes without a value leaves the response as it came, so the caller still
    // gets an answer.
    return _responseProxy->Proxy(proxiedRequest, httpWebResponse).DefaultIfEmpty(httpWebResponse);
}

HttpWebResponsePtr HttpWebRequest::ValidateResponse(const HttpWebResponsePtr& proxiedResponse) {
    // Status 399 passes and 400 throws. Thrown inside Select, the exception reaches the subscriber
    // as the stream's error, carrying the body and headers of the response, as changed by the
    // response proxy if there is one.
    if (proxiedResponse->StatusCode >= 400) {
        throw Error::HttpWebResponseError(proxiedResponse->StatusCode, proxiedResponse->Body,
                                          proxiedResponse->RawData, proxiedResponse->Headers);
    }
    return proxiedResponse;
}

// ---- logs ----

std::string HttpWebRequest::GetHeadersForCurl(const Dictionary& headers) {
    std::string out;
    for (const auto& [name, value] : headers) {
        out += " -H \"" + name + " : " + LoggedValue(name, value) + "\"";
    }
    return out;
}

std::string HttpWebRequest::FormatRequestLog(const IHttpWebRequest& request) {
    const std::string method = MethodText(request);
    const std::string url = LoggedUrl(request);
    const Dictionary& headers = request.GetHeaders();
    const std::string body = Utilities::SecretMask::MaskBody(request.GetBody().value_or(std::string()),
                                                             ContentType(&headers, "json"));

    std::string typeFlag;
    if (!body.empty() && !headers.ContainsKey("Content-Type")) {
        typeFlag = " -H \"Content-Type: application/json\"";
    }
    std::string headerSection;
    if (!headers.Empty()) {
        headerSection = "\n--------HEADERS--------\n";
        for (const auto& [name, value] : headers) {
            headerSection += name + " : " + LoggedValue(name, value) + "\n";
        }
    }
    std::string payloadSection;
    if (!body.empty()) {
        payloadSection = "\n--------PAYLOAD----------\n" + body;
    }
    const std::string curl =
        "curl -X " + method + " " + url + GetHeadersForCurl(headers) + typeFlag + " -d '" + body + "'";
    return "[REQ] " + method + " -> " + url + headerSection + payloadSection +
           "\n\n--------CURL CMD----------\n" + curl + "\n";
}

std::string HttpWebRequest::FormatResponseLog(const IHttpWebRequest& request,
                                              const HttpWebResponse& response) {
    return "[RES] " + MethodText(request) + " -> " + LoggedUrl(request) + "\n-----STATUS-CODE------\n" +
           std::to_string(response.StatusCode) + " " + HttpStatusCodeName(response.StatusCode) +
           "\n--------BODY----------\n" + LoggedResponseBody(response.Body, response.Headers.get()) + "\n\n";
}

std::string HttpWebRequest::FormatErrorLog(const IHttpWebRequest& request,
                                           const std::exception_ptr& responseError) {
    if (!responseError) {
        return {};
    }
    try {
        std::rethrow_exception(responseError);
    } catch (const Error::HttpWebResponseError& error) {
        return "[RES ERROR] " + MethodText(request) + " -> " + LoggedUrl(request) +
               "\n-----STATUS-CODE------\n" + std::to_string(error.StatusCode) + " " +
               HttpStatusCodeName(error.StatusCode) + "\n--------BODY----------\n" +
               LoggedResponseBody(error.Body, error.ResponseHeaders.get()) + "\n\n";
    } catch (const Error::NetworkException&) {
        return "Could not reach " + LoggedUrl(request) + " .Check connection.";
    } catch (const NetworkNotReachable&) {
        return "Could not reach " + LoggedUrl(request) + " .Check connection.";
    } catch (...) {
        return {};
    }
}

// The texts are not built for a logger that drops them (the default), which saves most of what a
// send costs besides the transfer.
bool HttpWebRequest::Logs() const {
    // True for any logger that is not an EmptyLogger or derived from it. A null pointer would
    // count as a logger too, which is why the constructor replaces null.
    return dynamic_cast<const Utilities::EmptyLogger*>(_logger.get()) == nullptr;
}

void HttpWebRequest::LogRequest(const IHttpWebRequest& request) const {
    if (Logs()) {
        _logger->Write(kLogTag, FormatRequestLog(request));
    }
}

void HttpWebRequest::LogRequestResponse(const IHttpWebRequest& request,
                                        const HttpWebResponse& response) const {
    if (Logs()) {
        _logger->Write(kLogTag, FormatResponseLog(request, response));
    }
}

void HttpWebRequest::LogRequestResponseError(const IHttpWebRequest& request,
                                             const std::exception_ptr& responseError) const {
    if (!Logs()) {
        return;
    }
    if (auto text = FormatErrorLog(request, responseError); !text.empty()) {
        _logger->Write(kLogTag, text);
    }
}

} // namespace Kelvane::Web::Client
