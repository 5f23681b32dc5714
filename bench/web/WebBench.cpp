// Throughput of GETs through the whole web client (request and response proxies, EmptyLogger,
// validation, engine transport pumped by frames) against raw libcurl multi doing the same transfers,
// the frames one request takes in a 60 Hz game against the engine's own web request, and the cost
// of building and composing one request.

#include "platform/engine/Application.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestAsyncOperation.h"
#include "platform/engine/web/WebRequestDriver.h"
#include "web/client/HttpWebRequest.h"
#include "web/client/ReactiveWebClient.h"
#include "web/utilities/StringExtensions.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <curl/curl.h>
#include <httplib.h>
#include <thread>

namespace {

using namespace Kelvane::Web::Client;
namespace Rx = Platform::Rx;

// Transfers per benchmark iteration: three iterations make 30000 GETs in each of the two
// throughput benchmarks.
constexpr int kTransfers = 10000;
// Transfers kept open at once. Must not exceed kTransfers, as the opening loops start this many
// without checking the total.
constexpr int kInFlight = 8;

// A keep-alive server answering a small body.
class Server {
public:
    // Binds before starting the thread, so the port is known when Url() is first asked, and
    // returns only once the server is running, so no request comes too early.
    Server() {
        // The server closes a connection after this many requests; a limit far above the transfers
        // made here keeps reconnects out of the timings.
        server.set_keep_alive_max_count(1000000);
        // Small answers go out at once instead of being held back to be merged with later data.
        server.set_tcp_nodelay(true);
        server.Get("/small", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"ok\":true,\"n\":42}", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Server() {
        // Stopping first makes listen_after_bind return; without it the join would wait for ever.
        server.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/small"; }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

// Started on the first call and kept until exit. The benchmarks call it ahead of their loops, so
// the start-up is not timed.
Server& SharedServer() {
    static Server server;
    return server;
}

struct AddHeader : IRequestProxy {
    Rx::Observable<IHttpWebRequestPtr> Proxy(IHttpWebRequestPtr request) override {
        return Rx::Return(request->PutHeaders("X-Bench", "1"));
    }
};

struct PassResponse : IResponseProxy {
    Rx::Observable<HttpWebResponsePtr> Proxy(IHttpWebRequestPtr, HttpWebResponsePtr response) override {
        return Rx::Return(response);
    }
};

// Runs kInFlight chains of GETs, each completion sending the next request of its chain. The engine
// and client are built anew inside the timed loop, so their set-up counts too, spread over
// kTransfers.
void BM_PipelineGets(benchmark::State& state) {
    const std::string url = SharedServer().Url();
    double frames = 0;
    for (auto _ : state) {
        Platform::Runtime::Engine engine;
        Platform::Runtime::Application::SetInternetReachabilityOverride(
            Platform::Runtime::NetworkReachability::ReachableViaLocalAreaNetwork);
        auto client = ReactiveWebClient::Create();
        client->SetRequestProxy(std::make_shared<AddHeader>());
        client->SetResponseProxy(std::make_shared<PassResponse>());
        int started = 0;
        int finished = 0;
        int failed = 0;
        // A std::function, since the lambda has to call itself by name. It and the subscriptions
        // hold references to the counters of this iteration.
        std::function<void()> next = [&] {
            ++started;
            client->Get(url)->Send().Subscribe(
                [&](const HttpWebResponsePtr& response) { benchmark::DoNotOptimize(response->Body); },
                [&](std::exception_ptr) {
                    // A failed transfer starts no successor, and the frame loop below ends on the
                    // first failure.
                    ++failed;
                    ++finished;
                },
                [&] {
                    ++finished;
                    // Checked before each new start, so exactly kTransfers are sent: once the
                    // 10000th has started, the eight still open finish without successors.
                    if (started < kTransfers) {
                        next();
                    }
                });
        };
        for (int i = 0; i < kInFlight; ++i) {
            next();
        }
        // A frame loop that sleeps in the transfer driver while it has nothing else due.
        auto driver = Platform::Runtime::WebRequestDriver::ForCurrentEngine();
        while (finished < kTransfers && failed == 0) {
            engine.Step(0.001);
            ++frames;
            // Engine time moves only through Step, so with a timer pending the loop steps again at
            // once; waiting here would only put the timer off.
            if (engine.PendingTimerCount() == 0) {
                driver->Wait(1);
            }
        }
        if (failed != 0) {
            state.SkipWithError("a transfer failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kTransfers);
    // Below 1 when several transfers finish in one frame: 15000 frames over 30000 transfers give
    // 0.5.
    state.counters["frames_per_transfer"] = frames / (static_cast<double>(state.iterations()) * kTransfers);
}

void BM_PipelineGets_Baseline(benchmark::State& state) {
    const std::string url = SharedServer().Url();
    // Appends filler of the received length, not the received bytes. Returning any other count
    // would make libcurl abort the transfer. It captures nothing, so the unary plus below can turn
    // it into the plain function pointer that the variadic curl_easy_setopt needs.
    auto sink = [](char*, size_t size, size_t count, void* body) {
        static_cast<std::string*>(body)->append(size * count, 'x');
        return size * count;
    };
    for (auto _ : state) {
        CURLM* multi = curl_multi_init();
        struct Slot {
            CURL* easy = nullptr;
            std::string body;
        };
        // Sized once and never grown: libcurl holds pointers to each slot and its body, which a
        // reallocation would leave dangling.
        std::vector<Slot> slots(kInFlight);
        int started = 0;
        int finished = 0;
        auto start = [&](Slot& slot) {
            slot.body.clear();
            // Each transfer gets a fresh easy handle, yet connections are still reused, because
            // the multi handle owns the connection pool.
            slot.easy = curl_easy_init();
            curl_easy_setopt(slot.easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(slot.easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(slot.easy, CURLOPT_TIMEOUT, 10L);
            curl_easy_setopt(slot.easy, CURLOPT_WRITEFUNCTION, +sink);
            curl_easy_setopt(slot.easy, CURLOPT_WRITEDATA, &slot.body);
            curl_easy_setopt(slot.easy, CURLOPT_PRIVATE, &slot);
            curl_multi_add_handle(multi, slot.easy);
            ++started;
        };
        for (auto& slot : slots) {
            start(slot);
        }
        while (finished < kTransfers) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                Slot* slot = nullptr;
                // Read the slot and the code before removing the handle: the message does not
                // outlive the removal.
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
                long code = 0;
                curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &code);
                benchmark::DoNotOptimize(code);
                curl_multi_remove_handle(multi, slot->easy);
                curl_easy_cleanup(slot->easy);
                ++finished;
                if (started < kTransfers) {
                    start(*slot);
                }
            }
            // Skipped after the last transfer, when nothing is left to wake the poll and it could
            // sleep its full 100 ms.
            if (finished < kTransfers) {
                curl_multi_poll(multi, nullptr, 0, 100, nullptr);
            }
        }
        curl_multi_cleanup(multi);
    }
    state.SetItemsProcessed(state.iterations() * kTransfers);
}

// Frames from the one in which a game sends a GET (from a frame callback, like a component's
// update) to the one in which the response reaches it, in a 60 Hz loop: every frame steps 1/60 s
// and sleeps out the rest of its 16.7 ms, as a loop waiting for the display does. Reported as
// frames / 60 s, with a "frames" counter. The baseline sends the engine's own web request from the
// same place and counts to its completion, so the difference is what the web client adds.
template <bool kThroughTheClient>
void RequestFramesAt60Hz(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr double kFrame = 1.0 / 60.0;
    const std::string url = SharedServer().Url();
    Platform::Runtime::Engine engine;
    Platform::Runtime::Application::SetInternetReachabilityOverride(
        Platform::Runtime::NetworkReachability::ReachableViaLocalAreaNetwork);
    auto client = ReactiveWebClient::Create();
    double totalFrames = 0;
    for (auto _ : state) {
        // -1 stands for "not yet" in both; they start afresh with each iteration, which measures
        // one request.
        long long sentIn = -1;
        long long arrivedIn = -1;
        auto arrived = [&] { arrivedIn = engine.Clock().FrameCount(); };
        const auto callback = engine.AddFrameCallback([&] {
            // The callback runs every frame, but only the first run sends.
            if (sentIn >= 0) {
                return;
            }
            sentIn = engine.Clock().FrameCount();
            if constexpr (kThroughTheClient) {
                // An error leaves arrivedIn at -1, so the loop runs to its limit and the benchmark
                // reports a missing response.
                client->Get(url)->Send().Subscribe([&](const HttpWebResponsePtr&) { arrived(); },
                                                   [&](std::exception_ptr) {});
            } else {
                auto request = Platform::Runtime::WebRequest::Get(url);
                // The completion keeps its own copy of request, as the local one ends with this
                // frame callback.
                request->SendWebRequest()->OnCompleted(
                    [&, request](Platform::Runtime::AsyncOperation&) { arrived(); });
            }
        });
        // Gives up after 600 frames, which is 10 s at 60 Hz.
        for (int frame = 0; frame < 600 && arrivedIn < 0; ++frame) {
            const auto start = Clock::now();
            engine.Step(kFrame);
            // Sleeping until a point counted from the frame's start takes the time spent in Step
            // off the sleep.
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        }
        // The callback refers to locals of this iteration, so it has to go before the next one
        // steps the engine.
        engine.RemoveFrameCallback(callback);
        if (arrivedIn < 0) {
            state.SkipWithError("no response within 600 frames");
            break;
        }
        const auto frames = static_cast<double>(arrivedIn - sentIn);
        totalFrames += frames;
        // Manual time counts whole frames, not the measured duration: sent in frame 12 and arrived
        // in frame 14 gives 2 frames, or 33.3 ms.
        state.SetIterationTime(frames * kFrame);
    }
    state.counters["frames"] = totalFrames / static_cast<double>(state.iterations());
}

void BM_RequestFramesAt60Hz(benchmark::State& state) {
    RequestFramesAt60Hz<true>(state);
}

void BM_RequestFramesAt60Hz_Baseline(benchmark::State& state) {
    RequestFramesAt60Hz<false>(state);
}

// Builds a new request every time, so no earlier result can be reused. The space in the album and
// the & and = in the token give the encoder real work.
void BM_BuildAndCompose(benchmark::State& state) {
    for (auto _ : state) {
        auto request = HttpWebRequest::Get("https://api.example.com/users/:user/albums/:album/photos/:photo",
                                           nullptr, nullptr)
                           ->ReplacePathParam("user", "u-1234")
                           ->ReplacePathParam("album", "summer 2026")
                           ->ReplacePathParam("photo", "42")
                           ->AddQueryParam("size", "large")
                           ->AddQueryParam("format", "jpeg")
                           ->AddQueryParam("token", "a&b=c");
        auto url = request->GetAbsUrl();
        benchmark::DoNotOptimize(url);
    }
}

// The same URL put together by hand with the same encoding.
void BM_BuildAndCompose_Baseline(benchmark::State& state) {
    using Kelvane::Web::Utilities::StringExtensions;
    for (auto _ : state) {
        std::string url = "https://api.example.com/users/";
        StringExtensions::AppendEscapedUriComponent(url, "u-1234");
        url += "/albums/";
        StringExtensions::AppendEscapedUriComponent(url, "summer 2026");
        url += "/photos/";
        StringExtensions::AppendEscapedUriComponent(url, "42");
        // The size and format values are plain letters that need no escaping, so they are part of
        // the literal.
        url += "?size=large&format=jpeg&token=";
        StringExtensions::AppendEscapedUriComponent(url, "a&b=c");
        benchmark::DoNotOptimize(url);
    }
}

// Real time, because much of the work happens in the server's thread and in waits, which this
// thread's CPU time would miss.
BENCHMARK(BM_PipelineGets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PipelineGets_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Manual time makes the library use the values given to SetIterationTime.
BENCHMARK(BM_RequestFramesAt60Hz)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_RequestFramesAt60Hz_Baseline)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
// No fixed iteration count here: the library picks one long enough for a steady figure.
BENCHMARK(BM_BuildAndCompose);
BENCHMARK(BM_BuildAndCompose_Baseline);

} // namespace

BENCHMARK_MAIN();
