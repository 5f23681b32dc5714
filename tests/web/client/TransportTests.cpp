/*
 * Sends requests through the web client to local HTTP and TLS servers and checks what comes back.
 * A test builds a request and subscribes to the stream that Send returns, mostly through the
 * harness, which runs the engine and records values, error, completion and whether anything
 * arrived off the main thread. Server handlers count requests in an atomic, so a test can show
 * that nothing was sent. Other tests call the mapping to engine requests directly, or swap in
 * schedulers run by hand to stop between preparing a request and handing it over.
 */
#include "FakeTransport.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestDriver.h"
#include "support/ReservedPort.h"
#include "web/client/EngineWebRequestService.h"
#include "web/client/Errors.h"
#include "web/client/HttpWebRequest.h"
#include "web/client/ReactiveWebClient.h"
#include "web/support/LocalServers.h"
#include "web/support/WebClientHarness.h"

#include <gtest/gtest.h>

using namespace Kelvane::Web::Client;
using WebTestSupport::CapturingLogger;
using WebTestSupport::EngineHarness;
using WebTestSupport::LocalServer;
using WebTestSupport::LocalTlsServer;
namespace Rx = Platform::Rx;
namespace Runtime = Platform::Runtime;

namespace {

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& routes = server.Routes();
        // The digits in the path become the status, the X-Status header and the body, so
        // "/status/404" answers 404 with "body 404" and a test can tell from any of them which
        // request was answered.
        routes.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            res.status = std::stoi(req.matches[1]);
            res.set_header("X-Status", req.matches[1]);
            res.set_content("body " + std::string(req.matches[1]), "text/plain");
        });
        // Joins the method, Content-Type, X-In, Expect and the body with "|", so one string shows
        // what the server received. An absent header leaves its field empty: a plain GET gives
        // "GET||||".
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            res.set_header("X-Out", "out");
            res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" +
                                req.get_header_value("X-In") + "|" + req.get_header_value("Expect") + "|" +
                                req.body,
                            "text/plain");
        };
        routes.Get("/echo", echo);
        routes.Post("/echo", echo);
        routes.Put("/echo", echo);
        routes.Delete("/echo", echo);
        routes.Patch("/echo", echo);
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Holds the answer back for at most 300 waits of 10 ms, about three seconds, and stops
            // early once released is set.
            for (int i = 0; i < 300 && !released; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            res.set_content("late", "text/plain");
        });
        server.Start();
        client = ReactiveWebClient::Create();
        client->SetLogger(logger);
    }
    // Runs before the fixture's members are destroyed, so a handler still waiting in "/stall" ends
    // its loop within one wait instead of holding up the server's shutdown.
    void TearDown() override { released = true; }

    LocalServer server;
    std::atomic<int> hits{0};
    std::atomic<bool> released{false};
    EngineHarness harness;
    // Kept here as well as in the client, so tests can read the captured lines after a request.
    std::shared_ptr<CapturingLogger> logger = std::make_shared<CapturingLogger>();
    std::shared_ptr<ReactiveWebClient> client;
};

TEST_F(TransportTest, EveryStatusArrivesOnTheMainThreadAndFourHundredsFail) {
    // 399 and 400 lie on either side of the limit: up to 399 the response is a value followed by
    // completion, and from 400 on it is an HttpWebResponseError that still carries the status,
    // body and headers.
    for (int status : {200, 399, 400, 404, 418, 500, 503}) {
        SCOPED_TRACE(status);
        auto result = harness.Await(client->Get(server.Url("/status/" + std::to_string(status)))->Send());
        ASSERT_TRUE(result->Done());
        EXPECT_FALSE(result->offMainThread);
        const std::string body = "body " + std::to_string(status);
        if (status < 400) {
            ASSERT_EQ(result->values.size(), 1u);
            const auto& response = *result->values[0];
            EXPECT_EQ(response.StatusCode, status);
            EXPECT_EQ(response.Body, std::optional<std::string>(body));
            // The raw bytes are filled along with the text, and both hold the same content.
            EXPECT_EQ(response.RawData,
                      (std::optional<std::vector<std::uint8_t>>({body.begin(), body.end()})));
            ASSERT_TRUE(response.Headers);
            ASSERT_TRUE(response.Headers->Find("X-Status"));
            EXPECT_EQ(*response.Headers->Find("X-Status"), std::to_string(status));
            EXPECT_TRUE(result->completed);
        } else {
            auto error = result->ErrorAs<Error::HttpWebResponseError>();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->StatusCode, status);
            EXPECT_EQ(error->Body, std::optional<std::string>(body));
            ASSERT_TRUE(error->ResponseHeaders->Find("X-Status"));
        }
    }
}

