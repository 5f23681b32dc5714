#include "web/client/EngineWebRequestService.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadScheduler.h"
#include "platform/engine/Routine.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestAsyncOperation.h"
#include "platform/engine/web/WebRequestDriver.h"
#include "web/client/EngineCertificateHandler.h"
#include "web/client/Errors.h"

#include <atomic>
#include <stdexcept>

namespace Kelvane::Web::Client {

namespace Rx = Platform::Rx;
namespace Runtime = Platform::Runtime;
using Methods::HttpMethod;

namespace {

// Frees the engine request however the routine ends (finished, or stopped by the engine mid-transfer).
struct ReleaseOnExit {
    // Must not be null, since the destructor uses it unchecked. RunTransfer meets this because
    // Start is reached only after prepare has returned a request.
    std::shared_ptr<Runtime::WebRequest> request;
    ~ReleaseOnExit() { request->Dispose(); }
};

class Transfer;
// Fails the send with EngineStopped when the engine ends the routine mid-transfer.
struct FailIfUnfinished {
    std::shared_ptr<Transfer> transfer;
    ~FailIfUnfinished();
};

Error::NetworkException PrepareNetworkErrorResponse(const std::string& description) {
    return Error::NetworkException(description);
}

// One subscription's send, in the order the stages run: Prepare on the main thread (reachability,
// the engine request), HandOver on the async scheduler, Start on the main thread (the routine that
// performs the transfer), then Deliver through the main-thread scheduler. One object per send
// instead of a chain of operators, each with its own state and queue.
class Transfer final : public std::enable_shared_from_this<Transfer> {
public:
    using Prepare = std::shared_ptr<Runtime::WebRequest> (*)(const IHttpWebRequest&);
    using Convert = HttpWebResponsePtr (*)(const Runtime::WebRequest&);

    Transfer(IHttpWebRequestPtr restRequest, Rx::Observer<HttpWebResponsePtr> observer,
             std::shared_ptr<Rx::IScheduler> mainThread, std::shared_ptr<Rx::IScheduler> async,
             Prepare prepare, Convert convert)
        : restRequest(std::move(restRequest)), observer(std::move(observer)),
          mainThread(std::move(mainThread)), async(std::move(async)), prepare(prepare), convert(convert) {}

    void Cancel() { cancelled.store(true); }
    bool Delivered() const { return delivered.load(); }

    // Main thread.
    void PrepareRequest() {
        // Whatever is thrown in here, such as NetworkNotReachable or an unsupported method,
        // reaches the observer as OnError instead of escaping into the scheduler or the Subscribe
        // call.
        try {
            auto* engine = Runtime::Engine::CurrentOrNull();
            if (engine == nullptr) {
                throw std::logic_error("EngineWebRequestService: no engine to run the transfer");
            }
            engineRequest = prepare(*restRequest);
            // Link and driver are stored while the current engine is at hand, because HandOver may
            // run on another thread and works only with these handles.
            link = engine->Link();
            driver = Runtime::WebRequestDriver::ForCurrentEngine();
        } catch (...) {
            Deliver(nullptr, std::current_exception());
            return;
        }
        // Must stay last: HandOver reads the fields written above, possibly on another thread as
        // soon as it is scheduled.
        async->Schedule([self = shared_from_this()] { self->HandOver(); });
    }

    // The async scheduler's thread. The engine may have gone since Prepare: it is reached only
    // through its link.
    void HandOver() {
        const bool alive = link->With([this](Runtime::Engine& engine) {
            // True when the async scheduler happens to run its work on the main thread; the
            // routine can then start directly, without the driver's queue.
            if (engine.IsMainThread()) {
                Start();
            } else {
                // Started with the other hand-overs of this frame, just before the transfers move.
                driver->Enqueue([self = shared_from_this()] { self->Start(); });
            }
        });
        // The callback did not run, so no routine will ever report. Without this error the
        // subscriber would wait for ever.
        if (!alive) {
            Deliver(nullptr, std::make_exception_ptr(PrepareNetworkErrorResponse(
                                 "the engine stopped before the transfer started")));
        }
    }

    void Succeed(HttpWebResponsePtr response) { Deliver(std::move(response), nullptr); }
    void Fail(std::exception_ptr error) { Deliver(nullptr, std::move(error)); }

    const std::shared_ptr<Runtime::WebRequest>& EngineRequest() const { return engineRequest; }
    Runtime::WebRequestDriver& Driver() const { return *driver; }
    bool Cancelled() const { return cancelled.load(); }
    Convert Converter() const { return convert; }

private:
    void Start();

