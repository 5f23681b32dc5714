#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestAsyncOperation.h"
#include "platform/engine/web/WebRequestDriver.h"
#include "support/InChild.h"
#include "support/ReservedPort.h"
#include "support/WaitFor.h"
#include "web/support/LocalServers.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

using namespace Platform::Runtime;
using WebTestSupport::LocalServer;
using WebTestSupport::LocalTlsServer;

namespace {

// Each test gets a new server and driver, so hit counts, client ports and kept-alive connections
// do not carry over from one test to the next.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 127.0.0.1 is all these tests need, whatever routes the machine has.
        Application::SetInternetReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
        auto& routes = server.Routes();
        // Copies a request header into the body and adds a response header, so one request shows
        // headers travelling in both directions.
        routes.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content("hello " + req.get_header_value("X-Who"), "text/plain");
        });
        // The digits in the path become the status. The body is the same for each of them, so a
        // test can tell whether it survives an error status.
        routes.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body", "text/plain");
        });
        // Joins method, Content-Type, Content-Length, Expect and body with bars. A missing header
        // leaves its field empty, so a DELETE with no body and no type comes back as "DELETE||||".
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" +
                                req.get_header_value("Content-Length") + "|" +
                                req.get_header_value("Expect") + "|" + req.body,
                            "text/plain");
        };
        routes.Post("/echo", echo);
        routes.Put("/echo", echo);
        routes.Delete("/echo", echo);
        routes.Patch("/echo", echo);
        // Holds the reply for up to 300 sleeps of 10 ms, about three seconds, unless teardown sets
        // the flag first. A test that wants a timeout has to use a shorter one than that.
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 300 && !released; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            res.set_content("late", "text/plain");
        });
        // Counts down one redirect at a time: /hop/2 leads to /hop/1, then to /hop/0, which
        // answers. A path /hop/N therefore costs exactly N redirects.
        routes.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0) {
                res.set_content("arrived", "text/plain");
            } else {
                res.set_redirect("/hop/" + std::to_string(left - 1), 302);
            }
        });
        // Redirects to whatever the url parameter holds, which lets a test aim at another scheme
        // or another server.
        routes.Get("/to", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("url"), 302);
        });
        routes.Get("/count", [this](const httplib::Request&, httplib::Response&) { ++hits; });
        routes.Get("/port", [this](const httplib::Request& req, httplib::Response& res) {
            // Requests can be handled on several server threads at once, and std::set does not
            // allow concurrent inserts.
            std::lock_guard lock(portsMutex);
            clientPorts.insert(req.remote_port);
            res.set_content("ok", "text/plain");
        });
        // Comes after the routes are registered, so no request can arrive before its handler
        // exists.
        server.Start();
    }
    void TearDown() override {
        // Set first, so that a handler still sleeping in /stall returns at its next check, within
        // about 10 ms.
        released = true;
        driver.reset(); // closes kept-alive connections so the server stops at once
        server.Stop();
        // The override is static state of the process; left in place it would carry over into
        // later tests.
        Application::SetInternetReachabilityOverride(std::nullopt);
    }

    // Pumps like the engine's frames until the request finishes (bounded so a fault cannot hang).
    void Run(const std::shared_ptr<WebRequest>& request) {
        auto operation = request->SendWebRequest(*driver);
        // With waits of at most 5 ms, 4000 rounds come to about 20 seconds before the loop gives
        // up.
        for (int frame = 0; frame < 4000 && !operation->IsDone(); ++frame) {
            driver->Pump();
            // Asked again after the pump, because a transfer that has just finished needs no
            // further wait.
            if (!operation->IsDone()) {
                driver->Wait(5);
            }
        }
        // A failed ASSERT returns from this helper only; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(request->IsDone());
    }

    // The route handlers capture this and use the members below, so the server has to be stopped
    // in TearDown, before those members are destroyed.
    LocalServer server;
    std::unique_ptr<WebRequestDriver> driver = std::make_unique<WebRequestDriver>();
    std::atomic<bool> released{false};
    std::atomic<int> hits{0};
    std::mutex portsMutex;
    std::set<int> clientPorts;
};

