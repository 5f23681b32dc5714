/*
 * Checks that SecretText hides secret values in names, URLs, free text and request bodies, and
 * shortens tokens, while ordinary text comes back unchanged. The tables pair an input with its
 * expected output: PW stands where a secret sits, and the expected string has the mask M there
 * instead. Expectations are non-fatal and print their input, so one run reports all failing rows.
 */
#include "platform/engine/SecretText.h"

#include <gtest/gtest.h>

using Platform::Runtime::SecretText;

namespace {

// A std::string, so that the rows can join it to literals with +.
const std::string M = SecretText::kMask;

TEST(SecretText, SecretNames) {
    struct Case {
        const char* name;
        bool secret;
    };
    // Whole words count, not prefixes: "tokenizer" and "author" stay ordinary. Brackets and
    // percent escapes do not hide a name: %74 is "t", so "%74oken" reads as "token".
    const Case cases[] = {
        {"Authorization", true},
        {"X-Forwarded-Authorization", true},
        {"X-Amzn-Authorization", true},
        {"X-Auth", true},
        {"X-Api-Keys", true},
        {"Cookie2", true},
        {"X-JWT", true},
        {"Session-Id", true},
        {"sessionid", true},
        {"token[]", true},
        {"user[password]", true},
        {"%74oken", true},
        {"refresh_token", true},
        {"client_secret", true},
        {"Accept", false},
        {"tokenizer", false},
        {"page", false},
        {"author", false},
        {"[]", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecretText::IsSecretName(c.name), c.secret) << c.name;
    }
}

TEST(SecretText, UrlsInEveryFormCurlTakes) {
    struct Case {
        const char* url;
        std::string shown;
    };
    // Before the host's "@", only the part after the colon is masked, or all of it when there is
    // no colon. An "@" in the path or query is no login. A parameter's value ends at "&", and at
    // "/" within the path; an escaped name is recognised but printed as it came.
    const Case cases[] = {
        {"http://user:PW@h/a", "http://user:" + M + "@h/a"},
        {"https://PW@h/a?page=2", "https://" + M + "@h/a?page=2"},
        {"user:PW@host/", "user:" + M + "@host/"},
        {"PW@host", M + "@host"},
        {"http:/user:PW@h/a", "http:/user:" + M + "@h/a"},
        {"http:\\\\user:PW@h\\a", "http:\\\\user:" + M + "@h\\a"},
        {"http://user:PW@[::1]:8080/", "http://user:" + M + "@[::1]:8080/"},
        {"http://h/a?a=1;token=PW&b=2", "http://h/a?a=1;token=" + M + "&b=2"},
        {"http://h/a;access_token=PW/b;x=1?q=1", "http://h/a;access_token=" + M + "/b;x=1?q=1"},
        {"http://h/a?token[]=PW&token%5B%5D=PW", "http://h/a?token[]=" + M + "&token%5B%5D=" + M},
        {"http://h/a#id_token=PW", "http://h/a#id_token=" + M},
        {"http://h/a/@b?x=@", "http://h/a/@b?x=@"},
        {"http://h/plain", "http://h/plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecretText::MaskUrl(c.url), c.shown) << c.url;
    }
}

// The transport's own messages quote addresses: curl's among them.
TEST(SecretText, UrlsInsideFreeText) {
    struct Case {
        const char* text;
        std::string shown;
    };
    // Quotes and angle brackets end an address and are kept, as are runs of spaces and tabs.
    const Case cases[] = {
        {"Unsupported proxy syntax in 'http://user:PW@proxy:8080'",
         "Unsupported proxy syntax in 'http://user:" + M + "@proxy:8080'"},
        {"Could not resolve proxy: PW@proxy", "Could not resolve proxy: " + M + "@proxy"},
        {"see <https://h/cb?code=1&client_secret=PW> and \"x:PW@y\"",
         "see <https://h/cb?code=1&client_secret=" + M + "> and \"x:" + M + "@y\""},
        {"Connection refused", "Connection refused"},
        {"  two  spaces\tand a tab  ", "  two  spaces\tand a tab  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecretText::MaskText(c.text), c.shown) << c.text;
    }
}

TEST(SecretText, FormAndJsonBodiesByTheirType) {
    struct Case {
        const char* type;
        const char* body;
        std::string shown;
    };
    // The type decides how a body is read, so text/plain or no type leaves it alone. A secret JSON
    // key masks each value nested below it, and numbers and null become quoted masks: "n":[1,2]
    // turns into two masked strings. An array element "token" is a value, not a key. A string cut
    // off before its closing quote is still masked, and broken nesting passes through.
    const Case cases[] = {
        {"application/x-www-form-urlencoded", "grant_type=password&client_secret=PW&password=PW&user=u",
         "grant_type=password&client_secret=" + M + "&password=" + M + "&user=u"},
        {"application/json",
         R"({"access_token": "PW", "refresh_token":"PW\"x", "expires_in": 3600, "user": "u"})",
         R"({"access_token": ")" + M + R"(", "refresh_token":")" + M +
             R"(", "expires_in": 3600, "user": "u"})"},
        {"application/json; charset=utf-8",
         R"({"a":[{"api_key":12345}],"credentials":{"user":"PW","n":[1,2]}})",
         R"({"a":[{"api_key":")" + M + R"("}],"credentials":{"user":")" + M + R"(","n":[")" + M + R"(",")" +
             M + R"("]}})"},
        {"application/json", R"(["token", "PW"])", R"(["token", "PW"])"},
        {"application/problem+json", R"({"token":null})", R"({"token":")" + M + R"("})"},
        {"text/plain", "password=PW", "password=PW"},
        {"", R"({"token":"PW"})", R"({"token":"PW"})"},
        {"application/json", R"({"token":"PW)", R"({"token":")" + M + R"(")"},
        {"application/json", "{{{{[[[", "{{{{[[["},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecretText::MaskBody(c.body, c.type), c.shown) << c.type << " " << c.body;
    }
}

TEST(SecretText, ATokenShowsOnlyItsLastFourCharacters) {
    EXPECT_EQ(SecretText::TokenTail("fcm-0123456789abcdef-wxyz"), M + "wxyz");
    // Eleven characters are too few to show four of them, so only the mask is left, as for an
    // empty token.
    EXPECT_EQ(SecretText::TokenTail("short-token"), M);
    EXPECT_EQ(SecretText::TokenTail(""), M);
}

} // namespace
