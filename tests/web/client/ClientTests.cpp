/*
 * Checks how a web client and its builder pass their settings on to the requests they make: the
 * defaults, the list of request proxies, the logger and the response proxy. What a request applied
 * is mostly found by sending it to a local server started by the fixture. Recording proxies write
 * their names to one shared vector, which the fixture empties before each such send, and a
 * capturing logger collects the log lines. Several tests change a setting after a request or
 * client was made, to tell a copied list from a shared one.
 */
#include "FakeTransport.h"
#include "web/client/ReactiveWebClientBuilder.h"
#include "web/support/LocalServers.h"
#include "web/support/WebClientHarness.h"
#include "web/utilities/EmptyLogger.h"

#include <gtest/gtest.h>

using namespace Kelvane::Web::Client;
using WebTestSupport::CapturingLogger;
using WebTestSupport::EngineHarness;
using WebTestSupport::LocalServer;
namespace Rx = Platform::Rx;

namespace {

// Hands the request on unchanged and leaves its name behind, so the order in which proxies ran can
// be compared with a list. The vector is shared with the fixture and with the other proxies of the
// test.
struct NamedProxy : IRequestProxy {
    NamedProxy(std::string name, std::shared_ptr<std::vector<std::string>> order)
        : name(std::move(name)), order(std::move(order)) {}
    Rx::Observable<IHttpWebRequestPtr> Proxy(IHttpWebRequestPtr request) override {
        // Recorded when the proxy is applied, not when it is added to a client, so a proxy that is
        // listed but never run leaves no name.
        order->push_back(name);
        return Rx::Return(request);
    }
    std::string name;
    std::shared_ptr<std::vector<std::string>> order;
};

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Routes().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        server.Start();
    }

    std::shared_ptr<IRequestProxy> Proxy(const std::string& name) {
        return std::make_shared<NamedProxy>(name, order);
    }

    // The proxies a request applies, in order, found by sending it.
    std::vector<std::string> ProxiesOf(const IHttpWebRequestPtr& request) {
        // Every proxy of a test writes to this vector; without clearing it, names from an earlier
        // send would count for this one.
        order->clear();
        auto result = harness.Await(request->Send());
        // A request that failed could still have left the right names, so the one response is
        // checked as well.
        EXPECT_EQ(result->values.size(), 1u);
        return *order;
    }

    LocalServer server;
    EngineHarness harness;
    std::shared_ptr<std::vector<std::string>> order = std::make_shared<std::vector<std::string>>();
    using Names = std::vector<std::string>;
};

TEST_F(ClientTest, ACreatedClientHasDefaults) {
    auto client = ReactiveWebClient::Create();
    EXPECT_TRUE(std::dynamic_pointer_cast<Kelvane::Web::Utilities::EmptyLogger>(client->Logger()));
    EXPECT_TRUE(client->RequestProxies()->empty());
    EXPECT_EQ(client->MainThreadScheduler(), Rx::Scheduler::MainThread());
    EXPECT_EQ(client->AsyncScheduler(), Rx::Scheduler::ThreadPool());
    auto request = client->Get(server.Url("/ok"));
    EXPECT_EQ(request->GetTimeout(), 10);
    EXPECT_EQ(request->GetMethod(), Methods::HttpMethod::Get);
    EXPECT_EQ(client->Post("u")->GetMethod(), Methods::HttpMethod::Post);
    EXPECT_EQ(client->Put("u")->GetMethod(), Methods::HttpMethod::Put);
    EXPECT_EQ(client->Delete("u")->GetMethod(), Methods::HttpMethod::Delete);
    EXPECT_TRUE(ProxiesOf(request).empty());
}

// `first` is made while the list holds only A. Adding B then changes the client but not `first`;
// had the request kept the client's list itself, it would report A and B.
TEST_F(ClientTest, RequestsCopyTheProxyListWhenMade) {
    auto client = ReactiveWebClient::Create();
    client->SetRequestProxy(Proxy("A"));
    auto first = client->Get(server.Url("/ok"));
    client->SetRequestProxy(Proxy("B"));
    auto second = client->Get(server.Url("/ok"));
    EXPECT_EQ(ProxiesOf(first), (Names{"A"}));
    EXPECT_EQ(ProxiesOf(second), (Names{"A", "B"}));
}