// Pumps in its own loop instead of calling Run, because the callback has to be attached between
// the send and the first pump.
TEST_F(WebRequestTest, GetReadsBodyStatusAndHeadersBothWays) {
    auto request = WebRequest::Get(server.Url("/hello"));
    request->SetRequestHeader("X-Who", "frame");
    bool completed = false;
    auto operation = request->SendWebRequest(*driver);
    operation->OnCompleted([&](AsyncOperation&) { completed = true; });
    EXPECT_FALSE(operation->IsDone()); // never finished inside the call
    while (!operation->IsDone()) {
        driver->Pump();
        driver->Wait(5);
    }
    EXPECT_TRUE(completed);
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->DownloadHandler()->Text(), "hello frame");
    // The server sent "X-Reply"; the lower-case lookup shows that header names are matched without
    // regard to case.
    EXPECT_EQ(request->GetResponseHeader("x-reply"), "yes");
    // An ASSERT, since the next line dereferences the value.
    ASSERT_TRUE(request->ResponseHeaders());
    EXPECT_EQ(request->ResponseHeaders()->front().first.empty(), false);
    EXPECT_TRUE(request->Error().empty());
    EXPECT_EQ(driver->ActiveTransfers(), 0u);
}

// A status of 400 or more gives ProtocolError, and a lower one Success; 399 and 400 pin the
// boundary from both sides. The body is kept either way, so callers can read a server's error
// page.
TEST_F(WebRequestTest, EveryStatusIsAResponseNotANetworkError) {
    for (int status : {200, 399, 400, 404, 418, 500, 503}) {
        SCOPED_TRACE(status);
        auto request = WebRequest::Get(server.Url("/status/" + std::to_string(status)));
        Run(request);
        EXPECT_EQ(request->ResponseCode(), status);
        EXPECT_FALSE(request->IsNetworkError());
        EXPECT_EQ(request->Result(),
                  status >= 400 ? WebRequestResult::ProtocolError : WebRequestResult::Success);
        EXPECT_EQ(request->DownloadHandler()->Text(), "status body");
    }
}

