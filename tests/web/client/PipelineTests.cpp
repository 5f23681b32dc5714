/*
 * Drives whole requests through the client with a fake transport in place of the network. The path
 * under test is: copy the request on Send, run the request proxies, log, send, log the response,
 * run the response proxies, then turn statuses from 400 up into errors. Each test subscribes
 * through one helper that gathers values, error and completion, and then looks at that result
 * together with what the transport was sent and the logger received. The last group covers
 * ThrowOn, which replaces chosen status errors with the caller's own exception and must not cause
 * a second send.
 */
#include "FakeTransport.h"
#include "web/client/Errors.h"
#include "web/client/HttpReactiveExtensions.h"
#include "web/client/HttpWebRequest.h"

#include <gtest/gtest.h>

using namespace Kelvane::Web::Client;
using Kelvane::Web::Client::ReactiveExtensions::HttpReactiveExtensions;
using WebTestSupport::CapturingLogger;
using WebTestSupport::FakeTransport;
namespace Rx = Platform::Rx;

namespace {

using Pipeline = WebTestSupport::FakeTransportTest;
using ThrowOn = WebTestSupport::FakeTransportTest;

// Everything one subscription delivered. Values and an error can both be present, since a stream
// may emit before it fails.
struct Outcome {
    std::vector<HttpWebResponsePtr> values;
    std::exception_ptr error;
    bool completed = false;

