/*
 * Stands in for the network in tests of the request pipeline: each request is recorded and then
 * answered by a function chosen by the test, with a fixed response, an error or anything else.
 * Requests and transports can own each other through the records, so a static registry keeps track
 * of the live transports and the fixture's TearDown empties their records. A logger that stores
 * its lines completes the set.
 */
#pragma once

#include "web/client/Interfaces.h"
#include "web/utilities/ILogger.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace WebTestSupport {

// A transport that answers at once and records what it was asked to send.
struct FakeTransport : Kelvane::Web::Client::IRequestService {
    using Answer = std::function<Platform::Rx::Observable<Kelvane::Web::Client::HttpWebResponsePtr>(
        const Kelvane::Web::Client::IHttpWebRequestPtr&)>;

    // Each transport enters itself here and leaves in its destructor, so the registry lists just
    // those still alive.
    explicit FakeTransport(Answer answer) : answer(std::move(answer)) { Live().push_back(this); }
    ~FakeTransport() override { std::erase(Live(), this); }

    // Recorded requests hold their transport: drop the records after a test so both are freed.
    static void ReleaseAll() {
        // Works on a copy, because dropping records can destroy transports, and their destructors
        // change the registry during the loop.
        const auto live = Live();
        for (auto* transport : live) {
            // An earlier round may have destroyed this transport; its pointer is only compared,
            // and used no further unless it is still registered.
            if (std::find(Live().begin(), Live().end(), transport) != Live().end()) {
                // The records move to a local that is destroyed at the end of the block. Freeing
                // the last request may free the transport too, so nothing may touch it after that.
                auto records = std::move(transport->sent);
                transport->sent.clear();
            }
        }
    }

    Platform::Rx::Observable<Kelvane::Web::Client::HttpWebResponsePtr>
    Execute(Kelvane::Web::Client::IHttpWebRequestPtr request) override {
        // Recorded before the answer is made, so a request that ends in an error is counted too.
        sent.push_back(request);
        return answer(request);
    }

    static std::shared_ptr<FakeTransport> Answering(int status,
                                                    std::optional<std::string> body = std::string("b")) {
        return std::make_shared<FakeTransport>([status, body](const auto&) {
            return Platform::Rx::Observable<Kelvane::Web::Client::HttpWebResponsePtr>(
                Platform::Rx::Return(Kelvane::Web::Client::HttpWebResponsePtr(
                    std::make_shared<const Kelvane::Web::Client::HttpWebResponse>(status, body, std::nullopt,
                                                                                  nullptr))));
        });
    }

    template <class E>
    static std::shared_ptr<FakeTransport> Failing(E error) {
        // The template keeps the error's own type in the exception pointer, so a test can catch
        // exactly what it passed in.
        return std::make_shared<FakeTransport>([error](const auto&) {
            return Platform::Rx::Observable<Kelvane::Web::Client::HttpWebResponsePtr>(
                Platform::Rx::Throw<Kelvane::Web::Client::HttpWebResponsePtr>(
                    std::make_exception_ptr(error)));
        });
    }

    Answer answer;
    std::vector<Kelvane::Web::Client::IHttpWebRequestPtr> sent;

private:
    static std::vector<FakeTransport*>& Live() {
        static std::vector<FakeTransport*> live;
        return live;
    }
};

// Fixture for tests that use FakeTransport.
class FakeTransportTest : public ::testing::Test {
protected:
    void TearDown() override { FakeTransport::ReleaseAll(); }
};

struct CapturingLogger : Kelvane::Web::Client::Loggers::ILogger {
    void Write(const std::string& tag, const std::string& message) override {
        lines.emplace_back(tag, message);
    }
    // Pairs of tag and message, in the order written.
    std::vector<std::pair<std::string, std::string>> lines;
};

} // namespace WebTestSupport