// The list is still empty when it is handed over and L is added afterwards, so L can only show up
// if the client kept the pointer. The request is made after that, since it takes its copy at
// creation.
TEST_F(ClientTest, AGivenProxyListIsTakenByReference) {
    auto client = ReactiveWebClient::Create();
    auto list = std::make_shared<RequestProxyList>();
    client->SetRequestProxies(list);
    list->push_back(Proxy("L"));
    EXPECT_EQ(ProxiesOf(client->Get(server.Url("/ok"))), (Names{"L"}));
}

TEST_F(ClientTest, ANullLoggerMeansAnEmptyLoggerForLaterRequests) {
    auto logger = std::make_shared<CapturingLogger>();
    auto client = ReactiveWebClient::Create();
    client->SetLogger(logger);
    ProxiesOf(client->Get(server.Url("/ok")));
    // One send writes two lines, the request and the response. The count staying at 2 after the
    // second send shows that the old logger is no longer used.
    EXPECT_EQ(logger->lines.size(), 2u);
    client->SetLogger(nullptr);
    ProxiesOf(client->Get(server.Url("/ok")));
    EXPECT_EQ(logger->lines.size(), 2u);
}

// The server answers 200, so a 202 can only have come from the proxy.
TEST_F(ClientTest, TheResponseProxyIsHandedToRequests) {
    struct Rewrite : IResponseProxy {
        Rx::Observable<HttpWebResponsePtr> Proxy(IHttpWebRequestPtr, HttpWebResponsePtr) override {
            return Rx::Return(HttpWebResponsePtr(std::make_shared<const HttpWebResponse>(
                HttpStatusCode::Accepted, std::string("rewritten"), std::nullopt, nullptr)));
        }
    };
    auto client = ReactiveWebClient::Create();
    client->SetResponseProxy(std::make_shared<Rewrite>());
    auto result = harness.Await(client->Get(server.Url("/ok"))->Send());
    ASSERT_EQ(result->values.size(), 1u);
    EXPECT_EQ(result->values[0]->StatusCode, 202);
}

// WithRequestProxy and AddRequestProxy both append to one list, and each client built holds that
// same list.
TEST_F(ClientTest, TheBuilderAppendsProxiesInOrderAndSharesItsList) {
    auto builder = ReactiveWebClientBuilder::New();
    builder->WithRequestProxy(Proxy("A")).AddRequestProxy(Proxy("B"));
    auto one = builder->Build();
    auto two = builder->Build();
    EXPECT_EQ(ProxiesOf(one->Get(server.Url("/ok"))), (Names{"A", "B"}));

    // C is set on `one` but seen through `two`, and D reaches both although it is added to the
    // builder after Build. Each request is made after the change, as an older one would keep its
    // copy.
    one->SetRequestProxy(Proxy("C"));
    EXPECT_EQ(ProxiesOf(two->Get(server.Url("/ok"))), (Names{"A", "B", "C"}));
    builder->WithRequestProxy(Proxy("D"));
    EXPECT_EQ(ProxiesOf(one->Get(server.Url("/ok"))), (Names{"A", "B", "C", "D"}));
    EXPECT_EQ(ProxiesOf(two->Get(server.Url("/ok"))), (Names{"A", "B", "C", "D"}));
}

TEST_F(ClientTest, TheBuilderSkipsNullsAndPassesTheRest) {
    auto logger = std::make_shared<CapturingLogger>();
    auto pool = Rx::Scheduler::ThreadPool();
    auto client = ReactiveWebClientBuilder()
                      .WithMainThreadScheduler(nullptr)
                      .WithAsyncThreadScheduler(pool)
                      .WithLogger(logger)
                      .Build();
    // The null scheduler was ignored, so the default is still in place, while the values that were
    // given arrive as the same objects.
    EXPECT_EQ(client->MainThreadScheduler(), Rx::Scheduler::MainThread());
    EXPECT_EQ(client->AsyncScheduler(), pool);
    EXPECT_EQ(client->Logger(), logger);
}

} // namespace
