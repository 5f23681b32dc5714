/*
 * Checks the text that reaches the engine's log when formatted requests and responses pass through
 * the web client's logger. The first test captures the messages in memory and compares a whole
 * request report. The second sends a hostile response body through a real file sink and reads the
 * file back, because prefixes and escapes have to hold in the written text.
 */
#include "platform/engine/Log.h"
#include "support/TempDir.h"
#include "web/client/HttpWebRequest.h"
#include "web/loggers/WebClientLogger.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

using Integrations::Loggers::WebClientLogger;
using Kelvane::Web::Client::HttpWebRequest;

namespace {

TEST(WebClientLogger, WritesOneInformationLineWithPrefixAndTag) {
    Platform::Runtime::ScopedLogCapture capture;
    WebClientLogger logger;
    auto request = HttpWebRequest::Post("U", nullptr, nullptr)->PutHeaders("X-A", "1");
    // The request has no body until Send is given one; without this call the payload "{}" would be
    // absent from the report.
    request->Send("{}");
    logger.Write(HttpWebRequest::kLogTag, HttpWebRequest::FormatRequestLog(*request));
    const auto messages = capture->Messages(Platform::Runtime::LogLevel::Info);
    // The many-line report must arrive as a single message, and messages[0] may only be read once
    // that is certain.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "[HTTP] Kelvane.Web.Client: [REQ] POST -> U\n"
                           "--------HEADERS--------\n"
                           "X-A : 1\n"
                           "\n"
                           "--------PAYLOAD----------\n"
                           "{}\n"
                           "\n"
                           "--------CURL CMD----------\n"
                           "curl -X POST U -H \"X-A : 1\" -H \"Content-Type: application/json\" -d '{}'\n");
}

// A server's answer is outside text: through the engine log's file it can neither forge a line of
// its own, nor drive a terminal, nor flood the log.
TEST(WebClientLogger, AResponseBodyStaysInsideItsOwnLines) {
    TestSupport::TempDir dir;
    const auto path = dir.Path() / "player.log";
    // Holds a line break with a fake error, a carriage return, a terminal escape that clears the
    // screen, and the single-byte form of that escape's start. That makes 22 bytes, so with the
    // filler the reported size is 100022.
    const std::string body = "ok\nError: forged\r\x1b[2J\x9b" + std::string(100000, 'b');
    {
        auto file = std::make_shared<Platform::Runtime::FileLogSink>(path.string());
        Platform::Runtime::ScopedLogCapture capture;
        Platform::Runtime::Log::AddSink(file);
        WebClientLogger logger;
        auto request = HttpWebRequest::Get("http://h/a", nullptr, nullptr);
        logger.Write(HttpWebRequest::kLogTag,
                     HttpWebRequest::FormatResponseLog(
                         *request, Kelvane::Web::Client::HttpWebResponse(200, body, std::nullopt, nullptr)));
        // Takes the file sink out of the log; the end of the block then drops the test's own
        // reference before the file is read.
        Platform::Runtime::Log::SetSinks({});
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(text.rfind("Info: [HTTP] Kelvane.Web.Client: [RES] GET -> http://h/a\n", 0), 0u)
        << text.substr(0, 200);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("Info: ", 0), 0u) << line.substr(0, 80);
    }
    // The body's line break stays a real one but the new line gets its own "Info: " prefix, while
    // the control bytes become visible text.
    EXPECT_NE(text.find("\nInfo: Error: forged\\x0d\\x1b[2J\\x9b"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("... (" + std::to_string(body.size()) + " bytes)\n"), std::string::npos);
    EXPECT_LT(text.size(), 2000u);
}

} // namespace
