#pragma once

#include <string>
#include <string_view>

namespace Kelvane::Web::Utilities {

// Keeps credentials out of the web client's logs: the same mask stands in for every secret value,
// and everything around it stays as it was so the log keeps its layout.
class SecretMask {
public:
    SecretMask() = delete;

    static constexpr const char* kMask = "********";

    // Header and query names whose values are credentials, in any letter case, '-' and '_' alike:
    // Authorization, Proxy-Authorization, Cookie, Set-Cookie, auth, pwd, passwd, sig, and every name
    // ending in token, secret, password, key, signature or credential(s) (X-Api-Key, access_token).
    // Percent-escapes in the name are read as the server would read them.
    static bool IsSecretName(std::string_view name);

    // The URL with the password of its user part masked (a user part without a password is often a
    // token, so it is masked whole), and the values of secret parameters in its query and fragment.
    static std::string MaskUrl(std::string_view url);
};

} // namespace Kelvane::Web::Utilities