    // Once the engine is gone the outcome cannot reach the main thread: the subscriber gets the
    // error (EngineStopped when there was none) where this runs.
    void Deliver(HttpWebResponsePtr response, std::exception_ptr error) {
        delivered.store(true);
        mainThread->ScheduleOrFail(
            0.0,
            [self = shared_from_this(), response = std::move(response), error]() mutable {
                if (error) {
                    self->observer.OnError(std::move(error));
                } else {
                    self->observer.OnNext(response);
                    self->observer.OnCompleted();
                }
            },
            [self = shared_from_this(), error](std::exception_ptr stopped) {
                self->observer.OnError(error ? error : std::move(stopped));
            });
    }

    IHttpWebRequestPtr restRequest;
    Rx::Observer<HttpWebResponsePtr> observer;
    std::shared_ptr<Rx::IScheduler> mainThread;
    std::shared_ptr<Rx::IScheduler> async;
    Prepare prepare;
    Convert convert;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> delivered{false};
    // This and the two fields below are null until PrepareRequest has succeeded.
    std::shared_ptr<Runtime::WebRequest> engineRequest;
    std::shared_ptr<Runtime::EngineLink> link;
    std::shared_ptr<Runtime::WebRequestDriver> driver;
};

} // namespace

// Copies what the caller needs out of the engine request. It has to run before the request is
// disposed of, which holds because RunTransfer converts before its release guard goes out of
// scope.
HttpWebResponsePtr EngineWebRequestService::PrepareResponse(const Runtime::WebRequest& engineRequest) {
    std::optional<std::string> body;
    std::optional<std::vector<std::uint8_t>> rawData;
    // Without a download handler, body and raw data stay unset, which differs from a body that is
    // present but empty.
    if (const auto& download = engineRequest.DownloadHandler()) {
        body = download->Text();
        rawData = download->Data();
    }
    // Stays null when the engine reports no header collection; an empty collection gives an empty
    // dictionary.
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

// The transfer: started on the main thread, resumed by the engine once per frame. Cancellation is
// looked at only here, before the transfer starts; a started transfer runs to its end.
FailIfUnfinished::~FailIfUnfinished() {
    if (!transfer->Delivered() && !transfer->Cancelled()) {
        try {
            transfer->Fail(std::make_exception_ptr(Runtime::EngineStopped()));
        } catch (const Runtime::EngineStopped&) {
            // A subscriber without an error handler: the engine's end is no failure of its own.
        } catch (...) {
            Runtime::Log::Error("A web request's subscriber failed while its engine stopped");
        }
    }
}

Runtime::Routine RunTransfer(std::shared_ptr<Transfer> transfer) {
    FailIfUnfinished failIfUnfinished{transfer};
    ReleaseOnExit release{transfer->EngineRequest()};
    if (transfer->Cancelled()) {
        co_return;
    }
    const auto& engineRequest = transfer->EngineRequest();
    auto operation = engineRequest->SendWebRequest(transfer->Driver());
    co_await operation;
    if (engineRequest->IsNetworkError()) {
        transfer->Fail(std::make_exception_ptr(PrepareNetworkErrorResponse(engineRequest->Error())));
    } else {
        transfer->Succeed(transfer->Converter()(*engineRequest));
    }
}

// Must run on the main thread with an engine present; both paths in HandOver see to that. The
// shared pointer passed on becomes the coroutine's own hold on this object.
void Transfer::Start() {
    Runtime::Engine::Current().StartRoutine(RunTransfer(shared_from_this()));
}

} // namespace

// Throws rather than returning a result, so PrepareRequest's catch turns it into OnError before
// any engine request is created.
void EngineWebRequestService::CheckNetworkReachability() {
    if (Runtime::Application::InternetReachability() == Runtime::NetworkReachability::NotReachable) {
        throw NetworkNotReachable();
    }
}

std::shared_ptr<Runtime::CertificateHandler>
EngineWebRequestService::GetRequestCertificateHandlerFrom(const IHttpWebRequest& restRequest) {
    // Null means that the request brings no handler of its own; the callers pass that null on to
    // the engine request.
    if (!restRequest.HasCertificateHandler()) {
        return nullptr;
    }
    return std::make_shared<EngineCertificateHandler>(restRequest.GetCertificateHandler());
}

// Shared by Post and Put, which differ only in the verb.
std::shared_ptr<Runtime::WebRequest>
EngineWebRequestService::CreateEngineRequestWithPayloadFrom(const IHttpWebRequest& restRequest,
                                                            const char* method) {
    auto engineRequest = std::make_shared<Runtime::WebRequest>(restRequest.GetAbsUrl(), method);
    // An absent body and an empty one are treated alike: no upload handler is set.
    if (const auto& body = restRequest.GetBody(); body && !body->empty()) {
        engineRequest->SetUploadHandler(std::make_shared<Runtime::UploadHandlerRaw>(std::string_view(*body)));
    }
    engineRequest->SetDownloadHandler(std::make_shared<Runtime::DownloadHandlerBuffer>());
    engineRequest->SetCertificateHandler(GetRequestCertificateHandlerFrom(restRequest));
    engineRequest->SetUseHttpContinue(restRequest.GetUseHttpContinue());
    // A default set before ConfigureTimeoutAndHeaders runs, so a Content-Type among the caller's
    // headers is applied after it.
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
        // Set explicitly so that PrepareResponse finds a handler to read the body from; the Get
        // branch sets none itself.
        engineRequest->SetDownloadHandler(std::make_shared<Runtime::DownloadHandlerBuffer>());
        return engineRequest;
    }
    case HttpMethod::Post:
        return CreateEngineRequestWithPayloadFrom(restRequest, Runtime::WebRequest::kHttpVerbPost);
    case HttpMethod::Put:
        return CreateEngineRequestWithPayloadFrom(restRequest, Runtime::WebRequest::kHttpVerbPut);
    // The exception is thrown during preparation, so the subscriber sees it as OnError and nothing
    // is sent.
    default:
        throw Error::HttpMethodNotSupportedException(restRequest.GetMethod());
    }
}

