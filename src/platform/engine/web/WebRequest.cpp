// What a web request is and does on every platform; the transfer itself lives with the transport
// (curl/ on the desktop, browser/ in the page).
#include "platform/engine/web/WebRequest.h"

#include "platform/ascii/AsciiText.h"
#include "platform/engine/Application.h"
#include "platform/engine/SecretText.h"
#include "platform/engine/web/WebRequestAsyncOperation.h"
#include "platform/engine/web/WebRequestDriver.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform::Runtime {

using Ascii::EqualsIgnoreCase;
using Ascii::Trim;

WebRequest::WebRequest(std::string url, std::string method)
    : url(std::move(url)), method(std::move(method)) {}

WebRequest::~WebRequest() {
    FreeHeaderList();
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    auto request = std::make_shared<WebRequest>(std::move(url), kHttpVerbGet);
    request->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Delete(std::string url) {
    return std::make_shared<WebRequest>(std::move(url), kHttpVerbDelete);
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    auto request = std::make_shared<WebRequest>(std::move(url), kHttpVerbPost);
    // The handler copies the bytes of body, so the upload does not depend on this local string.
    auto upload = std::make_shared<UploadHandlerRaw>(body);
    upload->SetContentType(std::move(contentType));
    request->SetUploadHandler(std::move(upload));
    request->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string body) {
    auto request = std::make_shared<WebRequest>(std::move(url), kHttpVerbPut);
    // No content type is set here, so the handler's ContentType() stays empty, unlike in Post.
    request->SetUploadHandler(std::make_shared<UploadHandlerRaw>(body));
    request->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
    return request;
}

// Setters call this before they change a field, so a refused call leaves the configuration as it
// was. The message names the setter, as in "WebRequest: SetUrl after SendWebRequest".
void WebRequest::EnsureNotSent(const char* operation) const {
    if (sent) {
        throw std::logic_error(std::string("WebRequest: ") + operation + " after SendWebRequest");
    }
}

void WebRequest::SetUrl(std::string value) {
    EnsureNotSent("SetUrl");
    url = std::move(value);
}

void WebRequest::SetMethod(std::string value) {
    EnsureNotSent("SetMethod");
    method = std::move(value);
}

void WebRequest::SetUploadHandler(std::shared_ptr<UploadHandlerRaw> handler) {
    EnsureNotSent("SetUploadHandler");
    uploadHandler = std::move(handler);
}

void WebRequest::SetDownloadHandler(std::shared_ptr<DownloadHandlerBuffer> handler) {
    EnsureNotSent("SetDownloadHandler");
    downloadHandler = std::move(handler);
}

void WebRequest::SetCertificateHandler(std::shared_ptr<CertificateHandler> handler) {
    EnsureNotSent("SetCertificateHandler");
    certificateHandler = std::move(handler);
}

void WebRequest::SetRequestHeader(const std::string& name, std::string value) {
    EnsureNotSent("SetRequestHeader");
    // A colon is refused in the name only, because the first colon on a header line ends the name.
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
        // A line break would let a value start a header (or a request) of its own.
        throw std::invalid_argument("WebRequest: invalid header " + name);
    }
    // A replaced header keeps its place and first spelling: setting "Accept" and then "accept"
    // leaves one entry named "Accept" with the second value.
    for (auto& header : requestHeaders) {
        if (EqualsIgnoreCase(header.first, name)) {
            header.second = std::move(value);
            return;
        }
    }
    requestHeaders.emplace_back(name, std::move(value));
}

// An empty result can mean a missing header or one set to an empty value.
std::string WebRequest::GetRequestHeader(const std::string& name) const {
    for (const auto& header : requestHeaders) {
        if (EqualsIgnoreCase(header.first, name)) {
            return header.second;
        }
    }
    return {};
}

void WebRequest::SetTimeout(int seconds) {
    EnsureNotSent("SetTimeout");
    // A negative value becomes 0, so SetTimeout(-5) also means no limit.
    timeoutSeconds = std::max(0, seconds);
}

