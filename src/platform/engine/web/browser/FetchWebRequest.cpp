// The engine's web request in the browser: each transfer is a fetch (emscripten_fetch) that the
// browser runs on its own; the driver finishes completed transfers once per frame, as on the desktop.
// What the browser decides for itself: TLS verification (its own trust store; a CertificateHandler
// is not consulted, so a handler cannot widen trust — a certificate the browser rejects fails the
// request as a connection error), redirects (followed up to its own limit; a limit of 0 still
// follows), the 100-continue handshake and the forbidden headers (Host, Content-Length, ...).
// As with curl, a body past the download handler's limit ends the transfer when it gets there, and
// a transfer that outlasts its timeout fails as timed out.
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestDriver.h"
#include "platform/engine/web/WebRequestRules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <emscripten.h>
#include <emscripten/fetch.h>
#include <string>
#include <vector>

namespace Platform::Runtime {

namespace {

using WebRequestRules::HasHeader;
using WebRequestRules::IsBodylessMethod;

// clang-format off
// Ends the browser's transfer behind a fetch. emscripten_fetch_close alone only forgets it: the
// transfer would go on and write into the closed fetch when it finishes.
EM_JS(void, zimble_fetch_abort, (unsigned id), {
    const xhr = Fetch.xhrs[id - 1];
    if (xhr && xhr.readyState !== 4) {
        xhr.abort();
    }
});
// clang-format on

// Set by the fetch callbacks (between frames); read by the driver's pump.
struct FetchState {
    bool done = false;
    bool failed = false;
    bool tooLarge = false;
    std::uint64_t maxBytes = UINT64_MAX;
    double deadline = 0; // emscripten_get_now() milliseconds; 0: none
    double started = 0;
};

void OnFetchDone(emscripten_fetch_t* fetch) {
    static_cast<FetchState*>(fetch->userData)->done = true;
}

void OnFetchFailed(emscripten_fetch_t* fetch) {
    auto* state = static_cast<FetchState*>(fetch->userData);
    state->done = true;
    state->failed = true;
}

// The body so far, or the length the server declares, is past the limit: stop it there.
void OnFetchProgress(emscripten_fetch_t* fetch) {
    auto* state = static_cast<FetchState*>(fetch->userData);
    if (!state->done &&
        (fetch->dataOffset + fetch->numBytes > state->maxBytes || fetch->totalBytes > state->maxBytes)) {
        state->done = true;
        state->tooLarge = true;
        zimble_fetch_abort(fetch->id);
    }
}

// Aborts the transfer and frees the fetch with its state (the close may still call OnFetchFailed).
void Close(emscripten_fetch_t* fetch) {
    zimble_fetch_abort(fetch->id);
    auto* state = static_cast<FetchState*>(fetch->userData);
    emscripten_fetch_close(fetch);
    delete state;
}

} // namespace

void WebRequest::FreeHeaderList() {}

WebRequestDriver::WebRequestDriver() = default;

WebRequestDriver::~WebRequestDriver() {
    auto pending = std::move(active);
    active.clear();
    for (auto& request : pending) {
        Close(static_cast<emscripten_fetch_t*>(request->handle));
        request->handle = nullptr;
        request->driver = nullptr;
        request->Fail("Request aborted");
    }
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
    attr.onprogress = OnFetchProgress;
    // The timeout is kept here, not by the browser, whose timeout looks like a failed connection.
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
    state->started = emscripten_get_now();
    if (request->timeoutSeconds > 0) {
        state->deadline = state->started + request->timeoutSeconds * 1000.0;
    }
    if (request->downloadHandler) {
        state->maxBytes = request->downloadHandler->MaxBytes();
    }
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
    Close(static_cast<emscripten_fetch_t*>(request.handle));
    request.handle = nullptr;
    request.driver = nullptr;
    request.Fail("Request aborted");
}

void WebRequestDriver::PumpTransfers() {
    // Collect first: completion callbacks may start or stop transfers on this driver.
    std::vector<std::shared_ptr<WebRequest>> finished;
    const double now = emscripten_get_now();
    for (auto it = active.begin(); it != active.end();) {
        auto* fetch = static_cast<emscripten_fetch_t*>((*it)->handle);
        auto* state = static_cast<FetchState*>(fetch->userData);
        if (!state->done && state->deadline > 0 && now >= state->deadline) {
            auto request = *it;
            it = active.erase(it);
            WebRequest& r = *request;
            r.result = WebRequestResult::ConnectionError;
            r.error = "Operation timed out after " +
                      std::to_string(static_cast<long long>(now - state->started)) + " milliseconds with " +
                      std::to_string(fetch->dataOffset) + " bytes received";
            r.receivingHeaders = std::make_shared<WebRequest::HeaderList>();
            r.responseHeaders = r.receivingHeaders;
            Close(fetch);
            r.handle = nullptr;
            r.driver = nullptr;
            finished.push_back(std::move(request));
            continue;
        }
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
        if (state->tooLarge) {
            r.result = WebRequestResult::ConnectionError;
            r.error = "Response body larger than " + std::to_string(r.downloadHandler->MaxBytes()) + " bytes";
        } else if (state->failed && fetch->status == 0) {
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
        Close(fetch);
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
