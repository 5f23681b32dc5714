/*
 * Pins down how requests are built by chained calls; nothing here is sent. The builder tests make
 * a request from a factory, apply one or more calls and read the outcome back through getters:
 * GetRawUrl for the template, GetUrl with path values filled in, GetAbsUrl with the query
 * appended. Some calls also write into the request they are called on, so the tests check the
 * receiver as well as the returned request. The last two tests cover status code names and the
 * plain error and response types.
 */
#include "web/client/Errors.h"
#include "web/client/HttpWebRequest.h"
#include "web/utilities/EmptyLogger.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Kelvane::Web::Client;
using Kelvane::Web::Client::Methods::HttpMethod;

namespace {

// Null service and logger are enough because these tests build requests and never send them.
IHttpWebRequestPtr Request(const std::string& uri) {
    return HttpWebRequest::Get(uri, nullptr, nullptr);
}

// Copies the pairs out in iteration order, so comparing two results with == checks the order of
// the keys as well as their values.
std::vector<std::pair<std::string, std::string>> Entries(const Dictionary& dictionary) {
    return {dictionary.begin(), dictionary.end()};
}

TEST(RequestBuilder, FactoriesMakeEmptyRequestsWithTheirMethod) {
    const std::pair<IHttpWebRequestPtr (*)(std::string, std::shared_ptr<IRequestService>,
                                           HttpWebRequest::LoggerPtr),
                    HttpMethod>
        factories[] = {{&HttpWebRequest::Get, HttpMethod::Get},
                       {&HttpWebRequest::Put, HttpMethod::Put},
                       {&HttpWebRequest::Delete, HttpMethod::Delete},
                       {&HttpWebRequest::Post, HttpMethod::Post}};
    for (const auto& [factory, method] : factories) {
        auto request = factory("http://h/x", nullptr, nullptr);
        EXPECT_EQ(request->GetMethod(), method);
        // The sharing test below also relies on this default of 10 when it shows that Timeout
        // leaves the receiver alone.
        EXPECT_EQ(request->GetTimeout(), 10);
        EXPECT_TRUE(request->GetHeaders().Empty());
        EXPECT_TRUE(request->GetQueryParams().Empty());
        EXPECT_TRUE(request->GetPathParams().Empty());
        EXPECT_FALSE(request->GetUseHttpContinue());
        EXPECT_FALSE(request->GetBody().has_value());
        EXPECT_FALSE(request->HasCertificateHandler());
        EXPECT_EQ(request->GetAbsUrl(), "http://h/x");
    }
    // Patch is not in the factory table, so it is reached by changing the method of a Get request.
    EXPECT_EQ(Request("u")->Method(HttpMethod::Patch)->GetMethod(), HttpMethod::Patch);
}

TEST(RequestBuilder, PathParametersReplaceWholePlaceholders) {
    struct Case {
        std::string uri, key, value, expected;
    };
    const Case cases[] = {
        {"/users/:id/posts/:id", "id", "42", "/users/42/posts/42"},
        {"/users/:id/posts/:id", ":id", "42", "/users/42/posts/42"},
        {"/items/:identity", "id", "7", "/items/:identity"}, // followed by a word character
        {"/items/:id.json", "id", "7", "/items/7.json"},
        {"/a:id/b", "id", "1", "/a1/b"},       // the colon is consumed wherever it stands
        {"/users/id", "id", "1", "/users/id"}, // no colon, no placeholder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri + " " + c.key);
        // No case may throw, even where nothing is replaced. The key's text occurring in the
        // template is enough for this call, while GetUrl also wants the colon and a boundary after
        // the key.
        auto request = Request(c.uri)->ReplacePathParam(c.key, c.value);
        EXPECT_EQ(request->GetUrl(), c.expected);
        EXPECT_EQ(request->GetRawUrl(), c.uri);
    }
    // The second value can only win because the template still holds ":id". Had the first call
    // written "/u/1" into it, there would be nothing left to replace.
    auto twice = Request("/u/:id")->ReplacePathParam("id", "1")->ReplacePathParam("id", "2");
    EXPECT_EQ(twice->GetUrl(), "/u/2");
}

TEST(RequestBuilder, AMissingPathKeyThrowsAtTheCallAndWritesNothing) {
    auto request = Request("/items");
    try {
        request->ReplacePathParam("page", "1");
        // Reached only when the call above did not throw.
        FAIL() << "no exception";
    } catch (const PathParamInUrlNotFoundException& e) {
        EXPECT_STREQ(e.what(), "Param: page is not present in the url");
    }
    // PutHeaders and AddQueryParam write into their receiver, so a failed call could leave traces
    // there. An empty dictionary shows that the key is checked before anything is stored.
    EXPECT_TRUE(request->GetPathParams().Empty());
    // The key is looked for in the template, exactly as given.
    EXPECT_THROW(Request("/u/:Id")->ReplacePathParam("id", "1"), PathParamInUrlNotFoundException);
}

// Keys are matched as text: characters that mean something in patterns mean nothing here.
TEST(RequestBuilder, PathKeysAreMatchedLiterally) {
    // Read as a pattern, "i.d" would match ":ixd" as well and change the first segment too.
    EXPECT_EQ(Request("/a/:ixd/b/:i.d")->ReplacePathParam("i.d", "v")->GetUrl(), "/a/:ixd/b/v");
    EXPECT_EQ(Request("/a/:x+/b")->ReplacePathParam("x+", "v")->GetUrl(), "/a/:x+/b"); // no boundary at "+/"
    // Read as a pattern, "x+y" means one or more x and then y, which the text ":x+y" does not
    // contain. The key ends in a word character at the end of the URL, so the boundary is there
    // and it is replaced.
    EXPECT_EQ(Request("/a/:x+y")->ReplacePathParam("x+y", "v")->GetUrl(), "/a/v");
    // A lone "(" is a malformed pattern, so an unescaped key would throw here. Only the absence of
    // an exception is checked, not the URL.
    EXPECT_NO_THROW(Request("/a/:(")->ReplacePathParam("(", "v")->GetUrl());
    // The key is accepted but not replaced: "]" at the end of the URL is no word character, so no
    // boundary follows it.
    EXPECT_EQ(Request("/a/:[id]")->ReplacePathParam("[id]", "v")->GetUrl(), "/a/:[id]");
}

// Values are inserted as text (no substitution syntax) and percent-encoded, so they cannot change the
// URL's structure or create placeholders for later keys.
TEST(RequestBuilder, PathValuesAreInsertedLiterallyAndEncoded) {
    struct Case {
        std::string value, expected;
    };
    // "$&" and "$1" are replacement codes in regex formats and must come out as plain text.
    // Encoding works byte by byte, so the two UTF-8 bytes of the accented letter become %C3%A9.
    // Letters, digits and "-", ".", "_", "~" stay as they are, which is why ".." survives while
    // its slash turns into %2F.
    const Case cases[] = {
        {"$&", "/u/%24%26/x"},
        {"$1$$", "/u/%241%24%24/x"},
        {"../admin?x=1#frag", "/u/..%2Fadmin%3Fx%3D1%23frag/x"},
        {"a b", "/u/a%20b/x"},
        {"caf\xC3\xA9", "/u/caf%C3%A9/x"},
        {"A-z_0.9~", "/u/A-z_0.9~/x"},
        {":other", "/u/%3Aother/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Request("/u/:id/x")->ReplacePathParam("id", c.value)->GetUrl(), c.expected);
    }
    // The first value looks like the second placeholder. Encoded as "%3Ab" it is not found again;
    // inserted raw, the result would be "/u/2/2".
    auto chained = Request("/u/:a/:b")->ReplacePathParam("a", ":b")->ReplacePathParam("b", "2");
    EXPECT_EQ(chained->GetUrl(), "/u/%3Ab/2");
}

TEST(RequestBuilder, QueryParametersKeepFirstPositionAndAreEncoded) {
    auto request = Request("http://h/p")->AddQueryParam("a", "1")->AddQueryParam("b", "x y");
    EXPECT_EQ(request->GetAbsUrl(), "http://h/p?a=1&b=x%20y");
    // Setting an existing name overwrites its value in place, so "a" stays ahead of "b".
    request = request->AddQueryParam("a", "3");
    EXPECT_EQ(request->GetAbsUrl(), "http://h/p?a=3&b=x%20y");
    // Names are encoded like values; a raw "&" or "=" in a name would split the pair differently.
    EXPECT_EQ(Request("http://h/p")->AddQueryParam("n&m=", "v&w=1#")->GetAbsUrl(),
              "http://h/p?n%26m%3D=v%26w%3D1%23");
    // The template is used as given; its own "?" is not looked for.
    EXPECT_EQ(Request("http://h/p?z=0")->AddQueryParam("a", "1")->GetAbsUrl(), "http://h/p?z=0?a=1");
    // Without parameters no "?" is appended.
    EXPECT_EQ(Request("http://h/p")->GetAbsUrl(), "http://h/p");
}

TEST(RequestBuilder, BearerAuthenticationSetsTheAuthorizationHeader) {
    auto request = Request("u")->AddBearerAuthentication("tok");
    // Must be an ASSERT, because the next line dereferences what Find returns.
    ASSERT_TRUE(request->GetHeaders().Find("Authorization"));
    EXPECT_EQ(*request->GetHeaders().Find("Authorization"), "Bearer tok");
}

TEST(RequestBuilder, DerivedRequestsShareWhatNoCallCopied) {
    auto base = Request("u");
    // PutHeaders writes into the receiver and gives the new request its own copy of the result.
    // After the first call base and r1 both hold A; the second adds B to base and r2, while r1
    // keeps only A.
    auto r1 = base->PutHeaders("A", "1");
    auto r2 = base->PutHeaders("B", "2");
    using E = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Entries(r1->GetHeaders()), (E{{"A", "1"}}));
    EXPECT_EQ(Entries(base->GetHeaders()), (E{{"A", "1"}, {"B", "2"}}));
    EXPECT_EQ(Entries(r2->GetHeaders()), (E{{"A", "1"}, {"B", "2"}}));

    // r1 shares base's query parameters (PutHeaders copied only the headers).
    r1->AddQueryParam("q", "1");
    EXPECT_EQ(Entries(base->GetQueryParams()), (E{{"q", "1"}}));

    // A dictionary of headers is written in its order into the receiver.
    auto r3 = base->PutHeaders(Dictionary{{"C", "3"}, {"A", "9"}});
    // C is new and goes to the end, while A is overwritten where it stands, giving A, B, C
    // although the argument lists C first.
    EXPECT_EQ(Entries(base->GetHeaders()), (E{{"A", "9"}, {"B", "2"}, {"C", "3"}}));
    EXPECT_EQ(Entries(r3->GetHeaders()), Entries(base->GetHeaders()));
    // Equal contents would also fit one shared dictionary; different addresses prove that there
    // are two.
    EXPECT_NE(&r3->GetHeaders(), &base->GetHeaders());

    // Url changes the receiver too, and no request derived from it before.
    auto moved = base->Url("v");
    EXPECT_EQ(base->GetRawUrl(), "v");
    EXPECT_EQ(moved->GetRawUrl(), "v");
    EXPECT_EQ(r1->GetRawUrl(), "u");

    // Values that the new request differs in stay out of the receiver.
    auto timed = base->Timeout(30)->UseHttpContinue();
    EXPECT_EQ(timed->GetTimeout(), 30);
    EXPECT_TRUE(timed->GetUseHttpContinue());
    EXPECT_EQ(base->GetTimeout(), 10);
    EXPECT_FALSE(base->GetUseHttpContinue());
}

TEST(RequestBuilder, FractionalTimeoutsRoundUpSoThatNoneBecomesNoTimeout) {
    using namespace std::chrono_literals;
    const IHttpWebRequestPtr base = Request("u");
    // Truncating would give 0 here, which the test's name equates with no timeout at all.
    EXPECT_EQ(base->Timeout(0.5)->GetTimeout(), 1);
    EXPECT_EQ(base->Timeout(2.0f)->GetTimeout(), 2);
    EXPECT_EQ(base->Timeout(2.25)->GetTimeout(), 3);
    EXPECT_EQ(base->Timeout(1500ms)->GetTimeout(), 2);
    EXPECT_EQ(base->Timeout(std::chrono::minutes(2))->GetTimeout(), 120);
    // The value does not fit in 32 bits, and converting such a floating-point number directly is
    // undefined behaviour, so it is capped at the largest value instead.
    EXPECT_EQ(base->Timeout(1e12)->GetTimeout(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(base->Timeout(7)->GetTimeout(), 7); // whole seconds pass on unchanged
    // NaN compares false with every bound, so rounding and capping cannot turn it into a usable
    // number.
    EXPECT_THROW(base->Timeout(std::nan("")), std::invalid_argument);
    // A class that declares its own Timeout hides inherited overloads of that name unless it
    // brings them in. Calls through the concrete type could then convert 0.25 to the integer 0
    // instead of rounding it up to 1.
    const auto concrete = std::dynamic_pointer_cast<HttpWebRequest>(Request("u")); // not hidden there
    ASSERT_TRUE(concrete);
    EXPECT_EQ(concrete->Timeout(0.25)->GetTimeout(), 1);
}

TEST(RequestBuilder, CertificateHandlerIsPerRequest) {
    struct Accept : ICertificateHandler {
        // The answer plays no part; the test only asks whether a handler is set.
        bool ValidateCertificate(const std::vector<std::uint8_t>&) override { return true; }
    };
    auto base = Request("u");
    auto secured = base->SetCertificateHandler(std::make_shared<Accept>());
    EXPECT_TRUE(secured->HasCertificateHandler());
    EXPECT_FALSE(base->HasCertificateHandler());
}

TEST(StatusNames, OneNamePerValueAndNumbersOtherwise) {
    EXPECT_EQ(HttpStatusCodeName(200), "OK");
    EXPECT_EQ(HttpStatusCodeName(404), "NotFound");
    // A value without a name comes back as its decimal digits.
    EXPECT_EQ(HttpStatusCodeName(418), "418");
    // Redirect has the same value, 302, so the lookup has to settle on one of the two names.
    EXPECT_EQ(HttpStatusCodeName(302), "Found");
    EXPECT_EQ(HttpStatusCodeName(5000), "Any500");
    EXPECT_EQ(static_cast<int>(HttpStatusCode::Redirect), 302);
    EXPECT_EQ(HttpStatusCode::Ambiguous, HttpStatusCode::MultipleChoices);
}

TEST(Errors, FixedTexts) {
    EXPECT_STREQ(NetworkNotReachable().what(), "Network unreachable, check the internet connection.");
    EXPECT_STREQ(Error::HttpMethodNotSupportedException(HttpMethod::Patch).what(),
                 "HttpMethod: Patch is not supported by the client.");
    Error::HttpWebResponseError error(500, std::string("e"), std::vector<std::uint8_t>{1}, nullptr);
    // Null was passed for the headers, yet the error holds an empty dictionary, so whoever catches
    // it can read the headers without a null check.
    ASSERT_TRUE(error.ResponseHeaders);
    EXPECT_TRUE(error.ResponseHeaders->Empty());
    auto headers = std::make_shared<Dictionary>();
    HttpWebResponse response(HttpStatusCode::Created, std::string("b"), std::nullopt, headers);
    EXPECT_EQ(response.StatusCode, 201);
    // Compares the pointers, not the entries: both must refer to the same dictionary.
    EXPECT_EQ(response.Headers, headers); // stored, not copied
}

} // namespace