TEST_F(TransportTest, PayloadsHeadersAndContentTypes) {
    struct Case {
        const char* name;
        std::function<IHttpWebRequestPtr()> make;
        std::string payload;
        std::string expected;
    };
    const std::string json = "application/json;charset=UTF-8";
    // The payload is given to SendJson for every case, but GET and DELETE send neither it nor a
    // content type. POST gets the JSON type even with an empty payload, and a Content-Type set on
    // the request takes precedence over that default.
    const Case cases[] = {
        {"post", [&] { return client->Post(server.Url("/echo"))->PutHeaders("X-In", "in"); }, "{\"a\":1}",
         "POST|" + json + "|in||{\"a\":1}"},
        {"post empty", [&] { return client->Post(server.Url("/echo")); }, "", "POST|" + json + "|||"},
        {"put own type",
         [&] { return client->Put(server.Url("/echo"))->PutHeaders("Content-Type", "text/plain"); }, "p",
         "PUT|text/plain|||p"},
        {"post continue", [&] { return client->Post(server.Url("/echo"))->UseHttpContinue(); }, "c",
         "POST|" + json + "||100-continue|c"},
        {"get ignores body", [&] { return client->Get(server.Url("/echo")); }, "ignored", "GET||||"},
        {"delete", [&] { return client->Delete(server.Url("/echo")); }, "ignored", "DELETE||||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The request is built here, once per case, so no headers or settings carry over from the
        // case before.
        auto result = harness.Await(c.make()->SendJson(c.payload));
        ASSERT_EQ(result->values.size(), 1u);
        const auto& response = *result->values[0];
        EXPECT_EQ(response.Body, std::optional<std::string>(c.expected));
        ASSERT_TRUE(response.RawData); // also for DELETE: its body is read
        EXPECT_EQ(response.RawData->size(), c.expected.size());
        ASSERT_TRUE(response.Headers && response.Headers->Find("X-Out"));
    }
}

TEST_F(TransportTest, EngineRequestMapping) {
    struct Accept : ICertificateHandler {
        bool ValidateCertificate(const std::vector<std::uint8_t>&) override { return true; }
    };
    auto base = HttpWebRequest::Get("http://h/x", nullptr, nullptr);
    // The mapping has two steps, called directly here without a transfer: the first makes the
    // engine request, the second puts the timeout and headers on it.
    auto engineRequest = EngineWebRequestService::GetEngineWebRequestFor(*base);
    EngineWebRequestService::ConfigureTimeoutAndHeaders(*engineRequest, *base);
    EXPECT_EQ(engineRequest->Timeout(), 10);
    EXPECT_FALSE(engineRequest->GetCertificateHandler());
    EXPECT_FALSE(engineRequest->UploadHandler());

    auto post = HttpWebRequest::Post("http://h/x", nullptr, nullptr)
                    ->Timeout(30)
                    ->SetCertificateHandler(std::make_shared<Accept>());
    // The returned stream is dropped without a subscription, so nothing goes out and the null
    // service is no obstacle. The mappings below read post after this call with an empty body.
    post->Send("");
    auto first = EngineWebRequestService::GetEngineWebRequestFor(*post);
    auto second = EngineWebRequestService::GetEngineWebRequestFor(*post);
    EngineWebRequestService::ConfigureTimeoutAndHeaders(*first, *post);
    EXPECT_EQ(first->Timeout(), 30);
    EXPECT_FALSE(first->UploadHandler()); // empty body: no upload
    // The content type is set although there is no upload, which matches the "post empty" case
    // above.
    EXPECT_EQ(first->GetRequestHeader("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_FALSE(first->UseHttpContinue());
    ASSERT_TRUE(first->GetCertificateHandler());
    EXPECT_NE(first->GetCertificateHandler(), second->GetCertificateHandler()); // one hook per engine request
}

TEST_F(TransportTest, PatchIsRefusedWithoutSending) {
    // Method and Send accept Patch without throwing; the refusal arrives as an error on the
    // stream.
    auto result = harness.Await(client->Get(server.Url("/echo"))->Method(Methods::HttpMethod::Patch)->Send());
    ASSERT_TRUE(result->error);
    try {
        // Rethrowing gets the concrete exception type back from the exception_ptr, so that its
        // text can be compared.
        std::rethrow_exception(result->error);
    } catch (const Error::HttpMethodNotSupportedException& e) {
        EXPECT_STREQ(e.what(), "HttpMethod: Patch is not supported by the client.");
    } catch (...) {
        ADD_FAILURE() << "wrong failure";
    }
    EXPECT_EQ(hits.load(), 0);
    // The request is logged before it is refused, and the "Could not reach" line that follows a
    // connection failure does not appear.
    EXPECT_EQ(logger->lines.size(), 1u); // request log only
}

TEST_F(TransportTest, TimeoutAgainstAStallingServer) {
    // The route stalls for longer than this timeout allows, so the client gives up before "late"
    // is sent.
    auto result = harness.Await(client->Get(server.Url("/stall"))->Timeout(1)->Send());
    auto error = result->ErrorAs<Error::NetworkException>();
    ASSERT_TRUE(error);
    EXPECT_NE(error->Description.find("timed out"), std::string::npos) << error->Description;
    EXPECT_FALSE(result->offMainThread);
}

TEST_F(TransportTest, ConnectionRefusedIsANetworkExceptionAndLogged) {
    const TestSupport::ReservedPort nobody;
    const std::string url = nobody.Url("/x");
    auto result = harness.Await(client->Get(url)->Send());
    auto error = result->ErrorAs<Error::NetworkException>();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->Description.empty());
    // Asserted before index 1 is read: the first line logs the request, the second the failure.
    ASSERT_EQ(logger->lines.size(), 2u);
    EXPECT_EQ(logger->lines[1].second, "Could not reach " + url + " .Check connection.");
}

TEST_F(TransportTest, UnreachableNetworkFailsWithoutSending) {
    // The server is up, so it is the override alone that makes the request fail, and zero hits
    // show that it was stopped before any transfer.
    Runtime::Application::SetInternetReachabilityOverride(Runtime::NetworkReachability::NotReachable);
    auto result = harness.Await(client->Post(server.Url("/echo"))->Send("{}"));
    // This is a different type from the NetworkException of a refused connection, although the log
    // line has the same wording.
    auto error = result->ErrorAs<NetworkNotReachable>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "Network unreachable, check the internet connection.");
    EXPECT_EQ(hits.load(), 0);
    ASSERT_EQ(logger->lines.size(), 2u);
    EXPECT_EQ(logger->lines[1].second, "Could not reach " + server.Url("/echo") + " .Check connection.");
}

TEST_F(TransportTest, ASubscriptionCancelledBeforeTheTransferStartsSendsNothing) {
    bool emitted = false;
    auto subscription = client->Get(server.Url("/status/200"))
                            ->Send()
                            .Subscribe([&](const HttpWebResponsePtr&) { emitted = true; },
                                       [&](std::exception_ptr) { emitted = true; });
    subscription.Dispose();
    // The condition is never true, so the run goes on to its limit and gives a transfer that had
    // started anyway the chance to show up.
    harness.Run([] { return false; }, 30);
    EXPECT_FALSE(emitted);
    EXPECT_EQ(hits.load(), 0);
}

TEST_F(TransportTest, SubscribedOnTheMainThreadTheTransferStartsWithoutWaitingForAFrame) {
    // With an immediate async scheduler nothing is left to wait for: the engine request is made
    // and handed over inside Subscribe, and the transfer is with the driver before any frame.
    client->SetAsyncThreadScheduler(Rx::Scheduler::Immediate());
    auto driver = Runtime::WebRequestDriver::ForCurrentEngine();
    // Subscribe is used instead of Await because the driver has to be looked at before any frame
    // runs; the frames come with Run below.
    auto result = harness.Subscribe(client->Get(server.Url("/status/200"))->Send());
    EXPECT_EQ(driver->ActiveTransfers(), 1u);
    EXPECT_FALSE(result->Done()); // the result still comes through the main-thread scheduler
    harness.Run([&] { return result->Done(); });
    ASSERT_EQ(result->values.size(), 1u);
    EXPECT_EQ(result->values[0]->StatusCode, 200);
    EXPECT_FALSE(result->offMainThread);
}

TEST_F(TransportTest, TwoSubscriptionsSendTwice) {
    // The stream holds a recipe and not a result: each subscription makes its own request, so the
    // server counts two.
    auto stream = client->Get(server.Url("/status/200"))->Send();
    auto first = harness.Subscribe(stream);
    auto second = harness.Subscribe(stream);
    harness.Run([&] { return first->Done() && second->Done(); });
    EXPECT_EQ(first->values.size(), 1u);
    EXPECT_EQ(second->values.size(), 1u);
    EXPECT_EQ(hits.load(), 2);
}

// Keeps scheduled work until the test runs it, so a test can choose what happens in between.
class HeldScheduler final : public Rx::IScheduler {
public:
    double Now() const override { return 0.0; }
    // The lock allows scheduling from another thread while held is read. The empty disposable
    // means that disposing it does not take the action back.
    Rx::Disposable Schedule(Action action) override {
        std::lock_guard lock(mutex);
        held.push_back(std::move(action));
        return Rx::Disposable::Empty();
    }
    // The delay is dropped: a delayed action is queued like any other and runs at the next RunAll.
    Rx::Disposable Schedule(double, Action action) override { return Schedule(std::move(action)); }
    std::size_t Held() {
        std::lock_guard lock(mutex);
        return held.size();
    }
    // Runs what is held, and what that schedules, until nothing is left.
    void RunAll() {
        for (;;) {
            // The queue is swapped out under the lock and run after the lock is released, since an
            // action may call Schedule on this same scheduler and would deadlock on the mutex.
            // What it adds lands in held and is taken in the next pass.
            std::vector<Action> work;
            {
                std::lock_guard lock(mutex);
                work.swap(held);
            }
            if (work.empty()) {
                return;
            }
            for (auto& action : work) {
                action();
            }
        }
    }

private:
    std::mutex mutex;
    std::vector<Action> held;
};

TEST(EngineWebRequestServiceTest, AnEngineGoneBeforeTheHandOverFailsTheSendInsteadOfReachingIt) {
    LocalServer server;
    std::atomic<int> hits{0};
    server.Routes().Get("/x", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("x", "text/plain");
    });
    server.Start();
    // This test runs without the harness, so it sets the reachability itself and clears the
    // override at the end.
    Runtime::Application::SetInternetReachabilityOverride(
        Runtime::NetworkReachability::ReachableViaLocalAreaNetwork);
    auto mainThread = std::make_shared<HeldScheduler>();
    auto pool = std::make_shared<HeldScheduler>();
    auto service = std::make_shared<EngineWebRequestService>(mainThread, pool);
    // Owned through a pointer so that the engine can be destroyed midway, between the two
    // scheduler runs.
    auto engine = std::make_unique<Runtime::Engine>();

    // The callbacks capture this by reference, so it has to outlive the RunAll calls that trigger
    // them.
    WebTestSupport::Recorder<HttpWebResponsePtr> seen;
    HttpWebRequest::Get(server.Url("/x"), service, nullptr)
        ->Send()
        .Subscribe([&](const HttpWebResponsePtr& response) { seen.values.push_back(response); },
                   [&](std::exception_ptr error) { seen.error = error; }, [&] { seen.completed = true; });
    mainThread->RunAll(); // reachability and the engine request
    // One action must be waiting here, the hand-over; without it, destroying the engine next would
    // prove nothing.
    ASSERT_EQ(pool->Held(), 1u);
    engine.reset();
    // Joined at once, so the two threads do not overlap and the main-thread queue can then be run
    // to deliver the outcome.
    std::thread([&] { pool->RunAll(); }).join(); // the hand-over, on another thread, after the engine went
    mainThread->RunAll();

    auto error = seen.ErrorAs<Error::NetworkException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Description, "the engine stopped before the transfer started");
    EXPECT_TRUE(seen.values.empty());
    EXPECT_EQ(hits.load(), 0);
    Runtime::Application::SetInternetReachabilityOverride(std::nullopt);
}

class TlsTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        tls.Routes().Get("/secure", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secret", "text/plain");
        });
        tls.Start();
    }
    // Records the bytes it was given and returns a fixed answer, so a test can see both that it
    // was asked and that its answer decides the outcome.
    struct Deciding : ICertificateHandler {
        explicit Deciding(bool answer) : answer(answer) {}
        bool ValidateCertificate(const std::vector<std::uint8_t>& data) override {
            seen = data;
            return answer;
        }
        bool answer;
        std::vector<std::uint8_t> seen;
    };
    LocalTlsServer tls;
    EngineHarness harness;
};

TEST_F(TlsTransportTest, TheCertificateHandlerAcceptsOrRejects) {
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        // A new handler for each pass, so seen cannot hold bytes from the previous one.
        auto handler = std::make_shared<Deciding>(accept);
        auto result = harness.Await(
            ReactiveWebClient::Create()->Get(tls.Url("/secure"))->SetCertificateHandler(handler)->Send());
        // Holds in both passes: the handler receives the server's certificate in DER form even
        // when it goes on to reject it.
        EXPECT_EQ(handler->seen, tls.CertificateDer());
        if (accept) {
            ASSERT_EQ(result->values.size(), 1u);
            EXPECT_EQ(result->values[0]->Body, std::optional<std::string>("secret"));
        } else {
            // A rejected certificate is reported with the same type as a refused connection, not
            // as a response error, since no response was received.
            EXPECT_TRUE(result->ErrorAs<Error::NetworkException>());
        }
    }
    // Without a handler the engine verifies, and a self-signed certificate fails.
    auto unverified = harness.Await(ReactiveWebClient::Create()->Get(tls.Url("/secure"))->Send());
    EXPECT_TRUE(unverified->ErrorAs<Error::NetworkException>());
}

} // namespace
