// Servers that misbehave on purpose, against the engine web request and the web client: an endless
// body, headers that never end, a stall after the status line, a reset connection. Each must end in
// a clear failure within its timeout, without holding on to what the server throws at it.

#include "platform/engine/web/DownloadHandlerBuffer.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestAsyncOperation.h"
#include "support/WaitFor.h"
#include "web/client/Errors.h"
#include "web/client/ReactiveWebClient.h"
#include "web/support/WebClientHarness.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Kelvane::Web::Client::HttpWebResponsePtr;
using Kelvane::Web::Client::ReactiveWebClient;
namespace Runtime = Platform::Runtime;

constexpr int TimeoutSeconds = 2;
constexpr std::size_t HundredMiB = 100u << 20;

// A one-behaviour HTTP server on 127.0.0.1 (port 0): each connection gets the request read up to
// its blank line, then `behaviour(socket, stop)`.
class HostileServer {
public:
    using Behaviour = std::function<void(int socket, const std::atomic<bool>& stop)>;

    // Port 0 lets the system pick a free port, which is read back for Url, so test programs
    // running side by side don't collide.
    explicit HostileServer(Behaviour behaviour) : behaviour(std::move(behaviour)) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 8) != 0) {
            throw std::runtime_error("can't listen on 127.0.0.1");
        }
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Started last, because Serve uses the listener at once.
        thread = std::thread([this] { Serve(); });
    }
    ~HostileServer() {
        // The order matters: stop ends the loops, join waits for the thread, and only then is the
        // listener closed, so Serve never polls a closed descriptor. A behaviour that ignored stop
        // would make the join hang.
        stop = true;
        thread.join();
        ::close(listener);
    }

    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // Sends all of `data` unless the peer goes or the test ends; false then.
    static bool Send(int socket, std::string_view data, const std::atomic<bool>& stop) {
        while (!data.empty() && !stop) {
            // Waits at most 50 ms for room in the send buffer, then looks at stop again.
            pollfd ready{socket, POLLOUT, 0};
            if (::poll(&ready, 1, 50) <= 0) {
                continue;
            }
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE would kill the whole test program.
            const auto sent = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            // A send may take only part of the data: if 40000 of 65536 bytes go out, the remaining
            // 25536 are offered next time.
            data.remove_prefix(static_cast<std::size_t>(sent));
        }
        return data.empty();
    }

private:
    // Connections are served one after another on this thread; a second one waits in the listen
    // queue until the current behaviour returns.
    void Serve() {
        while (!stop) {
            pollfd ready{listener, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) {
                continue;
            }
            const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) {
                continue;
            }
            std::string request;
            char buffer[4096];
            // The blank line can arrive split over two reads, so the search runs over everything
            // gathered so far and not just the newest piece.
            while (request.find("\r\n\r\n") == std::string::npos && !stop) {
                pollfd in{socket, POLLIN, 0};
                if (::poll(&in, 1, 50) <= 0) {
                    continue;
                }
                const auto got = ::recv(socket, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    // Leaves only the reading loop. The behaviour still runs, and its sends have
                    // to cope with a peer that has gone.
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(got));
            }
            // The behaviour must leave the socket open, as it is closed here right afterwards.
            behaviour(socket, stop);
            ::close(socket);
        }
    }

    Behaviour behaviour;
    int listener = -1;
    int port = 0;
    // Atomic because the test's thread sets it while the server thread reads it.
    std::atomic<bool> stop{false};
    std::thread thread;
};

void HugeBody(int socket, const std::atomic<bool>& stop) {
    if (!HostileServer::Send(socket,
                             "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(HundredMiB) + "\r\n\r\n",
                             stop)) {
        return;
    }
    const std::string chunk(1 << 16, 'z');
    // 1600 chunks of 65536 bytes make exactly the announced 104857600, so the reply is well-formed
    // and only its size is unusual.
    for (std::size_t sent = 0; sent < HundredMiB; sent += chunk.size()) {
        if (!HostileServer::Send(socket, chunk, stop)) {
            return;
        }
    }
}

