#pragma once

#include <string>
#include <string_view>

namespace Platform::Runtime {

// Keeps credentials out of logs and messages: the same mask stands in for every secret value, and
// everything around it stays as it was so a log keeps its layout. Every input may be outside text;
// none is refused.
class SecretText {
public:
    SecretText() = delete;

    static constexpr const char* kMask = "********";

    // Header, parameter and field names whose values are credentials, in any letter case, '-' and
    // '_' alike: Authorization, Cookie, Cookie2, Set-Cookie, auth, pwd, passwd, sig, Session-Id, and
    // every name ending in token(s), secret(s), password(s), key(s), signature, credential(s),
    // authorization, _auth, jwt or cookie (X-Api-Keys, X-Forwarded-Authorization, X-Auth, X-JWT).
    // Percent-escapes are read as the server would read them, and a bracketed part counts as a
    // name of its own (token[], user[password]).
    static bool IsSecretName(std::string_view name);

    // The URL with the password of its user part masked (a user part without a password is often a
    // token, so it is masked whole), and the values of secret parameters in its path (;name=value),
    // query and fragment, '&' or ';' between them. The forms curl accepts are read alike: with or
    // without "//", with backslashes, without a scheme.
    static std::string MaskUrl(std::string_view url);

    // Free text (an error message, curl's own among them): every word that holds a URL is masked as
    // MaskUrl does.
    static std::string MaskText(std::string_view text);

    // A request or response body: form fields (application/x-www-form-urlencoded) and JSON members
    // (any JSON type) of secret names get the mask as their value; any other type is left as it is.
    static std::string MaskBody(std::string_view body, std::string_view contentType);

    // A token as a log may show it: the mask, then its last four characters when it is long enough
    // that they give nothing away.
    static std::string TokenTail(std::string_view token);
};

} // namespace Platform::Runtime