    // Rethrows the stored error to find its type and returns a copy when it is an E or derived
    // from E. No error and an error of another type both give nullopt, so tests check the result
    // before they use it.
    template <class E>
    std::optional<E> ErrorAs() const {
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

// The fake transport answers synchronously, so the whole pipeline runs inside Subscribe.
Outcome Drain(const Rx::Observable<HttpWebResponsePtr>& stream) {
    // The handlers write to this local by reference, which works only because the stream has ended
    // by the time Subscribe returns.
    Outcome outcome;
    stream.Subscribe([&](const HttpWebResponsePtr& r) { outcome.values.push_back(r); },
                     [&](std::exception_ptr e) { outcome.error = e; }, [&] { outcome.completed = true; });
    return outcome;
}

// The raw bytes are made from the same text as the body. The headers are null.
HttpWebResponsePtr Response(int status, std::string body = "b") {
    return std::make_shared<const HttpWebResponse>(
        status, body, std::vector<std::uint8_t>(body.begin(), body.end()), nullptr);
}

// Leaves two traces: its name in the caller's list, which shows the order of calls, and a header
// on the request, which shows that the change travelled on. The list is not owned and must outlive
// each subscription that runs the proxy.
struct HeaderProxy : IRequestProxy {
    HeaderProxy(std::string name, std::vector<std::string>* order) : name(std::move(name)), order(order) {}
    Rx::Observable<IHttpWebRequestPtr> Proxy(IHttpWebRequestPtr request) override {
        order->push_back(name);
        return Rx::Return(request->PutHeaders("X-Proxy-" + name, "1"));
    }
    std::string name;
    std::vector<std::string>* order;
};

// Completes without yielding a request, to test what is then sent.
struct EmptyProxy : IRequestProxy {
    Rx::Observable<IHttpWebRequestPtr> Proxy(IHttpWebRequestPtr) override {
        return Rx::Empty<IHttpWebRequestPtr>();
    }
};

// Notes the status it was shown and answers with a fixed stream, whatever the response was. That
// stream may hold no, one or several responses.
struct ResponseSwap : IResponseProxy {
    explicit ResponseSwap(Rx::Observable<HttpWebResponsePtr> replacement)
        : replacement(std::move(replacement)) {}
    Rx::Observable<HttpWebResponsePtr> Proxy(IHttpWebRequestPtr, HttpWebResponsePtr response) override {
        seen.push_back(response->StatusCode);
        return replacement;
    }
    Rx::Observable<HttpWebResponsePtr> replacement;
    std::vector<int> seen;
};

TEST_F(Pipeline, WithoutProxiesTheCopyOfTheReceiverIsSentAndLogged) {
    auto logger = std::make_shared<CapturingLogger>();
    auto transport = FakeTransport::Answering(200);
    auto request = HttpWebRequest::Post("http://h/x", transport, logger)->PutHeaders("A", "1");
    auto outcome = Drain(request->Send("{\"k\":1}"));
    ASSERT_EQ(transport->sent.size(), 1u);
    // The transport gets another object than the one the caller holds, so a later change of the
    // body does not reach it.
    EXPECT_NE(transport->sent[0], request);
    EXPECT_EQ(transport->sent[0]->GetBody(), std::optional<std::string>("{\"k\":1}"));
    EXPECT_EQ(&transport->sent[0]->GetHeaders(), &request->GetHeaders()); // the copy shares the collections
    ASSERT_EQ(outcome.values.size(), 1u);
    EXPECT_TRUE(outcome.completed);
    // One line for the request and one for the response.
    EXPECT_EQ(logger->lines.size(), 2u);
}

// The second proxy receives what the first one yielded, so a header of each is looked for: B's on
// the request that was sent and A's in the log. Finding A's there also shows that the request is
// logged after the proxies have run.
TEST_F(Pipeline, RequestProxiesRunInOrderAndTheLogShowsTheProxiedRequest) {
    std::vector<std::string> order;
    auto logger = std::make_shared<CapturingLogger>();
    auto transport = FakeTransport::Answering(200);
    auto request = HttpWebRequest::Get("http://h/x", transport, logger)
                       ->SetRequestProxy(std::make_shared<HeaderProxy>("A", &order))
                       ->SetRequestProxy(std::make_shared<HeaderProxy>("B", &order));
    Drain(request->Send());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(transport->sent.size(), 1u);
    EXPECT_TRUE(transport->sent[0]->GetHeaders().ContainsKey("X-Proxy-B"));
    EXPECT_NE(logger->lines[0].second.find("X-Proxy-A : 1"), std::string::npos);
}

// An empty proxy stream must not swallow the request: the copy goes out as it was, once.
TEST_F(Pipeline, AProxyThatYieldsNothingLeavesTheCopy) {
    auto transport = FakeTransport::Answering(200);
    auto request = HttpWebRequest::Get("http://h/x", transport, nullptr)
                       ->SetRequestProxy(std::make_shared<EmptyProxy>());
    auto outcome = Drain(request->Send());
    ASSERT_EQ(transport->sent.size(), 1u);
    EXPECT_EQ(transport->sent[0]->GetRawUrl(), "http://h/x");
    EXPECT_EQ(outcome.values.size(), 1u);
}

// Each request a proxy yields is sent by itself, and each answer reaches the subscriber.
TEST_F(Pipeline, AProxyYieldingTwoRequestsSendsTwice) {
    struct Twice : IRequestProxy {
        Rx::Observable<IHttpWebRequestPtr> Proxy(IHttpWebRequestPtr r) override {
            return Rx::Return(r->PutHeaders("N", "1")).Concat(Rx::Return(r->PutHeaders("N", "2")));
        }
    };
    auto transport = FakeTransport::Answering(200);
    auto outcome = Drain(HttpWebRequest::Get("http://h/x", transport, nullptr)
                             ->SetRequestProxy(std::make_shared<Twice>())
                             ->Send());
    EXPECT_EQ(transport->sent.size(), 2u);
    EXPECT_EQ(outcome.values.size(), 2u);
}

TEST_F(Pipeline, ValidationTurnsFourHundredAndMoreIntoErrors) {
    // 399 and 400 sit on either side of the limit; 418 has no name in the logs and must fail like
    // the others.
    for (int status : {200, 399, 400, 404, 418, 500, 503}) {
        SCOPED_TRACE(status);
        auto logger = std::make_shared<CapturingLogger>();
        // The same dictionary is compared with the error's below, so the headers must come through
        // with the error.
        auto headers = std::make_shared<Dictionary>(Dictionary{{"X-H", "v"}});
        auto transport = std::make_shared<FakeTransport>([status, headers](const auto&) {
            return Rx::Observable<HttpWebResponsePtr>(
                Rx::Return(HttpWebResponsePtr(std::make_shared<const HttpWebResponse>(
                    status, std::string("body"), std::vector<std::uint8_t>{1, 2}, headers))));
        });
        auto outcome = Drain(HttpWebRequest::Get("http://h/x", transport, logger)->Send());
        if (status < 400) {
            ASSERT_EQ(outcome.values.size(), 1u);
            EXPECT_EQ(outcome.values[0]->StatusCode, status);
        } else {
            // The error has to carry all parts of the response, text and raw bytes alike, because
            // the subscriber gets no response value in this case.
            auto error = outcome.ErrorAs<Error::HttpWebResponseError>();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->StatusCode, status);
            EXPECT_EQ(error->Body, std::optional<std::string>("body"));
            EXPECT_EQ(error->RawBody, (std::optional<std::vector<std::uint8_t>>({1, 2})));
            EXPECT_EQ(error->ResponseHeaders, headers);
        }
        // The response log comes before validation; no error log for a status.
        ASSERT_EQ(logger->lines.size(), 2u);
        EXPECT_EQ(logger->lines[1].second.rfind("[RES] GET", 0), 0u);
    }
    // Null headers on a failed response become an empty dictionary in the error, so a handler can
    // read them without a null check.
    auto nullHeaders = Drain(HttpWebRequest::Get("u", FakeTransport::Answering(500), nullptr)->Send());
    ASSERT_TRUE(nullHeaders.ErrorAs<Error::HttpWebResponseError>());
    EXPECT_TRUE(nullHeaders.ErrorAs<Error::HttpWebResponseError>()->ResponseHeaders->Empty());
}

// The body is given to the error but must stay out of what(), which often ends up in logs. A
// status without a name, such as 600, is shown as the bare number with no brackets.
TEST(WebErrors, WhatKeepsTheFixedSentenceAndAddsTheStatusOrTheTransportText) {
    const std::string status =
        "Exception of type 'Kelvane.Web.Client.Error.HttpWebResponseError' was thrown. Status: ";
    const struct {
        int code;
        std::string expected;
    } cases[] = {
        {404, status + "404 (NotFound)"}, {503, status + "503 (ServiceUnavailable)"}, {600, status + "600"}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            Error::HttpWebResponseError(c.code, std::string("secret body"), std::nullopt, nullptr).what(),
            c.expected);
    }
    const Error::NetworkException network("Couldn't connect to server");
    const Error::NetworkException copy = network; // thrown by value: the copy says the same
    EXPECT_STREQ(copy.what(), "Exception of type 'Kelvane.Web.Client.Error.NetworkException' was thrown. "
                              "Description: Couldn't connect to server");
}

TEST_F(Pipeline, AResponseProxySeesErrorsFirstAndMayReplaceThem) {
    // The response proxy runs before the status check, so it sees the 500 itself and its 200 is
    // what gets checked. The subscriber never learns of the failure.
    auto swap = std::make_shared<ResponseSwap>(Rx::Return(Response(200, "rescued")));
    auto outcome = Drain(
        HttpWebRequest::Get("u", FakeTransport::Answering(500), nullptr)->SetResponseProxy(swap)->Send());
    EXPECT_EQ(swap->seen, std::vector<int>{500});
    ASSERT_EQ(outcome.values.size(), 1u);
    EXPECT_EQ(outcome.values[0]->Body, std::optional<std::string>("rescued"));

    // As with request proxies, yielding nothing keeps what was there: the 201 goes on.
    auto empty = std::make_shared<ResponseSwap>(Rx::Empty<HttpWebResponsePtr>());
    auto passed = Drain(
        HttpWebRequest::Get("u", FakeTransport::Answering(201), nullptr)->SetResponseProxy(empty)->Send());
    ASSERT_EQ(passed.values.size(), 1u);
    EXPECT_EQ(passed.values[0]->StatusCode, 201);

    // Each replacement is checked on its own: the 200 is delivered, then the 404 ends the stream
    // with an error. The outcome therefore has one value and an error.
    auto two = std::make_shared<ResponseSwap>(Rx::Return(Response(200)).Concat(Rx::Return(Response(404))));
    auto split = Drain(
        HttpWebRequest::Get("u", FakeTransport::Answering(200), nullptr)->SetResponseProxy(two)->Send());
    EXPECT_EQ(split.values.size(), 1u);
    EXPECT_TRUE(split.ErrorAs<Error::HttpWebResponseError>());
}

// A network failure is logged and still reaches the subscriber with its own description, although
// the log line leaves that out. An unsupported method also reaches the subscriber but adds no line
// to the log.
TEST_F(Pipeline, TransportFailuresAreLoggedAndPassedOn) {
    auto logger = std::make_shared<CapturingLogger>();
    auto outcome = Drain(
        HttpWebRequest::Get("http://h/x", FakeTransport::Failing(Error::NetworkException("refused")), logger)
            ->Send());
    auto error = outcome.ErrorAs<Error::NetworkException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Description, "refused");
    ASSERT_EQ(logger->lines.size(), 2u);
    EXPECT_EQ(logger->lines[1].second, "Could not reach http://h/x .Check connection.");

