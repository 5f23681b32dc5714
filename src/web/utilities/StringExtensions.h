#pragma once

#include <string>
#include <string_view>

namespace Kelvane::Web::Utilities {

class StringExtensions {
public:
    StringExtensions() = delete;

    // Replaces every occurrence of find in input by replace, both taken literally (no pattern or
    // substitution syntax). With matchWholeWord an occurrence must be a colon followed by find,
    // with a word boundary before and after find (word characters: ASCII letters, digits and
    // underscore), and the colon is replaced too: the ":name" placeholder of a URL template.
    // Matches are found left to right and do not overlap. An empty find without matchWholeWord
    // changes nothing.
    static std::string SafeReplace(std::string_view input, std::string_view find, std::string_view replace,
                                   bool matchWholeWord);
    // SafeReplace, appending to out (which must not overlap input or replace).
    static void AppendSafeReplace(std::string& out, std::string_view input, std::string_view find,
                                  std::string_view replace, bool matchWholeWord);

    // Percent-encodes UTF-8 text for use inside a URL component: the unreserved characters
    // (A-Z a-z 0-9 - . _ ~) stay, every other byte becomes %XX (upper-case hex); a space is %20.
    static std::string EscapeUriComponent(std::string_view text);
    static void AppendEscapedUriComponent(std::string& out, std::string_view text);
};

} // namespace Kelvane::Web::Utilities
