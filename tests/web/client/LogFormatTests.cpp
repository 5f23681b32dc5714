/*
 * Pins the exact text of the request, response and error logs, and above all what they hide. Most
 * tests build a request with a null transport and logger and pass it straight to the static
 * formatters, so nothing is subscribed to and nothing is sent. Masking is tested by planting a
 * marker word as a secret in URLs, headers and bodies, then checking that it is gone while the
 * layout and the harmless neighbours stay. The last test runs a request through a fake transport
 * to see the same texts reach the logger.
 */
#include "FakeTransport.h"
#include "web/client/Errors.h"
#include "web/client/HttpWebRequest.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace Kelvane::Web::Client;
using WebTestSupport::CapturingLogger;
using WebTestSupport::FakeTransport;

namespace {

using PipelineLogs = WebTestSupport::FakeTransportTest;

// Shared by the tests whose subject is not the URL itself; the expected texts are built from it.
const std::string U = "http://127.0.0.1:8080/a";

// Without headers or a body, both of those sections are left out, yet the curl command still
// carries an empty -d ''.
TEST(RequestLog, GetWithoutHeadersOrBody) {
    auto request = HttpWebRequest::Get(U, nullptr, nullptr);
    EXPECT_EQ(HttpWebRequest::FormatRequestLog(*request),
              "[REQ] GET -> " + U + "\n\n--------CURL CMD----------\ncurl -X GET " + U + " -d ''\n");
}

TEST(RequestLog, PostWithAHeaderAndABody) {
    auto request = HttpWebRequest::Post(U, nullptr, nullptr)->PutHeaders("X-A", "1");
    // Send stores the body on the request at once. The stream it returns is dropped without a
    // subscription, so the null transport is not needed.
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

// Only the exact spelling "Content-Type" keeps the default JSON flag out of the curl command. With
// "content-type" the command carries both the caller's header and the default one.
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
        // The caller's own header has to appear in both places, the list and the curl command,
        // whichever way it is spelled.
        EXPECT_NE(log.find("\n" + listed + "\n"), std::string::npos);
        EXPECT_NE(log.find(" -H \"" + listed + "\""), std::string::npos);
        EXPECT_EQ(log.find("-H \"Content-Type: application/json\"") != std::string::npos, c.flag) << log;
    }
}

// The name is matched without regard to case but shown as the caller wrote it. The whole value is
// replaced, scheme word included: "Bearer ..." becomes just the mask.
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
    // The bearer helper must end up under the same masking as a header set by hand.
    auto bearer = HttpWebRequest::Get(U, nullptr, nullptr)->AddBearerAuthentication("tok123");
    EXPECT_EQ(HttpWebRequest::FormatRequestLog(*bearer).find("tok123"), std::string::npos);
}