    auto quiet = std::make_shared<CapturingLogger>();
    auto unsupported = Drain(
        HttpWebRequest::Get(
            "u", FakeTransport::Failing(Error::HttpMethodNotSupportedException(Methods::HttpMethod::Patch)),
            quiet)
            ->Send());
    EXPECT_TRUE(unsupported.ErrorAs<Error::HttpMethodNotSupportedException>());
    EXPECT_EQ(quiet->lines.size(), 1u); // the request log only
}

// The request is logged and sent only after the proxies, so a proxy that fails leaves both the
// transport and the logger untouched, and its exception arrives unchanged.
TEST_F(Pipeline, AFailingProxyFailsTheStreamWithoutAnErrorLog) {
    struct Broken : IRequestProxy {
        Rx::Observable<IHttpWebRequestPtr> Proxy(IHttpWebRequestPtr) override {
            return Rx::Throw<IHttpWebRequestPtr>(std::make_exception_ptr(std::runtime_error("proxy down")));
        }
    };
    auto logger = std::make_shared<CapturingLogger>();
    auto transport = FakeTransport::Answering(200);
    auto outcome = Drain(
        HttpWebRequest::Get("u", transport, logger)->SetRequestProxy(std::make_shared<Broken>())->Send());
    ASSERT_TRUE(outcome.ErrorAs<std::runtime_error>());
    EXPECT_STREQ(outcome.ErrorAs<std::runtime_error>()->what(), "proxy down");
    EXPECT_TRUE(transport->sent.empty());
    EXPECT_TRUE(logger->lines.empty());
}

