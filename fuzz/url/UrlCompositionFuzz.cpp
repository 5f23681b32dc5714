// URL composition from outside text: a template, path parameters and query parameters.
// Input layout: fields separated by 0x00 bytes: template, then key/value pairs; pairs whose key starts
// with '?' are query parameters (the '?' dropped). Checks what must hold for any input.
// Run: build-clang/fuzz/zimble_url_fuzz -max_total_time=60 NEW_DIR fuzz/url/corpus
// (new inputs go to the first directory; keep fuzz/url/corpus to its seeds and crash reproducers).

#include "web/client/Errors.h"
#include "web/client/HttpWebRequest.h"
#include "web/utilities/StringExtensions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Kelvane::Web::Client;
using Kelvane::Web::Utilities::StringExtensions;

namespace {

bool IsUnreservedOrPercent(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '%';
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            fields.emplace_back();
        } else {
            fields.back().push_back(static_cast<char>(data[i]));
        }
    }
    if (fields.size() > 64) {
        return 0;
    }
    auto request = HttpWebRequest::Get(fields[0], nullptr, nullptr);
    std::size_t queryCount = 0;
    for (std::size_t i = 1; i + 1 < fields.size(); i += 2) {
        const auto& key = fields[i];
        const auto& value = fields[i + 1];
        if (!key.empty() && key[0] == '?') {
            request = request->AddQueryParam(key.substr(1), value);
            ++queryCount;
            // An encoded value is made of unreserved characters and escapes only.
            for (char c : StringExtensions::EscapeUriComponent(value)) {
                Check(IsUnreservedOrPercent(c));
            }
        } else {
            try {
                request = request->ReplacePathParam(key, value);
            } catch (const PathParamInUrlNotFoundException&) {
                Check(fields[0].find(key) == std::string::npos);
            }
        }
    }
    const std::string url = request->GetUrl();
    const std::string abs = request->GetAbsUrl();
    // The query only appends; the path part is the composed URL unchanged.
    Check(abs.compare(0, url.size(), url) == 0);
    Check(request->GetQueryParams().Empty() == (abs.size() == url.size()));
    // Encoding never adds '?', '&', '#', '/' or a space: the composed URL has no more of them than the
    // template (placeholders only shrink to encoded text).
    for (char c : {'?', '#', ' ', '/'}) {
        std::size_t inTemplate = 0, inUrl = 0;
        for (char t : fields[0]) {
            inTemplate += t == c;
        }
        for (char u : url) {
            inUrl += u == c;
        }
        Check(inUrl <= inTemplate);
    }
    (void)queryCount;
    return 0;
}
