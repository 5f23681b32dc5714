/*
 * Decides which parameter names stand for secrets and replaces their values in URLs with a mask,
 * for use in log and error text. MaskUrl builds its result left to right in one output string:
 * first the userinfo before '@', then the query and the fragment, which AppendMaskedPairs handles
 * pair by pair, asking IsSecretName about each candidate. Names are folded to one spelling before
 * they are compared, while text that is not masked is copied as it was written.
 */
#include "web/utilities/SecretMask.h"

#include "platform/ascii/AsciiText.h"

#include <algorithm>
#include <array>

namespace Kelvane::Web::Utilities {

namespace {

// Lower case, '-' as '_', percent-escapes decoded.
std::string Folded(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // A '%' without two hex digits after it stays literal. Decoding comes before the case and
        // dash steps so that they see the decoded character: "api%2DKey" folds to "api_key".
        if (c == '%' && i + 2 < name.size() && Platform::Ascii::HexDigitValue(name[i + 1]) >= 0 &&
            Platform::Ascii::HexDigitValue(name[i + 2]) >= 0) {
            c = static_cast<char>(Platform::Ascii::HexDigitValue(name[i + 1]) * 16 +
                                  Platform::Ascii::HexDigitValue(name[i + 2]));
            i += 2;
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c == '-') {
            c = '_';
        }
        folded.push_back(c);
    }
    return folded;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Masks the values of secret name=value pairs of a query or fragment, appending to out.
void AppendMaskedPairs(std::string& out, std::string_view pairs) {
    while (true) {
        const auto end = pairs.find('&');
        const auto pair = pairs.substr(0, end);
        const auto equals = pair.find('=');
        // A pair without '=' or with nothing after it has no value to hide and is copied whole.
        // The first '=' splits the pair, so all of "ab==" is masked in "sig=ab==".
        if (equals != std::string_view::npos && equals + 1 < pair.size() &&
            SecretMask::IsSecretName(pair.substr(0, equals))) {
            out.append(pair.substr(0, equals + 1));
            out.append(SecretMask::kMask);
        } else {
            out.append(pair);
        }
        if (end == std::string_view::npos) {
            return;
        }
        out.push_back('&');
        pairs.remove_prefix(end + 1);
    }
}

} // namespace

bool SecretMask::IsSecretName(std::string_view name) {
    // These must match the whole folded name, so "auth" matches but "author" does not. Entries in
    // both lists have to be written in folded form, lower case with '_', or they could not match.
    static constexpr std::array<std::string_view, 8> names = {
        "authorization", "proxy_authorization", "cookie", "set_cookie", "auth", "pwd", "passwd", "sig"};
    static constexpr std::array<std::string_view, 7> endings = {
        "token", "secret", "password", "key", "signature", "credential", "credentials"};
    const std::string folded = Folded(name);
    for (const auto candidate : names) {
        if (folded == candidate) {
            return true;
        }
    }
    for (const auto ending : endings) {
        if (EndsWith(folded, ending)) {
            return true;
        }
    }
    return false;
}

std::string SecretMask::MaskUrl(std::string_view url) {
    if (url.find_first_of("@?#") == std::string_view::npos) {
        return std::string(url);
    }
    std::string out;
    out.reserve(url.size() + 16);
    std::size_t copied = 0; // url[0, copied) is in out

    const auto scheme = url.find("://");
    // A "://" that follows a '/', '?' or '#' belongs to a path or a parameter value and does not
    // start an authority.
    if (scheme != std::string_view::npos && scheme < url.find_first_of("/?#")) {
        const auto start = scheme + 3;
        const auto end = std::min(url.find_first_of("/?#", start), url.size());
        if (const auto at = url.substr(start, end - start).rfind('@'); at != std::string_view::npos) {
            const auto colon = url.substr(start, at).find(':');
            out.append(url.substr(0, colon == std::string_view::npos ? start : start + colon + 1));
            out.append(kMask);
            copied = start + at;
        }
    }

    auto at = url.find_first_of("?#", copied);
    out.append(url.substr(copied, at == std::string_view::npos ? std::string_view::npos : at - copied));
    // A query, then a fragment (which carries tokens in some sign-in flows).
    while (at != std::string_view::npos) {
        const char mark = url[at];
        // A query stops at the next '#', but a fragment runs to the end even if it contains '?',
        // so the loop runs at most twice.
        const auto next = mark == '?' ? url.find('#', at + 1) : std::string_view::npos;
        out.push_back(mark);
        AppendMaskedPairs(
            out, url.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
        at = next;
    }
    return out;
}

} // namespace Kelvane::Web::Utilities