// Applies the settings common to all methods, and so runs after the method-specific creation.
void EngineWebRequestService::ConfigureTimeoutAndHeaders(Runtime::WebRequest& engineRequest,
                                                         const IHttpWebRequest& restRequest) {
    engineRequest.SetTimeout(restRequest.GetTimeout());
    for (const auto& [name, value] : restRequest.GetHeaders()) {
        engineRequest.SetRequestHeader(name, value);
    }
}

std::shared_ptr<Runtime::WebRequest>
EngineWebRequestService::PrepareEngineRequest(const IHttpWebRequest& restRequest) {
    // Checked first, so an unreachable network costs no engine request.
    CheckNetworkReachability();
    auto engineRequest = GetEngineWebRequestFor(restRequest);
    ConfigureTimeoutAndHeaders(*engineRequest, restRequest);
    return engineRequest;
}

Rx::Observable<HttpWebResponsePtr> EngineWebRequestService::Execute(IHttpWebRequestPtr restRequest) {
    // Schedulers given to the service take precedence over the defaults. They are chosen when
    // Execute is called, not at subscription.
    auto mainThread = _mainThreadScheduler ? _mainThreadScheduler : Rx::Scheduler::MainThread();
    auto async = _asyncScheduler ? _asyncScheduler : Rx::Scheduler::ThreadPool();
    // Nothing is sent until someone subscribes, and subscribing twice sends the request twice,
    // each time with its own Transfer.
    return Rx::Create<HttpWebResponsePtr>(
        [restRequest = std::move(restRequest), mainThread = std::move(mainThread),
         async = std::move(async)](Rx::Observer<HttpWebResponsePtr> observer) {
            auto transfer = std::make_shared<Transfer>(restRequest, std::move(observer), mainThread, async,
                                                       &PrepareEngineRequest, &PrepareResponse);
            // Subscribed on the engine's main thread, the main-thread stage runs at once rather
            // than a frame later; anywhere else it is scheduled there.
            const auto* engineScheduler = dynamic_cast<const Runtime::MainThreadScheduler*>(mainThread.get());
            // Any other kind of scheduler makes the cast null and takes the scheduled path, even
            // if the caller is already on the main thread.
            if (engineScheduler != nullptr && engineScheduler->IsOnMainThread()) {
                transfer->PrepareRequest();
            } else {
                mainThread->Schedule([transfer] { transfer->PrepareRequest(); });
            }
            // Disposing prevents the send only if it happens before RunTransfer checks the flag;
            // it does not abort a transfer in progress.
            return Rx::Disposable::Create([transfer] { transfer->Cancel(); });
        });
}

} // namespace Kelvane::Web::Client