TEST_F(WebRequestTest, MethodsBodiesAndContentTypes) {
    struct Case {
        const char* method;
        const char* body; // nullptr: no upload handler
        const char* contentType;
        const char* header; // request's own Content-Type, or nullptr
        // The echo route's five fields, joined by bars.
        std::string expected;
    };
    // Lengths are byte counts: {"a":1} has 7. Without an upload handler a POST still announces a
    // length of 0, while a DELETE sends no length at all. An empty type on the handler falls back
    // to application/octet-stream, and the fourth row shows the request's own Content-Type winning
    // over the handler's "text/a".
    const Case cases[] = {
        {"POST", "{\"a\":1}", "application/json", nullptr, "POST|application/json|7|100-continue|{\"a\":1}"},
        {"POST", nullptr, "", nullptr, "POST||0||"},
        {"PUT", "put-body", "", nullptr, "PUT|application/octet-stream|8|100-continue|put-body"},
        {"PUT", "put-body", "text/a", "text/own", "PUT|text/own|8|100-continue|put-body"},
        {"DELETE", nullptr, "", nullptr, "DELETE||||"},
        {"DELETE", "gone", "text/plain", nullptr, "DELETE|text/plain|4|100-continue|gone"},
        {"PATCH", "p", "text/plain", nullptr, "PATCH|text/plain|1|100-continue|p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + (c.body ? c.body : "(none)"));
        auto request = std::make_shared<WebRequest>(server.Url("/echo"), c.method);
        if (c.body != nullptr) {
            auto upload = std::make_shared<UploadHandlerRaw>(std::string_view(c.body));
            upload->SetContentType(c.contentType);
            request->SetUploadHandler(upload);
        }
        if (c.header != nullptr) {
            request->SetRequestHeader("Content-Type", c.header);
        }
        // A request built through the constructor is given its download handler by hand here, as
        // the echo is read from it.
        request->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
        Run(request);
        EXPECT_EQ(request->ResponseCode(), 200);
        EXPECT_EQ(request->DownloadHandler()->Text(), c.expected);
    }
}

// The Expect field is the one part of the echo that differs between the two rounds; the 4096-byte
// body must arrive whole with or without the handshake.
TEST_F(WebRequestTest, ExpectContinueFollowsTheFlag) {
    const std::string big(4096, 'x');
    for (bool useContinue : {true, false}) {
        SCOPED_TRACE(useContinue);
        auto request = WebRequest::Post(server.Url("/echo"), big, "text/plain");
        request->SetUseHttpContinue(useContinue);
        Run(request);
        EXPECT_EQ(request->DownloadHandler()->Text(),
                  "POST|text/plain|4096|" + std::string(useContinue ? "100-continue" : "") + "|" + big);
    }
}

// The echo route does send a body back. With no handler to take it, the request must still finish
// normally.
TEST_F(WebRequestTest, ReadyMadeDeleteHasNoDownloadHandler) {
    auto request = WebRequest::Delete(server.Url("/echo"));
    EXPECT_FALSE(request->DownloadHandler());
    EXPECT_FALSE(request->UploadHandler());
    Run(request);
    EXPECT_EQ(request->ResponseCode(), 200);
}

TEST_F(WebRequestTest, TimeoutAgainstAStallingServerIsANetworkError) {
    auto request = WebRequest::Get(server.Url("/stall"));
    request->SetTimeout(1);
    Run(request);
    EXPECT_TRUE(request->IsNetworkError());
    // Matches only a part of the message, so the wording around it may change.
    EXPECT_NE(request->Error().find("timed out"), std::string::npos) << request->Error();
}

TEST_F(WebRequestTest, ConnectionRefusedIsANetworkErrorWithText) {
    // Lives until the end of the test, because the request must find nobody listening at this
    // address.
    const TestSupport::ReservedPort nobody;
    auto request = WebRequest::Get(nobody.Url());
    Run(request);
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    // No response ever arrived, so there is neither a status nor a header list. This is what sets
    // a connection error apart from an HTTP error status.
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_FALSE(request->Error().empty());
    EXPECT_FALSE(request->ResponseHeaders());
}

// curl quotes a proxy address it cannot use, password and all; that text reaches logs and callers.
TEST_F(WebRequestTest, TheTransportsOwnTextNeverCarriesAProxyPassword) {
    const char* proxies[] = {"http://user:hunter2@proxy:99999", "http://user:hunter2@pro xy",
                             "htp:/user:hunter2@proxy"};
    for (const char* proxy : proxies) {
        SCOPED_TRACE(proxy);
        const int result = TestSupport::RunInChild([&] {
            ::setenv("http_proxy", proxy, 1);
            ::setenv("no_proxy", "", 1);
            auto request = WebRequest::Get(server.Url("/hello"));
            auto operation = request->SendWebRequest(*driver);
            for (int frame = 0; frame < 4000 && !operation->IsDone(); ++frame) {
                driver->Pump();
                driver->Wait(5);
            }
            const std::string& error = request->Error();
            return (request->IsNetworkError() ? 0 : 1) |
                   (error.find("hunter2") == std::string::npos ? 0 : 2) |
                   (error.find("user:********@pro") != std::string::npos ? 0 : 4);
        });
        EXPECT_EQ(result, 0) << "1: no network error, 2: the password shown, 4: the address not shown masked";
    }
}

// The handler must stay empty as well: an error that still delivered the file's contents would not
// be enough.
TEST_F(WebRequestTest, OnlyHttpSchemesAreFetched) {
    auto request = WebRequest::Get("file:///etc/hostname");
    Run(request);
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_TRUE(request->DownloadHandler()->Data().empty());
}

// The limit counts redirects followed. With a limit of 3, /hop/3 arrives, while /hop/4 would need
// a fourth and fails. The default of 32 is pinned the same way by /hop/32 and /hop/33.
TEST_F(WebRequestTest, RedirectsAreFollowedUpToTheLimitAndOnlyToHttpOrHttps) {
    const TestSupport::ReservedPort elsewhere;
    struct Case {
        const char* name;
        std::string path;
        int limit; // < 0: the default
        long code;
        std::string body;  // empty: the transfer fails
        std::string error; // what the failure names
    };
    const Case cases[] = {
        {"within the limit", "/hop/3", 3, 200, "arrived", ""},
        {"the default limit", "/hop/32", -1, 200, "arrived", ""},
        {"one beyond the limit", "/hop/4", 3, 302, "", "(3) redirects"},
        {"beyond the default limit", "/hop/33", -1, 302, "", "(32) redirects"},
        {"a limit of 0 gives the redirect itself", "/hop/1", 0, 302, "", ""},
        // Refused before anything is fetched or connected: the failure names the scheme.
        {"to a file", "/to?url=file:///etc/hostname", -1, 302, "", "\"file\""},
        {"to ftp", "/to?url=" + elsewhere.Url("/x", "ftp"), -1, 302, "", "\"ftp\""},
        {"to a scheme curl does not have", "/to?url=gopher://127.0.0.1/", -1, 302, "", "\"gopher\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::Get(server.Url(c.path));
        // A negative limit leaves the request untouched, so those rows exercise the built-in
        // default.
        if (c.limit >= 0) {
            request->SetRedirectLimit(c.limit);
        }
        Run(request);
        // For a refused redirect the code stays at 302, the last response received, even though
        // the request as a whole failed.
        EXPECT_EQ(request->ResponseCode(), c.code);
        // The row's data picks one of three outcomes: a body means the target was reached, a limit
        // of 0 means the redirect itself is the result, and the rest must fail with the given
        // text.
        if (!c.body.empty()) {
            EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
            EXPECT_EQ(request->DownloadHandler()->Text(), c.body);
        } else if (c.limit == 0) {
            // Not followed: the redirect is the answer.
            EXPECT_EQ(request->Result(), WebRequestResult::Success);
        } else {
            EXPECT_TRUE(request->IsNetworkError());
            EXPECT_NE(request->Error().find(c.error), std::string::npos) << request->Error();
            // Nothing from the redirect responses may be left behind as if it were the answer.
            EXPECT_TRUE(request->DownloadHandler()->Data().empty());
        }
    }
}

// The first hop is plain HTTP and has no certificate, so the single call counted at the end
// belongs to the TLS hop. It shows that the handler set on the request still applies after the
// redirect changes scheme.
TEST_F(WebRequestTest, ARedirectFromHttpToHttpsIsFollowedWithTheCertificateHook) {
    struct Accepting : CertificateHandler {
        bool ValidateCertificate(const std::vector<std::uint8_t>&) override {
            ++calls;
            return true;
        }
        int calls = 0;
    };
    LocalTlsServer tls;
    tls.Routes().Get("/secure", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    tls.Start();
    auto handler = std::make_shared<Accepting>();
    auto request = WebRequest::Get(server.Url("/to?url=" + tls.Url("/secure")));
    request->SetCertificateHandler(handler);
    Run(request);
    EXPECT_EQ(request->ResponseCode(), 200) << request->Error();
    EXPECT_EQ(request->DownloadHandler()->Text(), "secret");
    EXPECT_EQ(handler->calls, 1);
}

TEST_F(WebRequestTest, AbortFinishesAsNetworkError) {
    auto request = WebRequest::Get(server.Url("/stall"));
    auto operation = request->SendWebRequest(*driver);
    // One pump gets the transfer going, so that the abort hits a request already in the driver's
    // hands.
    driver->Pump();
    request->Abort();
    // There is no pump after Abort, so the operation must be done, and the driver free of it, by
    // the time the call returns.
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_EQ(driver->ActiveTransfers(), 0u);
}

TEST_F(WebRequestTest, ConcurrentTransfersKeepTheirConnectionsThroughAQuietSpell) {
    // Eight at once, then one alone, then eight again: the lone transfer must not shrink the
    // connection cache to its own size.
    for (const int burst : {8, 1, 8}) {
        SCOPED_TRACE(burst);
        std::vector<std::shared_ptr<WebRequest>> requests;
        for (int i = 0; i < burst; ++i) {
            requests.push_back(WebRequest::Get(server.Url("/port")));
            // The whole burst is sent before the first pump, so its transfers overlap and need a
            // connection each.
            requests.back()->SendWebRequest(*driver);
        }
        // Waits on the driver's count instead of on a single operation, since the burst finishes
        // in no fixed order.
        for (int frame = 0; frame < 4000 && driver->ActiveTransfers() > 0; ++frame) {
            driver->Pump();
            driver->Wait(5);
        }
        for (const auto& request : requests) {
            ASSERT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
            EXPECT_EQ(request->DownloadHandler()->Text(), "ok");
        }
    }
    std::lock_guard lock(portsMutex);
    // Seventeen requests came from eight client ports, so the later bursts reused the connections
    // of the first. Had the lone transfer caused some to be closed, their replacements would
    // normally show up as new ports.
    EXPECT_EQ(clientPorts.size(), 8u);
}

TEST_F(WebRequestTest, AWakeUpEndsAWaitWhetherItCameDuringOrBefore) {
    // Only a lost wake-up runs into the bound, and then Wait says so.
    const auto kBoundMilliseconds =
        static_cast<int>(std::chrono::milliseconds(TestSupport::WaitBound).count());
    // The short sleep makes it likely that the main thread is already inside Wait when the wake-up
    // comes. If it is not, the wake-up has to be remembered, so the check holds either way.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        driver->WakeUp();
    });
    EXPECT_TRUE(driver->Wait(kBoundMilliseconds)) << "a wake-up during the wait was lost";
    // Destroying a thread that is still joinable ends the process, so it is joined before the test
    // goes on.
    other.join();
    driver->WakeUp();
    EXPECT_TRUE(driver->Wait(kBoundMilliseconds)) << "a wake-up before the wait was lost";
    // A zero bound only asks whether a wake-up is pending. The Wait before it must have used up
    // the one that was sent.
    EXPECT_FALSE(driver->Wait(0)) << "one wake-up ended two waits";
}

TEST_F(WebRequestTest, HandedInWorkRunsAtTheNextPumpInOrderAndOneFailureDropsNothing) {
    // Needs no lock: the other thread only hands in the work, and the pushes happen inside Pump on
    // this thread.
    std::vector<int> ran;
    std::thread other([&] {
        driver->Enqueue([&] {
            ran.push_back(1);
            throw std::runtime_error("first");
        });
        driver->Enqueue([&] { ran.push_back(2); });
    });
    // After the join both pieces have been handed in, in a known order, before anything is
    // checked.
    other.join();
    EXPECT_TRUE(ran.empty()); // never inside Enqueue
    // Handing in work also has to wake the driver, or a loop sleeping in Wait would leave the work
    // lying until its bound ran out.
    EXPECT_TRUE(driver->Wait(0)) << "a waiting frame loop was not woken";
    EXPECT_THROW(driver->Pump(), std::runtime_error);
    // The exception left Pump only after the second piece had run as well, so one failing piece
    // does not take the later ones with it.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    driver->Pump();
    EXPECT_EQ(ran.size(), 2u); // each runs once
}

// A line break in a value would start a new header line, and a colon would end the name early, so
// both are refused when set. Once sent, a request can be neither sent again nor reconfigured.
TEST_F(WebRequestTest, MisuseIsRefusedAtTheCall) {
    auto request = WebRequest::Get(server.Url("/hello"));
    EXPECT_THROW(request->SetRequestHeader("X-A", "1\r\nX-Injected: 1"), std::invalid_argument);
    EXPECT_THROW(request->SetRequestHeader("Bad:Name", "1"), std::invalid_argument);
    // The refused headers leave the request usable, so it still runs to its end.
    Run(request);
    EXPECT_THROW(request->SendWebRequest(*driver), std::logic_error);
    EXPECT_THROW(request->SetTimeout(3), std::logic_error);
}

// Through the engine: the transfer is pumped by Step(), and routines await it.
class EngineWebRequestTest : public WebRequestTest {
protected:
    void TearDown() override { WebRequestTest::TearDown(); }
};

TEST_F(EngineWebRequestTest, ARoutineAwaitsATransferPumpedByTheFrames) {
    Engine engine;
    std::string body;
    long code = 0;
    // Stays at -1 until the routine sends, restarts at 0 there and then grows with each Step. A
    // final value above 0 means that at least one Step took part.
    int framesAfterSend = -1;
    bool done = false;
    // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame. The
    // named variable must therefore outlive the routine; with a temporary, the references would
    // dangle after the first suspension.
    auto fetch = [&]() -> Routine {
        auto request = WebRequest::Get(server.Url("/hello"));
        request->SetRequestHeader("X-Who", "routine");
        // With no driver passed, the transfer goes to the engine that is alive, and its Step()
        // pumps it.
        auto operation = request->SendWebRequest();
        framesAfterSend = 0;
        co_await operation;
        code = request->ResponseCode();
        body = request->DownloadHandler()->Text();
        done = true;
    };
    engine.StartRoutine(fetch());
    for (int frame = 0; frame < 4000 && !done; ++frame) {
        engine.Step(0.016);
        ++framesAfterSend;
        // Leaves the server thread time to answer; without it the 4000 steps could be over before
        // the reply arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done);
    EXPECT_GT(framesAfterSend, 0);
    EXPECT_EQ(code, 200);
    EXPECT_EQ(body, "hello routine");
}

TEST_F(EngineWebRequestTest, UnreachableInternetFailsAtOnceWithoutSending) {
    Engine engine;
    Application::SetInternetReachabilityOverride(NetworkReachability::NotReachable);
    auto request = WebRequest::Get(server.Url("/count"));
    auto operation = request->SendWebRequest();
    // Checked before any Step: the failure is complete when the send returns.
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(operation->Error(), request->Error());
    EXPECT_FALSE(request->Error().empty());
    // Gives a wrongly queued transfer the chance to go out before the hit count is read.
    engine.Step(0.016);
    EXPECT_EQ(hits.load(), 0);
}

// No Engine exists in this test, so nothing would ever pump the transfer. The call throws instead
// of returning an operation that could not finish.
TEST_F(EngineWebRequestTest, WithoutAnEngineSendingIsRefused) {
    auto request = WebRequest::Get(server.Url("/hello"));
    EXPECT_THROW(request->SendWebRequest(), std::logic_error);
}

TEST_F(EngineWebRequestTest, EachEngineDrivesItsOwnTransfers) {
    for (int round = 0; round < 2; ++round) {
        // Destroyed at the end of each round, so the second round fails if sending still relies on
        // the first engine's driver.
        Engine engine;
        auto request = WebRequest::Get(server.Url("/hello"));
        auto operation = request->SendWebRequest();
        for (int frame = 0; frame < 4000 && !operation->IsDone(); ++frame) {
            engine.Step(0.016);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(request->ResponseCode(), 200) << round;
    }
}

class WebRequestTlsTest : public WebRequestTest {
protected:
    // Does not call the base SetUp, so the plain HTTP server gets no routes and is never started.
    // TearDown leaves it alone for the same reason.
    void SetUp() override {
        Application::SetInternetReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
        tls.Routes().Get("/secure", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secret", "text/plain");
        });
        tls.Start();
    }
    void TearDown() override {
        // The driver belongs to the base class and would otherwise outlive tls, which is destroyed
        // first as a member of the derived class.
        driver.reset();
        Application::SetInternetReachabilityOverride(std::nullopt);
    }

    struct RecordingHandler : CertificateHandler {
        explicit RecordingHandler(bool answer) : answer(answer) {}
        bool ValidateCertificate(const std::vector<std::uint8_t>& data) override {
            // Stores a copy, because the bytes are passed by reference and are compared only after
            // the request has finished.
            seen.push_back(data);
            return answer;
        }
        bool answer;
        std::vector<std::vector<std::uint8_t>> seen;
    };

    LocalTlsServer tls;
};

// The same server and path succeed once a handler accepts, so the failure here comes from
// verification and not from the connection.
TEST_F(WebRequestTlsTest, WithoutAHandlerVerificationRejectsASelfSignedServer) {
    auto request = WebRequest::Get(tls.Url("/secure"));
    Run(request);
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_TRUE(request->DownloadHandler()->Data().empty());
}

TEST_F(WebRequestTlsTest, TheHandlerSeesTheServerCertificateAndDecides) {
    // A refusal between two acceptances shows that neither answer is remembered for the next
    // request, although all three share one driver.
    for (bool accept : {true, false, true}) {
        SCOPED_TRACE(accept);
        auto handler = std::make_shared<RecordingHandler>(accept);
        auto request = WebRequest::Get(tls.Url("/secure"));
        request->SetCertificateHandler(handler);
        Run(request);
        // A reused connection would skip the handshake and leave this at 0. It is an ASSERT
        // because front() on an empty vector is undefined.
        ASSERT_EQ(handler->seen.size(), 1u); // every request handshakes anew
        EXPECT_EQ(handler->seen.front(), tls.CertificateDer());
        if (accept) {
            EXPECT_EQ(request->ResponseCode(), 200);
            EXPECT_EQ(request->DownloadHandler()->Text(), "secret");
        } else {
            EXPECT_TRUE(request->IsNetworkError());
            EXPECT_TRUE(request->DownloadHandler()->Data().empty());
        }
    }
}

// The exception must not escape from Run, nor may it count as consent: a handler that gives no
// answer refuses the connection.
TEST_F(WebRequestTlsTest, AHandlerThatThrowsRejects) {
    struct Throwing : CertificateHandler {
        bool ValidateCertificate(const std::vector<std::uint8_t>&) override {
            throw std::runtime_error("boom");
        }
    };
    auto request = WebRequest::Get(tls.Url("/secure"));
    request->SetCertificateHandler(std::make_shared<Throwing>());
    Run(request);
    EXPECT_TRUE(request->IsNetworkError());
}

} // namespace
