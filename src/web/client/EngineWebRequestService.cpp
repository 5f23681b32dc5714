#include "web/client/EngineWebRequestService.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestAsyncOperation.h"
#include "platform/engine/web/WebRequestDriver.h"
#include "web/client/EngineCertificateHandler.h"
#include "web/client/Errors.h"

#include <atomic>

namespace Kelvane::Web::Client {

namespace Rx = Platform::Rx;
namespace Runtime = Platform::Runtime;
using Methods::HttpMethod;

namespace {

struct PreparedRequest {
    std::shared_ptr<Runtime::WebRequest> request;
    // The hand-over crosses threads: the engine may be gone by the time the pool runs it.
    std::shared_ptr<Runtime::EngineLink> engine;
    std::shared_ptr<Runtime::WebRequestDriver> driver;
};

// Frees the engine request however the routine ends (finished, or stopped by the engine mid-transfer).
struct ReleaseOnExit {
    std::shared_ptr<Runtime::WebRequest> request;
    ~ReleaseOnExit() { request->Dispose(); }
};

Error::NetworkException PrepareNetworkErrorResponse(const std::string& description) {
    return Error::NetworkException(description);
}

} // namespace

HttpWebResponsePtr EngineWebRequestService::PrepareResponse(const Runtime::WebRequest& engineRequest) {
    std::optional<std::string> body;
    std::optional<std::vector<std::uint8_t>> rawData;
    if (const auto& download = engineRequest.DownloadHandler()) {
        body = download->Text();
        rawData = download->Data();
    }
    std::shared_ptr<Dictionary> headers;
    if (const auto& received = engineRequest.ResponseHeaders()) {
        headers = std::make_shared<Dictionary>();
        headers->Reserve(received->size());
        for (const auto& [name, value] : *received) {
            headers->Set(name, value);
        }
    }
    return std::make_shared<const HttpWebResponse>(static_cast<std::int32_t>(engineRequest.ResponseCode()),
                                                   std::move(body), std::move(rawData), std::move(headers));
}

namespace {

// The transfer: started on the main thread, resumed by the engine once per frame.
Runtime::Routine RunTransfer(std::shared_ptr<Runtime::WebRequest> engineRequest,
                             Rx::Observer<HttpWebResponsePtr> observer,
                             std::shared_ptr<std::atomic<bool>> cancelled,
                             HttpWebResponsePtr (*prepare)(const Runtime::WebRequest&)) {
    ReleaseOnExit release{engineRequest};
    if (cancelled->load()) {
        co_return;
    }
    auto operation = engineRequest->SendWebRequest();
    co_await operation;
    if (engineRequest->IsNetworkError()) {
        observer.OnError(std::make_exception_ptr(PrepareNetworkErrorResponse(engineRequest->Error())));
    } else {
        observer.OnNext(prepare(*engineRequest));
        observer.OnCompleted();
    }
}

} // namespace

Rx::Observable<Rx::Unit> EngineWebRequestService::CheckNetworkReachability() {
    return Rx::Defer([]() -> Rx::Observable<Rx::Unit> {
        if (Runtime::Application::InternetReachability() == Runtime::NetworkReachability::NotReachable) {
            return Rx::Throw<Rx::Unit>(std::make_exception_ptr(NetworkNotReachable()));
        }
        return Rx::Return(Rx::Unit{});
    });
}

std::shared_ptr<Runtime::CertificateHandler>
EngineWebRequestService::GetRequestCertificateHandlerFrom(const IHttpWebRequest& restRequest) {
    if (!restRequest.HasCertificateHandler()) {
        return nullptr;
    }
    return std::make_shared<EngineCertificateHandler>(restRequest.GetCertificateHandler());
}

std::shared_ptr<Runtime::WebRequest>
EngineWebRequestService::CreateEngineRequestWithPayloadFrom(const IHttpWebRequest& restRequest,
                                                            const char* method) {
    auto engineRequest = std::make_shared<Runtime::WebRequest>(restRequest.GetAbsUrl(), method);
    if (const auto& body = restRequest.GetBody(); body && !body->empty()) {
        engineRequest->SetUploadHandler(std::make_shared<Runtime::UploadHandlerRaw>(std::string_view(*body)));
    }
    engineRequest->SetDownloadHandler(std::make_shared<Runtime::DownloadHandlerBuffer>());
    engineRequest->SetCertificateHandler(GetRequestCertificateHandlerFrom(restRequest));
    engineRequest->SetUseHttpContinue(restRequest.GetUseHttpContinue());
    engineRequest->SetRequestHeader("Content-Type", "application/json;charset=UTF-8");
    return engineRequest;
}

std::shared_ptr<Runtime::WebRequest>
EngineWebRequestService::GetEngineWebRequestFor(const IHttpWebRequest& restRequest) {
    switch (restRequest.GetMethod()) {
    case HttpMethod::Get: {
        auto engineRequest = Runtime::WebRequest::Get(restRequest.GetAbsUrl());
        engineRequest->SetCertificateHandler(GetRequestCertificateHandlerFrom(restRequest));
        return engineRequest;
    }
    case HttpMethod::Delete: {
        auto engineRequest = Runtime::WebRequest::Delete(restRequest.GetAbsUrl());
        engineRequest->SetCertificateHandler(GetRequestCertificateHandlerFrom(restRequest));
        engineRequest->SetDownloadHandler(std::make_shared<Runtime::DownloadHandlerBuffer>());
        return engineRequest;
    }
    case HttpMethod::Post:
        return CreateEngineRequestWithPayloadFrom(restRequest, Runtime::WebRequest::kHttpVerbPost);
    case HttpMethod::Put:
        return CreateEngineRequestWithPayloadFrom(restRequest, Runtime::WebRequest::kHttpVerbPut);
    default:
        throw Error::HttpMethodNotSupportedException(restRequest.GetMethod());
    }
}

void EngineWebRequestService::ConfigureTimeoutAndHeaders(Runtime::WebRequest& engineRequest,
                                                         const IHttpWebRequest& restRequest) {
    engineRequest.SetTimeout(restRequest.GetTimeout());
    for (const auto& [name, value] : restRequest.GetHeaders()) {
        engineRequest.SetRequestHeader(name, value);
    }
}

Rx::Observable<HttpWebResponsePtr> EngineWebRequestService::Execute(IHttpWebRequestPtr restRequest) {
    const auto mainThread = _mainThreadScheduler ? _mainThreadScheduler : Rx::Scheduler::MainThread();
    const auto async = _asyncScheduler ? _asyncScheduler : Rx::Scheduler::ThreadPool();

    auto createWebRequest = [restRequest](const Rx::Unit&) -> Rx::Observable<PreparedRequest> {
        return Rx::Defer([restRequest]() -> Rx::Observable<PreparedRequest> {
            try {
                auto* engine = Runtime::Engine::CurrentOrNull();
                if (engine == nullptr) {
                    throw std::logic_error("EngineWebRequestService: no engine to run the transfer");
                }
                PreparedRequest prepared{GetEngineWebRequestFor(*restRequest), engine->Link(), nullptr};
                prepared.driver = Runtime::WebRequestDriver::ForCurrentEngine();
                ConfigureTimeoutAndHeaders(*prepared.request, *restRequest);
                return Rx::Return(std::move(prepared));
            } catch (...) {
                return Rx::Throw<PreparedRequest>(std::current_exception());
            }
        });
    };

    auto executeWebRequestAsObservable =
        [](const PreparedRequest& prepared) -> Rx::Observable<HttpWebResponsePtr> {
        return Rx::Create<HttpWebResponsePtr>([prepared](Rx::Observer<HttpWebResponsePtr> observer) {
            auto cancelled = std::make_shared<std::atomic<bool>>(false);
            auto start = [prepared, observer, cancelled](Runtime::Engine& engine) {
                engine.StartRoutine(RunTransfer(prepared.request, observer, cancelled, &PrepareResponse));
            };
            const bool alive = prepared.engine->With([&](Runtime::Engine& engine) {
                if (engine.IsMainThread()) {
                    start(engine);
                    return;
                }
                engine.Post([link = prepared.engine, start] { link->With(start); });
                // A frame loop idling in the driver's Wait() picks the transfer up at once.
                prepared.driver->WakeUp();
            });
            if (!alive) {
                observer.OnError(std::make_exception_ptr(
                    PrepareNetworkErrorResponse("the engine stopped before the transfer started")));
            }
            // Looked at only before the transfer starts; a started transfer runs to its end.
            return Rx::Disposable::Create([cancelled] { cancelled->store(true); });
        });
    };

    return Rx::Return(Rx::Unit{})
        .ObserveOn(mainThread)
        .SelectMany([](const Rx::Unit&) { return CheckNetworkReachability(); })
        .SelectMany(createWebRequest)
        .ObserveOn(async)
        .SelectMany(executeWebRequestAsObservable)
        .ObserveOn(mainThread);
}

} // namespace Kelvane::Web::Client