// The stream is cold: nothing goes out on Send, and each subscription runs the pipeline from the
// start. Two of them give two sends and 2 * 2 = 4 log lines.
TEST_F(Pipeline, EverySubscriptionSendsAnew) {
    auto logger = std::make_shared<CapturingLogger>();
    auto transport = FakeTransport::Answering(200);
    auto stream = HttpWebRequest::Get("u", transport, logger)->Send();
    Drain(stream);
    Drain(stream);
    EXPECT_EQ(transport->sent.size(), 2u);
    EXPECT_EQ(logger->lines.size(), 4u);
}

// The copy is taken when Send is called, not on subscription. The second Send sets the receiver's
// body to an empty text, yet the first stream still sends its payload, even though it is
// subscribed to later.
TEST_F(Pipeline, ALaterSendReplacesTheBodyButNotAnEarlierStreamsCopy) {
    auto transport = FakeTransport::Answering(200);
    auto request = HttpWebRequest::Post("u", transport, nullptr);
    auto withPayload = request->Send("{\"a\":1}");
    auto empty = request->Send();
    EXPECT_EQ(request->GetBody(), std::optional<std::string>(""));
    Drain(withPayload);
    Drain(empty);
    ASSERT_EQ(transport->sent.size(), 2u);
    EXPECT_EQ(transport->sent[0]->GetBody(), std::optional<std::string>("{\"a\":1}"));
    EXPECT_EQ(transport->sent[1]->GetBody(), std::optional<std::string>(""));
}

// Proxies behave the other way round from the body: they are looked up at subscription, so one set
// after Send still takes part.
TEST_F(Pipeline, ProxiesAddedAfterSendAreUsedAtSubscription) {
    std::vector<std::string> order;
    auto transport = FakeTransport::Answering(200);
    auto request = HttpWebRequest::Get("u", transport, nullptr);
    auto stream = request->Send();
    request->SetRequestProxy(std::make_shared<HeaderProxy>("Late", &order));
    Drain(stream);
    EXPECT_EQ(order, std::vector<std::string>{"Late"});
}

// A type that only the tests' mappers create, so finding it proves that ThrowOn did the replacing.
// The status in its text shows that the mapper received the original error.
struct Mapped : std::runtime_error {
    explicit Mapped(int status) : std::runtime_error("mapped " + std::to_string(status)) {}
};

// A transport answering the given statuses in turn.
std::shared_ptr<FakeTransport> Sequence(std::vector<int> statuses) {
    // Shared, so that the count goes on across calls and across copies of the callable; the lambda
    // could not change a plain captured value without being mutable.
    auto index = std::make_shared<std::size_t>(0);
    return std::make_shared<FakeTransport>([statuses, index](const auto&) {
        // The last status repeats once the list is used up: {500, 200} answers 500, 200, 200 and
        // so on. The list needs at least one entry.
        const int status = statuses[std::min(*index, statuses.size() - 1)];
        ++*index;
        return Rx::Observable<HttpWebResponsePtr>(Rx::Return(Response(status)));
    });
}

