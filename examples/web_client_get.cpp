// A web-client GET against a local server: the request template's :id is filled, the query is
// extended, the WebClientLogger prints the request (with its curl command line) and the response,
// and the body arrives on the main thread while the engine's frames run. The server is a local
// stand-in on 127.0.0.1 with a port the system picks, so the example runs anywhere.
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "web/client/ReactiveWebClient.h"
#include "web/client/ReactiveWebClientBuilder.h"
#include "web/loggers/WebClientLogger.h"

#include <chrono>
#include <httplib.h>
#include <iostream>
#include <thread>

int main() {
    using namespace Kelvane::Web::Client;

    httplib::Server server;
    server.Get(R"(/items/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("{\"id\": " + request.matches[1].str() + ", \"colour\": \"" +
                                 request.get_param_value("colour") + "\"}",
                             "application/json");
    });
    server.set_keep_alive_max_count(1); // one request, so stopping need not wait for an idle connection
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    Platform::Runtime::Engine engine; // its frames pump the transfers and deliver the results
    auto client = ReactiveWebClientBuilder::New()
                      ->WithLogger(std::make_shared<Integrations::Loggers::WebClientLogger>())
                      .WithMainThreadScheduler(nullptr) // null: the default, the engine's main thread
                      .Build();

    bool done = false;
    int status = 0;
    client->Get("http://127.0.0.1:" + std::to_string(port) + "/items/:id")
        ->ReplacePathParam("id", "7")
        ->AddQueryParam("colour", "teal")
        ->Send()
        .Subscribe(
            [&](const HttpWebResponsePtr& response) {
                status = response->StatusCode;
                std::cout << "body: " << response->Body.value_or("") << "\n";
            },
            [&](std::exception_ptr) {
                std::cout << "request failed\n";
                done = true;
            },
            [&] { done = true; });

    auto last = std::chrono::steady_clock::now();
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = std::chrono::steady_clock::now();
        engine.Step(std::chrono::duration<double>(now - last).count());
        last = now;
    }
    server.stop();
    serving.join();
    return status == 200 ? 0 : 1;
}
