// The desktop driver: every transfer of the main thread on one curl multi handle.
#include "platform/engine/EngineStopped.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestDriver.h"

#include <algorithm>
#include <curl/curl.h>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace Platform::Runtime {

namespace {
constexpr long kKeptConnections = 32;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("WebRequestDriver: curl_global_init failed");
        }
    });
}
} // namespace

WebRequestDriver::WebRequestDriver() {
    GlobalInit();
    multi = curl_multi_init();
    if (multi == nullptr) {
        throw std::runtime_error("WebRequestDriver: curl_multi_init failed");
    }
    // curl sizes its connection cache by the transfers added at the moment, so a frame with few in
    // flight would close the keep-alive connections the next burst of requests needs.
    curl_multi_setopt(static_cast<CURLM*>(multi), CURLMOPT_MAXCONNECTS, kKeptConnections);
}

WebRequestDriver::~WebRequestDriver() {
    EndAll(EngineStopped().what());
    for (auto* handle : idleHandles) {
        curl_easy_cleanup(static_cast<CURL*>(handle));
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

void* WebRequestDriver::AcquireHandle() {
    if (!idleHandles.empty()) {
        auto* handle = idleHandles.back();
        idleHandles.pop_back();
        return handle;
    }
    auto* handle = curl_easy_init();
    if (handle == nullptr) {
        throw std::runtime_error("WebRequestDriver: curl_easy_init failed");
    }
    return handle;
}

void WebRequestDriver::ReleaseHandle(void* handle) {
    curl_easy_reset(static_cast<CURL*>(handle));
    idleHandles.push_back(handle);
}

void WebRequestDriver::Start(const std::shared_ptr<WebRequest>& request) {
    auto* handle = AcquireHandle();
    request->Prepare(handle);
    if (const auto code = curl_multi_add_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(handle));
        code != CURLM_OK) {
        request->handle = nullptr;
        ReleaseHandle(handle);
        request->Fail(curl_multi_strerror(code));
        return;
    }
    request->driver = this;
    active.push_back(request);
}

void WebRequestDriver::EndTransfer(WebRequest& request, const char* text) {
    auto* handle = request.handle;
    curl_multi_remove_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(handle));
    request.ReadOutcome(CURLE_ABORTED_BY_CALLBACK, text);
    ReleaseHandle(handle);
    request.driver = nullptr;
    request.Finish();
}

void WebRequestDriver::PumpTransfers() {
    if (active.empty()) {
        return;
    }
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi), &running);

    // Collect first: completion callbacks may start or stop transfers on this driver.
    std::vector<std::shared_ptr<WebRequest>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi), &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        auto* handle = message->easy_handle;
        const auto code = message->data.result;
        const auto found = std::find_if(active.begin(), active.end(),
                                        [&](const auto& request) { return request->handle == handle; });
        if (found == active.end()) {
            continue;
        }
        auto request = *found;
        *found = std::move(active.back());
        active.pop_back();
        curl_multi_remove_handle(static_cast<CURLM*>(multi), handle);
        request->ReadOutcome(code, nullptr);
        ReleaseHandle(handle);
        request->driver = nullptr;
        finished.push_back(std::move(request));
    }
    for (auto& request : finished) {
        request->Finish();
    }
}

bool WebRequestDriver::Wait(int timeoutMilliseconds) {
    // Sequentially consistent: either WakeUp() sees the waiter and writes to curl's wake-up pipe,
    // or this sees its request and does not sleep.
    waiting.store(true);
    bool woken = wakeRequests.exchange(0) != 0;
    if (!woken) {
        curl_multi_poll(static_cast<CURLM*>(multi), nullptr, 0, timeoutMilliseconds, nullptr);
    }
    waiting.store(false);
    woken |= wakeRequests.exchange(0) != 0;
    return woken;
}

void WebRequestDriver::WakeUp() {
    // A frame loop that is not waiting will see the posted work anyway; skip the pipe write.
    wakeRequests.fetch_add(1);
    if (waiting.load()) {
        curl_multi_wakeup(static_cast<CURLM*>(multi));
    }
}

} // namespace Platform::Runtime
