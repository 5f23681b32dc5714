/*
 * Replaces secret values in URLs, free text, form bodies and JSON with a fixed mask, copying the
 * rest. Apart from a URL's user part and a token's tail, names decide what is masked: a name is
 * folded to one spelling, split at brackets and checked against two lists. MaskText cuts text into
 * words for MaskUrl, which handles user part, path, query and fragment in that order. MaskBody
 * picks the JSON scanner or the pair splitter by content type. No state is kept between calls.
 */
#include "platform/engine/SecretText.h"

#include "platform/ascii/AsciiText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Platform::Runtime {

namespace {

// Lower case, '-' as '_', percent-escapes decoded.
std::string Folded(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // Both digits must be there and be hex, else the '%' stays an ordinary character. Decoding
        // comes before the case step so an escaped capital is lowered too: "%41" gives 4 * 16 + 1
        // = 65, 'A', then 'a'.
        if (c == '%' && i + 2 < name.size() && Ascii::HexDigitValue(name[i + 1]) >= 0 &&
            Ascii::HexDigitValue(name[i + 2]) >= 0) {
            c = static_cast<char>(Ascii::HexDigitValue(name[i + 1]) * 16 + Ascii::HexDigitValue(name[i + 2]));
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

// Expects a folded name, so both lists must hold folded spellings. The first list matches whole
// names, the second endings: "sig" counts only by itself, "x_api_key" counts through "key".
bool IsSecretPart(std::string_view folded) {
    static constexpr std::array<std::string_view, 9> names = {
        "authorization", "cookie2", "set_cookie2", "auth", "pwd", "passwd", "sig", "session_id", "sessionid"};
    static constexpr std::array<std::string_view, 16> endings = {
        "token", "tokens", "secret",    "secrets",    "password",    "passwords",
        "key",   "keys",   "signature", "credential", "credentials", "authorization",
        "_auth", "jwt",    "cookie",    "session_id"};
    return std::find(names.begin(), names.end(), folded) != names.end() ||
           std::any_of(endings.begin(), endings.end(),
                       [&](std::string_view end) { return EndsWith(folded, end); });
}

bool IsSchemeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// Masks the value of one name=value pair, appending to out.
void AppendMaskedPair(std::string& out, std::string_view pair) {
    // The first '=' splits the pair, so a value holding more of them is masked whole: "token=a=b"
    // becomes "token=********". A pair without '=' or with nothing after it is copied unchanged.
    const auto equals = pair.find('=');
    if (equals != std::string_view::npos && equals + 1 < pair.size() &&
        SecretText::IsSecretName(pair.substr(0, equals))) {
        out.append(pair.substr(0, equals + 1));
        out.append(SecretText::kMask);
    } else {
        out.append(pair);
    }
}

// Masks the values of secret pairs separated by any of `separators`, appending to out.
void AppendMaskedPairs(std::string& out, std::string_view pairs, std::string_view separators) {
    while (true) {
        // With no separator left, end is npos and substr takes the rest as the last pair. Empty
        // pairs, as in "a=1&&b=2", keep their place.
        const auto end = pairs.find_first_of(separators);
        AppendMaskedPair(out, pairs.substr(0, end));
        if (end == std::string_view::npos) {
            return;
        }
        out.push_back(pairs[end]);
        pairs.remove_prefix(end + 1);
    }
}

// Path segments keep their own parameters after a ';' (/a;access_token=x/b).
void AppendMaskedPath(std::string& out, std::string_view path) {
    auto semicolon = path.find(';');
    out.append(path.substr(0, semicolon));
    while (semicolon != std::string_view::npos) {
        path.remove_prefix(semicolon);
        out.push_back(';');
        path.remove_prefix(1);
        const auto end = path.find_first_of(";/\\");
        AppendMaskedPair(out, path.substr(0, end));
        if (end == std::string_view::npos) {
            return;
        }
        // Searching from end, not past it, finds a ';' that directly follows the pair; the copy
        // below is then empty and the loop takes the next parameter.
        semicolon = path.find(';', end);
        out.append(
            path.substr(end, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - end));
    }
}

// Where the authority of a URL starts: after the scheme's ':' and any slashes or backslashes
// (curl takes "http:/h", "http:\\h" and a bare "h" as well as "http://h").
std::size_t AuthorityStart(std::string_view url) {
    std::size_t start = 0;
    if (!url.empty() && ((url[0] >= 'a' && url[0] <= 'z') || (url[0] >= 'A' && url[0] <= 'Z'))) {
        std::size_t i = 1;
        while (i < url.size() && IsSchemeCharacter(url[i])) {
            ++i;
        }
        // Without a ':' after the scheme-like run, start stays 0. A bare "user:pw@h" also passes
        // here with start 5, so "pw" is what stands before the '@' and gets masked.
        if (i < url.size() && url[i] == ':') {
            start = i + 1;
        }
    }
    while (start < url.size() && (url[start] == '/' || url[start] == '\\')) {
        ++start;
    }
    return start;
}

// The mask is a quoted string even in place of a number or null, so valid JSON stays valid.
void AppendJsonMask(std::string& out) {
    out.push_back('"');
    out.append(SecretText::kMask);
    out.push_back('"');
}

// A lenient scan (any text comes out whole, well-formed or not): each value of a member with a
// secret name, and everything inside one, is masked.
std::string MaskJson(std::string_view body) {
    struct Container {
        bool object;
        bool masked;
    };
    std::vector<Container> open;
    std::string out;
    out.reserve(body.size());
    bool expectingKey = false;
    bool keyIsSecret = false;
    bool valueIsSecret = false;
    // A value is masked when its own key is secret or its container is masked. In
    // {"token":{"a":[1,2]}} the inner object is masked and its array inherits that, so 1 and 2
    // each become the mask while the key "a" stays.
    const auto masking = [&] { return valueIsSecret || (!open.empty() && open.back().masked); };
    std::size_t i = 0;
    while (i < body.size()) {
        const char c = body[i];
        if (c == '"') {
            std::size_t end = i + 1;
            while (end < body.size() && body[end] != '"') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string. That step, like an unclosed string, can run past the body, hence the
                // clamp below.
                end += body[end] == '\\' ? 2 : 1;
            }
            end = std::min(end + 1, body.size());
            const auto text = body.substr(i, end - i);
            if (expectingKey) {
                keyIsSecret =
                    SecretText::IsSecretName(text.substr(1, text.size() >= 2 ? text.size() - 2 : 0));
                out.append(text);
            } else if (masking()) {
                AppendJsonMask(out);
                valueIsSecret = false;
            } else {
                out.append(text);
            }
            i = end;
            continue;
        }
        if (c == '{' || c == '[') {
            // masking() must be read before valueIsSecret is cleared, since the container takes
            // over the mark for everything inside it.
            open.push_back({c == '{', masking()});
            expectingKey = c == '{';
            valueIsSecret = false;
        } else if (c == '}' || c == ']') {
            if (!open.empty()) {
                open.pop_back();
            }
            expectingKey = false;
        } else if (c == ':') {
            expectingKey = false;
            valueIsSecret = !open.empty() && open.back().object && keyIsSecret;
        } else if (c == ',') {
            expectingKey = !open.empty() && open.back().object;
            valueIsSecret = false;
        } else if (IsSchemeCharacter(c)) {
            // A number, true, false or null.
            std::size_t end = i + 1;
            while (end < body.size() && IsSchemeCharacter(body[end])) {
                ++end;
            }
            if (masking()) {
                AppendJsonMask(out);
                valueIsSecret = false;
            } else {
                out.append(body.substr(i, end - i));
            }
            i = end;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

// kind must be spelled as Folded leaves it, in lower case with '_' for '-'. A substring is enough,
// so a charset after the type does not matter.
bool Mentions(std::string_view contentType, std::string_view kind) {
    const std::string folded = Folded(contentType);
    return folded.find(kind) != std::string::npos;
}

} // namespace

bool SecretText::IsSecretName(std::string_view name) {
    const std::string folded = Folded(name);
    // "token[]", "user[password]": each part is a name.
    std::size_t from = 0;
    // Empty parts, as after the '[' in "token[]", are skipped. Because folding came first,
    // brackets written as %5B and %5D split the name as well.
    while (from <= folded.size()) {
        const auto end = std::min(folded.find_first_of("[]", from), folded.size());
        if (end > from && IsSecretPart(std::string_view(folded).substr(from, end - from))) {
            return true;
        }
        from = end + 1;
    }
    return false;
}

std::string SecretText::MaskUrl(std::string_view url) {
    if (url.find_first_of("@?#;") == std::string_view::npos) {
        return std::string(url);
    }
    std::string out;
    out.reserve(url.size() + 16);
    std::size_t copied = 0; // url[0, copied) is in out

    const auto start = AuthorityStart(url);
    const auto end = std::min(url.find_first_of("/\\?#", start), url.size());
    if (const auto at = url.substr(start, end - start).rfind('@'); at != std::string_view::npos) {
        const auto colon = url.substr(start, at).find(':');
        out.append(url.substr(0, colon == std::string_view::npos ? start : start + colon + 1));
        out.append(kMask);
        copied = start + at;
    }

    const auto query = url.find_first_of("?#", copied);
    AppendMaskedPath(
        out, url.substr(copied, query == std::string_view::npos ? std::string_view::npos : query - copied));
    // A query, then a fragment (which carries tokens in some sign-in flows).
    for (auto at = query; at != std::string_view::npos;) {
        const char mark = url[at];
        const auto next = mark == '?' ? url.find('#', at + 1) : std::string_view::npos;
        out.push_back(mark);
        AppendMaskedPairs(
            out, url.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1),
            "&;");
        at = next;
    }
    return out;
}

std::string SecretText::MaskText(std::string_view text) {
    // Words end at blanks, quotes and angle brackets, which no URL holds as they are.
    static constexpr std::string_view breaks = " \t\r\n\"'`<>()";
    if (text.find_first_of("@?#;") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + 16);
    while (!text.empty()) {
        const auto word = text.find_first_not_of(breaks);
        out.append(text.substr(0, word));
        if (word == std::string_view::npos) {
            break;
        }
        // A quoted address is one word, blanks and all (curl quotes the proxy it cannot use).
        const char before = word > 0 ? text[word - 1] : '\0';
        text.remove_prefix(word);
        auto end = text.find_first_of(breaks);
        if (before == '\'' || before == '"') {
            end = text.find(before);
        }
        out.append(MaskUrl(text.substr(0, end)));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end);
    }
    return out;
}

std::string SecretText::MaskBody(std::string_view body, std::string_view contentType) {
    if (Mentions(contentType, "json")) {
        return MaskJson(body);
    }
    if (Mentions(contentType, "x_www_form_urlencoded")) {
        std::string out;
        out.reserve(body.size() + 16);
        // Only '&' separates fields here, so a ';' belongs to the value and is masked with it.
        AppendMaskedPairs(out, body, "&");
        return out;
    }
    return std::string(body);
}

std::string SecretText::TokenTail(std::string_view token) {
    std::string shown = kMask;
    // Up to 15 characters show the mask alone; from 16 on, the last four follow it.
    if (token.size() >= 16) {
        shown.append(token.substr(token.size() - 4));
    }
    return shown;
}

} // namespace Platform::Runtime