// Each row builds a request with the marker word in one or more places and gives the URL and
// header lines that should be shown. All four log kinds are checked per row, since each of them
// prints the URL.
TEST(RequestLog, SecretsInUrlsAndHeadersAreMaskedInEveryLogAndTheLayoutStays) {
    const std::string M = HttpWebRequest::kCredentialMask;
    struct Case {
        const char* name;
        std::function<IHttpWebRequestPtr()> make;
        std::string shownUrl;
        std::vector<std::string> shownHeaders; // as listed: "Name : value"
    };
    // The user part shows how fine the masking is: "user:password@" keeps the user name and hides
    // the password, while a lone "name@" is hidden whole. An @ that comes after the first slash of
    // the path belongs to the path and stays.
    const Case cases[] = {
        {"password in the url",
         [] { return HttpWebRequest::Get("http://user:hunter2@h:8/a", nullptr, nullptr); },
         "http://user:" + M + "@h:8/a",
         {}},
        {"a lone user part is a token",
         [] { return HttpWebRequest::Get("https://hunter2@h/a?page=2", nullptr, nullptr); },
         "https://" + M + "@h/a?page=2",
         {}},
        {"an @ after the host is not a user part",
         [] { return HttpWebRequest::Get("http://h/a/@b", nullptr, nullptr); },
         "http://h/a/@b",
         {}},
        {"secret query values",
         [] {
             // Names decide, not values, and they are compared as wholes without regard to case:
             // "API_KEY" is masked, "page=token" is kept, and "tokenizer" is kept although it
             // begins with "token".
             return HttpWebRequest::Get("http://h/a", nullptr, nullptr)
                 ->AddQueryParam("access_token", "hunter2")
                 ->AddQueryParam("page", "token")
                 ->AddQueryParam("API_KEY", "hunter2")
                 ->AddQueryParam("tokenizer", "plain");
         },
         "http://h/a?access_token=" + M + "&page=token&API_KEY=" + M + "&tokenizer=plain",
         {}},
        {"secrets in the template's query and fragment",
         [] {
             // The fragment is read as name and value pairs just like the query. "sig" has no
             // value to hide and stays as it is, and "s=1" is no secret name.
             return HttpWebRequest::Get("http://h/a?client_secret=hunter2&x=1&sig#id_token=hunter2&s=1",
                                        nullptr, nullptr);
         },
         "http://h/a?client_secret=" + M + "&x=1&sig#id_token=" + M + "&s=1",
         {}},
        {"credential headers",
         [] {
             // "Accept" is the counterexample: a header that carries no credential must keep its
             // value, or the log would be of little use.
             return HttpWebRequest::Get(U, nullptr, nullptr)
                 ->PutHeaders("Proxy-Authorization", "Basic hunter2")
                 ->PutHeaders("Cookie", "sid=hunter2")
                 ->PutHeaders("set-cookie", "sid=hunter2")
                 ->PutHeaders("X-Api-Key", "hunter2")
                 ->PutHeaders("x-auth-token", "hunter2")
                 ->PutHeaders("Accept", "text/plain");
         },
         U,
         {"Proxy-Authorization : " + M, "Cookie : " + M, "set-cookie : " + M, "X-Api-Key : " + M,
          "x-auth-token : " + M, "Accept : text/plain"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = c.make();
        const auto requestLog = HttpWebRequest::FormatRequestLog(*request);
        // The log takes the request and the response separately, so the URL must be masked here
        // too and not only in the request log.
        const auto responseLog =
            HttpWebRequest::FormatResponseLog(*request, HttpWebResponse(200, "ok", std::nullopt, nullptr));
        // A status error and a network error take different paths through FormatErrorLog, so both
        // are built.
        const auto statusLog = HttpWebRequest::FormatErrorLog(
            *request, std::make_exception_ptr(Error::HttpWebResponseError(500, "no", std::nullopt, nullptr)));
        const auto networkLog =
            HttpWebRequest::FormatErrorLog(*request, std::make_exception_ptr(Error::NetworkException("x")));
        for (const auto* log : {&requestLog, &responseLog, &statusLog, &networkLog}) {
            EXPECT_EQ(log->find("hunter2"), std::string::npos) << *log;
        }
        // rfind with position 0 can match only at the start, which makes this a prefix check.
        EXPECT_EQ(requestLog.rfind("[REQ] GET -> " + c.shownUrl + "\n", 0), 0u) << requestLog;
        // What follows the URL in the curl command depends on the row: with headers the first -H
        // comes next, without them the empty body does.
        EXPECT_NE(
            requestLog.find("\ncurl -X GET " + c.shownUrl + (c.shownHeaders.empty() ? " -d ''" : " -H")),
            std::string::npos)
            << requestLog;
        for (const auto& header : c.shownHeaders) {
            EXPECT_NE(requestLog.find("\n" + header + "\n"), std::string::npos) << requestLog;
            EXPECT_NE(requestLog.find(" -H \"" + header + "\""), std::string::npos) << requestLog;
        }
        // Compared as a whole, so that masking the URL is shown not to disturb the rest of the
        // layout.
        EXPECT_EQ(responseLog, "[RES] GET -> " + c.shownUrl +
                                   "\n-----STATUS-CODE------\n200 OK\n--------BODY----------\nok\n\n");
        EXPECT_EQ(statusLog.rfind("[RES ERROR] GET -> " + c.shownUrl + "\n", 0), 0u) << statusLog;
        EXPECT_EQ(networkLog, "Could not reach " + c.shownUrl + " .Check connection.");
    }
}

// Bodies are masked by the same name rule as headers and queries, read as their type says.
TEST(RequestLog, SecretFieldsOfFormAndJsonBodiesAreMasked) {
    const std::string M = HttpWebRequest::kCredentialMask;
    struct Case {
        const char* type; // nullptr: no Content-Type, which goes out as JSON
        const char* body;
        std::string shown;
    };
    // The form row keeps "grant_type=password", because the secret word is there the value and not
    // the name. The JSON row has no type set and is still read as JSON. The plain text row is
    // shown untouched, since it has no fields to look for.
    const Case cases[] = {
        {"application/x-www-form-urlencoded", "client_secret=hunter2&password=hunter2&grant_type=password",
         "client_secret=" + M + "&password=" + M + "&grant_type=password"},
        {nullptr, R"({"refresh_token":"hunter2","scope":"all"})",
         R"({"refresh_token":")" + M + R"(","scope":"all"})"},
        {"text/plain", "password=kept", "password=kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto request = HttpWebRequest::Post(U, nullptr, nullptr);
        // Leaving the header out altogether is what the null type stands for; an empty value would
        // be a different case.
        if (c.type != nullptr) {
            request = request->PutHeaders("Content-Type", c.type);
        }
        request->Send(c.body);
        const auto log = HttpWebRequest::FormatRequestLog(*request);
        EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
        // The body is printed twice, as payload and in the curl command, and both must be masked.
        EXPECT_NE(log.find("--------PAYLOAD----------\n" + c.shown + "\n"), std::string::npos) << log;
        EXPECT_NE(log.find(" -d '" + c.shown + "'"), std::string::npos) << log;
    }
    // A token answer: the response and error logs mask it the same way, by the answer's type.
    auto headers = std::make_shared<Dictionary>();
    // The lower-case key must be recognised when the answer's type is looked up.
    headers->Set("content-type", "application/json");
    // "token_type" stays readable next to the masked "access_token", so a name that merely
    // contains "token" is not enough in a body.
    const std::string answer = R"({"access_token":"hunter2","token_type":"bearer"})";
    auto request = HttpWebRequest::Post(U, nullptr, nullptr);
    const auto responseLog =
        HttpWebRequest::FormatResponseLog(*request, HttpWebResponse(200, answer, std::nullopt, headers));
    const auto errorLog = HttpWebRequest::FormatErrorLog(
        *request, std::make_exception_ptr(Error::HttpWebResponseError(401, answer, std::nullopt, headers)));
    // The same answer goes through the success path with 200 and the error path with 401; both
    // print the body.
    for (const auto& log : {responseLog, errorLog}) {
        EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
        EXPECT_NE(log.find(R"({"access_token":")" + M + R"(","token_type":"bearer"})"), std::string::npos)
            << log;
    }
}

// These names are not the usual ones, but each has a part that marks a credential, such as
// "Authorization", "Auth", "Cookie" or "Session". All share one request, so a single leak fails
// the first check and the loop then tells which header is not masked.
TEST(RequestLog, HeadersThatCarryCredentialsUnderOtherNamesAreMasked) {
    const std::string M = HttpWebRequest::kCredentialMask;
    auto request = HttpWebRequest::Get(U, nullptr, nullptr);
    const char* names[] = {"X-Forwarded-Authorization",
                           "X-Amzn-Authorization",
                           "X-Auth",
                           "X-Api-Keys",
                           "Cookie2",
                           "X-JWT",
                           "Session-Id"};
    for (const char* name : names) {
        request = request->PutHeaders(name, "hunter2");
    }
    const auto log = HttpWebRequest::FormatRequestLog(*request);
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
    for (const char* name : names) {
        EXPECT_NE(log.find(std::string("\n") + name + " : " + M + "\n"), std::string::npos) << name;
    }
}

// The path parameter and the query value are percent-encoded in the log: "a b" becomes "a%20b" and
// "x&y" becomes "x%26y". The expected text is 39 characters long, 37 for the first line without
// its end and two line breaks, hence the substr.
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
    // A status without a known name prints its number twice, as in "418 418". A missing body
    // leaves an empty line, so the layout has the same lines in every case.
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

// Failing to reach the server gives one fixed sentence, whichever of the two exception types
// reports it, and the text "x" is not shown. A status error prints like a response under another
// heading. Any other kind, here an unsupported method, gives an empty text.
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
    // A null exception pointer is accepted and also gives an empty text; rethrowing it would be
    // undefined.
    EXPECT_EQ(HttpWebRequest::FormatErrorLog(*request, nullptr), "");
}

// Through the pipeline the logs go to the request's logger with the library's tag.
TEST_F(PipelineLogs, WrittenWithTheTagInOrder) {
    auto logger = std::make_shared<CapturingLogger>();
    auto transport = FakeTransport::Answering(200, "fine");
    HttpWebRequest::Get(U, transport, logger)->Send().Subscribe([](const HttpWebResponsePtr&) {});
    // An ASSERT, because the lines are indexed below: the request log comes first and the response
    // log second.
    ASSERT_EQ(logger->lines.size(), 2u);
    EXPECT_EQ(logger->lines[0].first, "Kelvane.Web.Client");
    EXPECT_EQ(logger->lines[0].second.rfind("[REQ] GET -> " + U, 0), 0u);
    EXPECT_EQ(logger->lines[1].second,
              "[RES] GET -> " + U + "\n-----STATUS-CODE------\n200 OK\n--------BODY----------\nfine\n\n");
}

} // namespace
