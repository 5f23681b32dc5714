// The engine's web request in the browser: each transfer is a fetch (emscripten_fetch) that the
// browser runs on its own; the driver finishes completed transfers once per frame, as on the desktop.
// What the browser decides for itself: TLS verification (its own trust store; a CertificateHandler
// is not consulted, so a handler cannot widen trust — a certificate the browser rejects fails the
// request as a connection error), redirects (followed up to its own limit; a limit of 0 still
// follows), the 100-continue handshake and the forbidden headers (Host, Content-Length, ...).
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestAsyncOperation.h"
#include "platform/engine/web/WebRequestDriver.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <emscripten/fetch.h>
#include <mutex>
#include <stdexcept>

namespace Platform::Runtime {

namespace {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool HasHeader(const WebRequest::HeaderList& headers, const std::string& name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return EqualsIgnoreCase(header.first, name); });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Methods that carry no body unless an upload handler is attached.
bool IsBodylessMethod(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "DELETE" || method == "OPTIONS" ||
           method == "TRACE";
}

// Set by the fetch callbacks (between frames); read by the driver's pump.
struct FetchState {
    bool done = false;
    bool failed = false;
};

void OnFetchDone(emscripten_fetch_t* fetch) {
    static_cast<FetchState*>(fetch->userData)->done = true;
}

void OnFetchFailed(emscripten_fetch_t* fetch) {
    auto* state = static_cast<FetchState*>(fetch->userData);
    state->done = true;
    state->failed = true;
}

} // namespace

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
    auto upload = std::make_shared<UploadHandlerRaw>(body);
    upload->SetContentType(std::move(contentType));
    request->SetUploadHandler(std::move(upload));
    request->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string body) {
    auto request = std::make_shared<WebRequest>(std::move(url), kHttpVerbPut);
    request->SetUploadHandler(std::make_shared<UploadHandlerRaw>(body));
    request->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
    return request;
}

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
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
        // A line break would let a value start a header (or a request) of its own.
        throw std::invalid_argument("WebRequest: invalid header " + name);
    }
    for (auto& header : requestHeaders) {
        if (EqualsIgnoreCase(header.first, name)) {
            header.second = std::move(value);
            return;
        }
    }
    requestHeaders.emplace_back(name, std::move(value));
}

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
    return SendWebRequest(*WebRequestDriver::ForCurrentEngine());
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest(WebRequestDriver& target) {
    if (sent) {
        throw std::logic_error("WebRequest: SendWebRequest called twice");
    }
    sent = true;
    operation = std::make_shared<WebRequestAsyncOperation>(shared_from_this());
    auto pending = operation;
    if (Application::InternetReachability() == NetworkReachability::NotReachable) {
        Fail("Internet not reachable");
        return pending;
    }
    target.Start(shared_from_this());
    return pending;
}

void WebRequest::Abort() {
    if (driver != nullptr) {
        driver->Stop(*this);
    }
}

void WebRequest::Dispose() {
    Abort();
}

void WebRequest::FreeHeaderList() {}

void WebRequest::ReceiveHeaderLine(const char* data, std::size_t size) {
    const auto line = Trim(std::string_view(data, size));
    if (line.empty()) {
        return;
    }
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response begins (after a redirect or an interim 100 Continue).
        statusLine = std::string(line);
        receivingHeaders = std::make_shared<HeaderList>();
        return;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !receivingHeaders) {
        return;
    }
    std::string name(Trim(line.substr(0, colon)));
    std::string value(Trim(line.substr(colon + 1)));
    for (auto& header : *receivingHeaders) {
        if (EqualsIgnoreCase(header.first, name)) {
            header.second = std::move(value);
            return;
        }
    }
    receivingHeaders->emplace_back(std::move(name), std::move(value));
}

void WebRequest::Fail(std::string text) {
    result = WebRequestResult::ConnectionError;
    error = std::move(text);
    Finish();
}

void WebRequest::Finish() {
    if (operation) {
        // The operation holds the request: let go of it once its waiters have run.
        auto done = std::move(operation);
        done->Complete(result == WebRequestResult::ConnectionError ? error : std::string());
    }
}

WebRequestDriver::WebRequestDriver() = default;

WebRequestDriver::~WebRequestDriver() {
    auto pending = std::move(active);
    active.clear();
    for (auto& request : pending) {
        auto* fetch = static_cast<emscripten_fetch_t*>(request->handle);
        delete static_cast<FetchState*>(fetch->userData);
        emscripten_fetch_close(fetch);
        request->handle = nullptr;
        request->driver = nullptr;
        request->Fail("Request aborted");
    }
}

std::shared_ptr<WebRequestDriver> WebRequestDriver::ForCurrentEngine() {
    static Engine* owner = nullptr;
    static std::weak_ptr<WebRequestDriver> current;
    Engine* engine = Engine::CurrentOrNull();
    if (engine == nullptr) {
        throw std::logic_error("WebRequest: no engine to drive the transfer");
    }
    if (auto driver = current.lock(); driver && owner == engine) {
        return driver;
    }
    auto driver = std::make_shared<WebRequestDriver>();
    engine->AddFrameService([driver] { driver->Pump(); });
    owner = engine;
    current = driver;
    return driver;
}

void* WebRequestDriver::AcquireHandle() {
    return nullptr;
}

void WebRequestDriver::ReleaseHandle(void*) {}

