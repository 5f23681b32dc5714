#include "FakeTransport.h"
#include "web/client/Errors.h"
#include "web/client/HttpWebRequest.h"

#include <gtest/gtest.h>

using namespace Kelvane::Web::Client;
using WebTestSupport::CapturingLogger;
using WebTestSupport::FakeTransport;

namespace {

using PipelineLogs = WebTestSupport::FakeTransportTest;

const std::string U = "http://127.0.0.1:8080/a";

TEST(RequestLog, GetWithoutHeadersOrBody) {
    auto request = HttpWebRequest::Get(U, nullptr, nullptr);
    EXPECT_EQ(HttpWebRequest::FormatRequestLog(*request),
              "[REQ] GET -> " + U + "\n\n--------CURL CMD----------\ncurl -X GET " + U + " -d ''\n");
}

TEST(RequestLog, PostWithAHeaderAndABody) {
    auto request = HttpWebRequest::Post(U, nullptr, nullptr)->PutHeaders("X-A", "1");
    request->Send("{}");
    EXPECT_EQ(HttpWebRequest::FormatRequestLog(*request),
              "[REQ] POST -> " + U +
                  "\n"
                  "--------HEADERS--------\n"
                  "X-A : 1\n"
                  "\n"
                  "--------PAYLOAD----------\n"
                  "{}\n"
                  "\n"
                  "--------CURL CMD----------\n"
                  "curl -X POST " +
                  U + " -H \"X-A : 1\" -H \"Content-Type: application/json\" -d '{}'\n");
}

TEST(RequestLog, TheTypeFlagDependsOnAnExactContentTypeKey) {
    struct Case {
        const char* header;
        bool flag;
    };
    for (const auto& c : {Case{"Content-Type", false}, Case{"content-type", true}}) {
        SCOPED_TRACE(c.header);
        auto request = HttpWebRequest::Put(U, nullptr, nullptr)->PutHeaders(c.header, "text/plain");
        request->Send("x");
        const auto log = HttpWebRequest::FormatRequestLog(*request);
        const std::string listed = std::string(c.header) + " : text/plain";
        EXPECT_NE(log.find("\n" + listed + "\n"), std::string::npos);
        EXPECT_NE(log.find(" -H \"" + listed + "\""), std::string::npos);
        EXPECT_EQ(log.find("-H \"Content-Type: application/json\"") != std::string::npos, c.flag) << log;
    }
}

TEST(RequestLog, CredentialsAreMaskedEverywhere) {
    for (const char* name : {"Authorization", "authorization", "AUTHORIZATION"}) {
        SCOPED_TRACE(name);
        auto request = HttpWebRequest::Get(U, nullptr, nullptr)->PutHeaders(name, "Bearer s3cr3t-token");
        const auto log = HttpWebRequest::FormatRequestLog(*request);
        EXPECT_EQ(log.find("s3cr3t"), std::string::npos) << log;
        const std::string masked = std::string(name) + " : " + HttpWebRequest::kCredentialMask;
        EXPECT_NE(log.find("\n" + masked + "\n"), std::string::npos) << log;
        EXPECT_NE(log.find(" -H \"" + masked + "\""), std::string::npos) << log;
    }
    auto bearer = HttpWebRequest::Get(U, nullptr, nullptr)->AddBearerAuthentication("tok123");
    EXPECT_EQ(HttpWebRequest::FormatRequestLog(*bearer).find("tok123"), std::string::npos);
}

TEST(RequestLog, ShowsTheUrlAsSent) {
    auto request = HttpWebRequest::Get("http://h/u/:id", nullptr, nullptr)
                       ->ReplacePathParam("id", "a b")
                       ->AddQueryParam("q", "x&y");
    EXPECT_EQ(HttpWebRequest::FormatRequestLog(*request).substr(0, 39),
              "[REQ] GET -> http://h/u/a%20b?q=x%26y\n\n");
}

TEST(ResponseLog, StatusNumberNameAndBody) {
    struct Case {
        int status;
        std::optional<std::string> body;
        std::string expected;
    };
    const Case cases[] = {
        {200, "ok", "[RES] GET -> " + U + "\n-----STATUS-CODE------\n200 OK\n--------BODY----------\nok\n\n"},
        {418, "tea",
         "[RES] GET -> " + U + "\n-----STATUS-CODE------\n418 418\n--------BODY----------\ntea\n\n"},
        {404, std::nullopt,
         "[RES] GET -> " + U + "\n-----STATUS-CODE------\n404 NotFound\n--------BODY----------\n\n\n"},
    };
    auto request = HttpWebRequest::Get(U, nullptr, nullptr);
    for (const auto& c : cases) {
        EXPECT_EQ(HttpWebRequest::FormatResponseLog(*request,
                                                    HttpWebResponse(c.status, c.body, std::nullopt, nullptr)),
                  c.expected);
    }
}

TEST(ErrorLog, ByKindOfError) {
    auto request = HttpWebRequest::Delete(U, nullptr, nullptr);
    const std::string unreachable = "Could not reach " + U + " .Check connection.";
    EXPECT_EQ(HttpWebRequest::FormatErrorLog(*request, std::make_exception_ptr(NetworkNotReachable())),
              unreachable);
    EXPECT_EQ(HttpWebRequest::FormatErrorLog(*request, std::make_exception_ptr(Error::NetworkException("x"))),
              unreachable);
    EXPECT_EQ(HttpWebRequest::FormatErrorLog(*request, std::make_exception_ptr(Error::HttpWebResponseError(
                                                           503, "down", std::nullopt, nullptr))),
              "[RES ERROR] DELETE -> " + U +
                  "\n-----STATUS-CODE------\n503 ServiceUnavailable\n--------BODY----------\ndown\n\n");
    EXPECT_EQ(HttpWebRequest::FormatErrorLog(
                  *request, std::make_exception_ptr(
                                Error::HttpMethodNotSupportedException(Methods::HttpMethod::Patch))),
              "");
    EXPECT_EQ(HttpWebRequest::FormatErrorLog(*request, nullptr), "");
}

// Through the pipeline the logs go to the request's logger with the library's tag.
TEST_F(PipelineLogs, WrittenWithTheTagInOrder) {
    auto logger = std::make_shared<CapturingLogger>();
    auto transport = FakeTransport::Answering(200, "fine");
    HttpWebRequest::Get(U, transport, logger)->Send().Subscribe([](const HttpWebResponsePtr&) {});
    ASSERT_EQ(logger->lines.size(), 2u);
    EXPECT_EQ(logger->lines[0].first, "Kelvane.Web.Client");
    EXPECT_EQ(logger->lines[0].second.rfind("[REQ] GET -> " + U, 0), 0u);
    EXPECT_EQ(logger->lines[1].second,
              "[RES] GET -> " + U + "\n-----STATUS-CODE------\n200 OK\n--------BODY----------\nfine\n\n");
}

} // namespace