TEST_F(ThrowOn, MapsMatchingStatuses) {
    struct Case {
        HttpStatusCode filter;
        int status;
        bool mapped;
    };
    // Any400 takes 400 to 499 and stops before 500. Any500 has no upper end here, as 600 matches
    // too. A named status such as NotFound matches only itself.
    const Case cases[] = {
        {HttpStatusCode::Any400, 404, true},   {HttpStatusCode::Any400, 499, true},
        {HttpStatusCode::Any400, 400, true},   {HttpStatusCode::Any400, 500, false},
        {HttpStatusCode::Any500, 500, true},   {HttpStatusCode::Any500, 503, true},
        {HttpStatusCode::Any500, 600, true},   {HttpStatusCode::Any500, 404, false},
        {HttpStatusCode::NotFound, 404, true}, {HttpStatusCode::NotFound, 418, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.filter)) + " " + std::to_string(c.status));
        auto transport = Sequence({c.status});
        // The mapper runs only when the filter matches; otherwise the original error must come out
        // with its status.
        auto stream = HttpReactiveExtensions::ThrowOn(
            HttpWebRequest::Post("u", transport, nullptr)->Send("{}"), c.filter,
            [](const Error::HttpWebResponseError& e) { return Mapped(e.StatusCode); });
        auto outcome = Drain(stream);
        if (c.mapped) {
            ASSERT_TRUE(outcome.ErrorAs<Mapped>());
            EXPECT_EQ(std::string(outcome.ErrorAs<Mapped>()->what()), "mapped " + std::to_string(c.status));
        } else {
            auto error = outcome.ErrorAs<Error::HttpWebResponseError>();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->StatusCode, c.status);
        }
        // Never sent again, whether the filter matched or not.
        EXPECT_EQ(transport->sent.size(), 1u);
    }
}

TEST_F(ThrowOn, ANonMatchingFailurePassesThroughUnchangedAndIsNotResent) {
    // A 500 then a 200: resending would turn the failure into a success.
    auto transport = Sequence({500, 200});
    auto outcome = Drain(HttpReactiveExtensions::ThrowOn(
        HttpWebRequest::Post("u", transport, nullptr)->Send("{}"), HttpStatusCode::Any400,
        [](const Error::HttpWebResponseError& e) { return Mapped(e.StatusCode); }));
    // One send shows that the error was passed on from the first subscription and the waiting 200
    // was never asked for.
    EXPECT_EQ(transport->sent.size(), 1u);
    EXPECT_TRUE(outcome.values.empty());
    ASSERT_TRUE(outcome.ErrorAs<Error::HttpWebResponseError>());
    EXPECT_EQ(outcome.ErrorAs<Error::HttpWebResponseError>()->StatusCode, 500);

    // A network failure has no status to compare, so no filter can match it and the mapper is not
    // called. The filter is given here as a plain number.
    auto failing = FakeTransport::Failing(Error::NetworkException("down"));
    auto network = Drain(HttpReactiveExtensions::ThrowOn(
        HttpWebRequest::Get("u", failing, nullptr)->Send(), 404,
        [](const Error::HttpWebResponseError& e) { return Mapped(e.StatusCode); }));
    EXPECT_EQ(failing->sent.size(), 1u);
    ASSERT_TRUE(network.ErrorAs<Error::NetworkException>());
    EXPECT_EQ(network.ErrorAs<Error::NetworkException>()->Description, "down");
}

// The inner filter looks at 4xx and lets the 503 through, then the outer one maps it. Had the
// inner one matched, the outcome would hold a plain runtime_error and not a Mapped.
TEST_F(ThrowOn, FiltersChainAndSuccessPassesUntouched) {
    auto transport = Sequence({503});
    auto stream = HttpReactiveExtensions::ThrowOn(
        HttpReactiveExtensions::ThrowOn(
            HttpWebRequest::Get("u", transport, nullptr)->Send(), HttpStatusCode::Any400,
            [](const Error::HttpWebResponseError&) { return std::runtime_error("4xx"); }),
        HttpStatusCode::Any500, [](const Error::HttpWebResponseError& e) { return Mapped(e.StatusCode); });
    auto outcome = Drain(stream);
    EXPECT_TRUE(outcome.ErrorAs<Mapped>());
    EXPECT_EQ(transport->sent.size(), 1u);

    // Filtering on 200 does nothing to a 200 answer: ThrowOn acts on errors, and a success is
    // delivered as a value.
    auto ok = Drain(HttpReactiveExtensions::ThrowOn(
        HttpWebRequest::Get("u", Sequence({200}), nullptr)->Send(), 200,
        [](const Error::HttpWebResponseError& e) { return Mapped(e.StatusCode); }));
    EXPECT_EQ(ok.values.size(), 1u);
    EXPECT_TRUE(ok.completed);
}

} // namespace