void WebRequestDriver::Start(const std::shared_ptr<WebRequest>& request) {
    const std::string& method = request->method;
    if (method.empty() || method.size() >= sizeof(emscripten_fetch_attr_t::requestMethod)) {
        request->Fail("Unsupported method " + method);
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = OnFetchDone;
    attr.onerror = OnFetchFailed;
    attr.timeoutMSecs = static_cast<unsigned long>(request->timeoutSeconds) * 1000u;
    // Name, value, ..., null; the strings stay alive in the request until the fetch has copied them.
    std::vector<const char*> headers;
    for (const auto& [name, value] : request->requestHeaders) {
        headers.push_back(name.c_str());
        headers.push_back(value.c_str());
    }
    const auto& upload = request->uploadHandler;
    static const std::string octets = "application/octet-stream";
    const bool sendsBody = upload || !IsBodylessMethod(method);
    if (sendsBody && upload && !HasHeader(request->requestHeaders, "Content-Type")) {
        headers.push_back("Content-Type");
        headers.push_back(upload->ContentType().empty() ? octets.c_str() : upload->ContentType().c_str());
    }
    headers.push_back(nullptr);
    attr.requestHeaders = headers.data();
    if (upload && !upload->Data().empty()) {
        attr.requestData = reinterpret_cast<const char*>(upload->Data().data());
        attr.requestDataSize = upload->Data().size();
    }
    auto* state = new FetchState;
    attr.userData = state;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, request->url.c_str());
    if (fetch == nullptr) {
        delete state;
        request->Fail("The browser refused the request");
        return;
    }
    request->handle = fetch;
    request->driver = this;
    active.push_back(request);
}

void WebRequestDriver::Stop(WebRequest& request) {
    const auto found =
        std::find_if(active.begin(), active.end(), [&](const auto& r) { return r.get() == &request; });
    if (found == active.end()) {
        return;
    }
    auto keep = *found;
    active.erase(found);
    auto* fetch = static_cast<emscripten_fetch_t*>(request.handle);
    delete static_cast<FetchState*>(fetch->userData);
    emscripten_fetch_close(fetch);
    request.handle = nullptr;
    request.driver = nullptr;
    request.Fail("Request aborted");
}

void WebRequestDriver::Enqueue(std::function<void()> work) {
    {
        std::lock_guard lock(incomingMutex);
        incoming.push_back(std::move(work));
        hasIncoming.store(true, std::memory_order_release);
    }
    WakeUp();
}

std::exception_ptr WebRequestDriver::RunIncoming() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(incomingMutex);
        batch.swap(incoming);
        hasIncoming.store(false, std::memory_order_relaxed);
    }
    // One failing item must not drop the others or the frame's pump; the first failure is reported
    // after them.
    std::exception_ptr failure;
    for (auto& work : batch) {
        try {
            work();
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    return failure;
}

void WebRequestDriver::Pump() {
    std::exception_ptr failure;
    // Checked without the lock: most frames hand nothing in.
    if (hasIncoming.load(std::memory_order_acquire)) {
        failure = RunIncoming();
    }
    PumpTransfers();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void WebRequestDriver::PumpTransfers() {
    // Collect first: completion callbacks may start or stop transfers on this driver.
    std::vector<std::shared_ptr<WebRequest>> finished;
    for (auto it = active.begin(); it != active.end();) {
        auto* fetch = static_cast<emscripten_fetch_t*>((*it)->handle);
        auto* state = static_cast<FetchState*>(fetch->userData);
        if (!state->done) {
            ++it;
            continue;
        }
        auto request = *it;
        it = active.erase(it);
        WebRequest& r = *request;
        r.responseCode = fetch->status;
        r.receivingHeaders = std::make_shared<WebRequest::HeaderList>();
        if (const std::size_t length = emscripten_fetch_get_response_headers_length(fetch); length > 0) {
            std::string block(length + 1, '\0');
            emscripten_fetch_get_response_headers(fetch, block.data(), block.size());
            std::size_t start = 0;
            while (start < length) {
                std::size_t end = block.find('\n', start);
                if (end == std::string::npos || end > length) {
                    end = length;
                }
                r.ReceiveHeaderLine(block.data() + start, end - start);
                start = end + 1;
            }
        }
        r.statusLine = "HTTP/1.1 " + std::to_string(fetch->status) + " " + fetch->statusText;
        if (state->failed && fetch->status == 0) {
            r.result = WebRequestResult::ConnectionError;
            r.error = "Cannot connect to destination host";
        } else if (r.downloadHandler && fetch->numBytes > 0 &&
                   !r.downloadHandler->Append(fetch->data, static_cast<std::size_t>(fetch->numBytes))) {
            r.result = WebRequestResult::ConnectionError;
            r.error = "Response body larger than " + std::to_string(r.downloadHandler->MaxBytes()) + " bytes";
        } else {
            r.result = fetch->status >= 400 ? WebRequestResult::ProtocolError : WebRequestResult::Success;
            if (r.result == WebRequestResult::ProtocolError) {
                r.error = r.statusLine;
            }
        }
        r.responseHeaders = r.receivingHeaders;
        delete state;
        emscripten_fetch_close(fetch);
        r.handle = nullptr;
        r.driver = nullptr;
        finished.push_back(std::move(request));
    }
    for (auto& request : finished) {
        request->Finish();
    }
}

// The browser wakes the page itself; there is nothing to wait on.
bool WebRequestDriver::Wait(int) {
    return wakeRequests.exchange(0) != 0;
}

void WebRequestDriver::WakeUp() {
    wakeRequests.fetch_add(1);
}

} // namespace Platform::Runtime