void WebRequest::SetUseHttpContinue(bool value) {
    EnsureNotSent("SetUseHttpContinue");
    useHttpContinue = value;
}

void WebRequest::SetRedirectLimit(int value) {
    EnsureNotSent("SetRedirectLimit");
    redirectLimit = std::max(0, value);
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    if (responseHeaders) {
        for (const auto& header : *responseHeaders) {
            if (EqualsIgnoreCase(header.first, name)) {
                return header.second;
            }
        }
    }
    return {};
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
    // Without an engine ForCurrentEngine throws before sent is set, so the request can still be
    // configured and sent later.
    return SendWebRequest(*WebRequestDriver::ForCurrentEngine());
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest(WebRequestDriver& target) {
    if (sent) {
        throw std::logic_error("WebRequest: SendWebRequest called twice");
    }
    // Set before the reachability check, so a request that fails at once cannot be sent again
    // either.
    sent = true;
    // shared_from_this needs a shared_ptr that already owns the request, as the factories provide;
    // otherwise it throws std::bad_weak_ptr. From here the request and its operation hold each
    // other until Finish.
    operation = std::make_shared<WebRequestAsyncOperation>(shared_from_this());
    // Finish moves the member away, so the caller gets this copy; after an immediate failure the
    // member is already null.
    auto pending = operation;
    if (Application::InternetReachability() == NetworkReachability::NotReachable) {
        Fail("Internet not reachable");
        return pending;
    }
    target.Start(shared_from_this());
    return pending;
}

void WebRequest::Abort() {
    // With no driver set there is nothing to stop, so Abort before SendWebRequest leaves the
    // result InProgress.
    if (driver != nullptr) {
        driver->Stop(*this);
    }
}

void WebRequest::Dispose() {
    // The transfer is stopped before its header list is freed. Finish and the destructor free the
    // list too, so FreeHeaderList must cope with repeated calls.
    Abort();
    FreeHeaderList();
}

void WebRequest::ReceiveHeaderLine(const char* data, std::size_t size) {
    // The length comes from size; the data is not assumed to end in a null character.
    const auto line = Trim(std::string_view(data, size));
    if (line.empty()) {
        return;
    }
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response begins (after a redirect or an interim 100 Continue).
        statusLine = std::string(line);
        // A fresh list keeps the headers of a redirect from mixing with those of the response that
        // follows.
        receivingHeaders = std::make_shared<HeaderList>();
        return;
    }
    const auto colon = line.find(':');
    // Lines without a colon, or ahead of the first status line, are ignored.
    if (colon == std::string_view::npos || !receivingHeaders) {
        return;
    }
    std::string name(Trim(line.substr(0, colon)));
    // Only the first colon splits the line: "X-Time: 12:30" gives the name "X-Time" and the value
    // "12:30".
    std::string value(Trim(line.substr(colon + 1)));
    // When a name repeats within one response, the last value replaces the earlier one.
    for (auto& header : *receivingHeaders) {
        if (EqualsIgnoreCase(header.first, name)) {
            header.second = std::move(value);
            return;
        }
    }
    receivingHeaders->emplace_back(std::move(name), std::move(value));
}

// Result and error are set before Finish, because Finish reads both and waiters must already see
// IsDone() as true.
void WebRequest::Fail(std::string text) {
    result = WebRequestResult::ConnectionError;
    error = std::move(text);
    Finish();
}

void WebRequest::Finish() {
    FreeHeaderList();
    // The transport's own text may quote an address with its credentials (curl's "Unsupported proxy
    // syntax in 'http://user:password@...'"), and it is passed on to logs and callers.
    error = SecretText::MaskText(error);
    if (operation) {
        // The operation holds the request: let go of it once its waiters have run.
        auto done = std::move(operation);
        done->Complete(result == WebRequestResult::ConnectionError ? error : std::string());
    }
}

} // namespace Platform::Runtime