// The blank line that would end the headers is never sent, so the client never gets to a body.
void EndlessHeaders(int socket, const std::atomic<bool>& stop) {
    if (!HostileServer::Send(socket, "HTTP/1.1 200 OK\r\n", stop)) {
        return;
    }
    const std::string filler(1000, 'h');
    for (long i = 0; i < 200000; ++i) { // 200 MB at most
        if (!HostileServer::Send(socket, "X-Filler-" + std::to_string(i) + ": " + filler + "\r\n", stop)) {
            return;
        }
    }
}

void StallAfterStatusLine(int socket, const std::atomic<bool>& stop) {
    HostileServer::Send(socket, "HTTP/1.1 200 OK\r\n", stop);
    // Keeps the connection open and silent until the server is destroyed, so the client sees
    // neither more data nor a close and has to give up by itself.
    while (!stop) {
        std::this_thread::sleep_for(10ms);
    }
}

// Only sets the option; the reset goes out when Serve closes the socket, before any status line
// was sent.
void ResetConnection(int socket, const std::atomic<bool>&) {
    // Linger 0: close sends RST instead of FIN.
    linger hard{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

struct Case {
    const char* name;
    HostileServer::Behaviour behaviour;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Case. Without it a
// failure would print the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
const Case Cases[] = {
    {"HugeBody", HugeBody},
    {"EndlessHeaders", EndlessHeaders},
    {"StallAfterStatusLine", StallAfterStatusLine},
    {"ResetConnection", ResetConnection},
};

// The high-water mark of the whole process, which never falls. A difference of two readings is
// therefore growth beyond the earlier peak, not current use.
long PeakResidentKib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak memory may grow by this much at most while a hostile transfer runs (the 100 MiB body
// would be several times that if it were kept).
constexpr long MemoryBoundKib = 48 * 1024;

class HostileServerTest : public ::testing::TestWithParam<Case> {
protected:
    // Steps frames until done() or until well past the timeout; true when done() came first.
    bool RunUntil(const std::function<bool()>& done) {
        // Each step advances the engine by one frame of 0.016 s, about 60 frames to a second of
        // engine time.
        return TestSupport::WaitFor(done, [this] { harness.Engine().Step(0.016); });
    }

    WebTestSupport::EngineHarness harness;
};

TEST_P(HostileServerTest, TheEngineWebRequestFailsClearlyWithinItsTimeout) {
    // Declared before the request, so it is destroyed after the test's own handles on the request
    // and operation.
    HostileServer server(GetParam().behaviour);
    const long before = PeakResidentKib();
    auto request = Runtime::WebRequest::Get(server.Url());
    request->SetTimeout(TimeoutSeconds);
    auto operation = request->SendWebRequest();
    ASSERT_TRUE(RunUntil([&] { return operation->IsDone(); })) << "no end past the timeout";
    // Even the cases that begin with a 200 status line must end as a connection error, not as a
    // success with a cut-off reply.
    EXPECT_EQ(request->Result(), Runtime::WebRequestResult::ConnectionError);
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_FALSE(request->Error().empty());
    std::cout << "[ failure  ] " << GetParam().name << ": " << request->Error() << "\n";
    EXPECT_LT(PeakResidentKib() - before, MemoryBoundKib);
}

TEST_P(HostileServerTest, TheWebClientFailsWithANetworkExceptionWithinItsTimeout) {
    HostileServer server(GetParam().behaviour);
    const long before = PeakResidentKib();
    auto client = ReactiveWebClient::Create();
    auto result = harness.Subscribe(client->Get(server.Url("/x"))->Timeout(TimeoutSeconds)->Send());
    ASSERT_TRUE(RunUntil([&] { return result->Done(); })) << "no end past the timeout";
    // The failure must be the only outcome: no partial response may be delivered before it.
    EXPECT_TRUE(result->values.empty());
    auto error = result->ErrorAs<Kelvane::Web::Client::Error::NetworkException>();
    ASSERT_TRUE(error) << "a network exception, not another failure";
    EXPECT_FALSE(error->Description.empty());
    std::cout << "[ failure  ] " << GetParam().name << ": " << error->Description << "\n";
    EXPECT_LT(PeakResidentKib() - before, MemoryBoundKib);
}

// Two tests over four cases give eight, with names such as
// Servers/HostileServerTest.TheEngineWebRequestFailsClearlyWithinItsTimeout/HugeBody.
INSTANTIATE_TEST_SUITE_P(Servers, HostileServerTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
