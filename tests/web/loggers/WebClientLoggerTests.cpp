/*
 * Sends one POST through the request class, writes its formatted log through the logger, and
 * compares the single captured information message with the whole expected text.
 */
#include "platform/engine/Log.h"
#include "web/client/HttpWebRequest.h"
#include "web/loggers/WebClientLogger.h"

#include <gtest/gtest.h>

using Integrations::Loggers::WebClientLogger;
using Kelvane::Web::Client::HttpWebRequest;

namespace {

TEST(WebClientLogger, WritesOneInformationLineWithPrefixAndTag) {
    // The capture is opened before the logger writes, because its messages are what the test reads
    // back.
    Platform::Runtime::ScopedLogCapture capture;
    WebClientLogger logger;
    auto request = HttpWebRequest::Post("U", nullptr, nullptr)->PutHeaders("X-A", "1");
    request->Send("{}");
    logger.Write(HttpWebRequest::kLogTag, HttpWebRequest::FormatRequestLog(*request));
    const auto messages = capture->Messages(Platform::Runtime::LogLevel::Info);
    ASSERT_EQ(messages.size(), 1u);
    // Only X-A was set by the test, so Content-Type shows up in the curl line but not in the
    // HEADERS block.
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

} // namespace
