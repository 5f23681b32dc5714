#pragma once

#include "platform/rx/Scheduler.h"
#include "web/client/IHttpWebRequest.h"

namespace Platform::Runtime {
class WebRequest;
class CertificateHandler;
} // namespace Platform::Runtime

namespace Kelvane::Web::Client {

// The transport over the engine's web request. Reachability and the engine request are made on the
// main-thread scheduler (at once when subscribed on the engine's main thread with the engine's own
// scheduler), the hand-over goes through the async scheduler, the transfer runs in an engine routine
// started just before the frame's pump, and the outcome is delivered on the main-thread scheduler:
// one frame after the transfer ends. A null scheduler stands for the default one (main thread,
// resp. thread pool), looked up at send.
class EngineWebRequestService final : public IRequestService {
public:
    EngineWebRequestService(std::shared_ptr<Platform::Rx::IScheduler> mainThreadScheduler,
                            std::shared_ptr<Platform::Rx::IScheduler> asyncScheduler)
        : _mainThreadScheduler(std::move(mainThreadScheduler)), _asyncScheduler(std::move(asyncScheduler)) {}

    Platform::Rx::Observable<HttpWebResponsePtr> Execute(IHttpWebRequestPtr restRequest) override;

    // The engine request a request turns into (exposed for tests of the mapping).
    static std::shared_ptr<Platform::Runtime::WebRequest>
    GetEngineWebRequestFor(const IHttpWebRequest& restRequest);
    static void ConfigureTimeoutAndHeaders(Platform::Runtime::WebRequest& engineRequest,
                                           const IHttpWebRequest& restRequest);

private:
    // Throws NetworkNotReachable when the engine reports no internet.
    static void CheckNetworkReachability();
    // Reachability, then the engine request with its timeout and headers (main thread).
    static std::shared_ptr<Platform::Runtime::WebRequest>
    PrepareEngineRequest(const IHttpWebRequest& restRequest);
    static std::shared_ptr<Platform::Runtime::CertificateHandler>
    GetRequestCertificateHandlerFrom(const IHttpWebRequest& restRequest);
    static std::shared_ptr<Platform::Runtime::WebRequest>
    CreateEngineRequestWithPayloadFrom(const IHttpWebRequest& restRequest, const char* method);
    static HttpWebResponsePtr PrepareResponse(const Platform::Runtime::WebRequest& engineRequest);

    std::shared_ptr<Platform::Rx::IScheduler> _mainThreadScheduler;
    std::shared_ptr<Platform::Rx::IScheduler> _asyncScheduler;
};

} // namespace Kelvane::Web::Client
