// webclient-demo: sends one request through a ReactiveWebClient with the WebClientLogger and prints
// the request and response logs and the body. Before sending it prints the same request as a curl
// command that a shell takes as it is (the log's own curl line keeps the library's fixed layout).
// Exit status: 0 for a response below 400, 1 for any failure (its text on stderr), 2 for bad usage.

#include "platform/ascii/AsciiText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "web/client/Errors.h"
#include "web/client/ReactiveWebClient.h"
#include "web/loggers/WebClientLogger.h"
#include "web/utilities/SecretMask.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Kelvane::Web::Client;
namespace Runtime = Platform::Runtime;

// Printed on stdout for the help options and on stderr after each usage error, so an option added
// to Parse needs its line here too.
constexpr const char* kUsage =
    "usage: webclient-demo [-X METHOD] [-H \"Name: value\"]... [-p key=value]... [-q name=value]...\n"
    "                      [-d BODY] [-bearer TOKEN] URL_TEMPLATE\n"
    "       webclient-demo -help\n"
    "  METHOD: GET (default), POST, PUT, DELETE or PATCH\n";

// Holds what Parse gathered, for main to apply. The lists keep command-line order and repeats,
// while a repeated -X, -d or -bearer overwrites the earlier value. An empty url means that no URL
// has been given yet.
struct Options {
    Methods::HttpMethod method = Methods::HttpMethod::Get;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::pair<std::string, std::string>> pathParams;
    std::vector<std::pair<std::string, std::string>> queryParams;
    std::optional<std::string> body;
    std::optional<std::string> bearer;
    std::string url;
};

// Strips spaces and tabs only, at both ends. For " \tab " first is 2 and last is 3, so two
// characters are kept; blank or empty text gives an empty string.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Cuts at the first separator only, so the value may contain more of them: "q=a=b" gives "q" and
// "a=b", and "q=" gives an empty value. A missing separator or an empty name returns false and
// leaves out unchanged.
bool Split(const std::string& text, char separator, std::pair<std::string, std::string>& out) {
    const auto at = text.find(separator);
    if (at == std::string::npos || at == 0) {
        return false;
    }
    out = {text.substr(0, at), text.substr(at + 1)};
    return true;
}

// Takes its argument by value because it uppercases the text in place, so "post" matches as POST.
// A method is accepted only if it is in the list below.
std::optional<Methods::HttpMethod> ParseMethod(std::string text) {
    for (auto& c : text) {
        // The cast to unsigned char matters: toupper is undefined for negative values other than
        // EOF, which a plain char can hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (auto method : {Methods::HttpMethod::Get, Methods::HttpMethod::Delete, Methods::HttpMethod::Post,
                        Methods::HttpMethod::Put, Methods::HttpMethod::Patch}) {
        if (Methods::UpperName(method) == text) {
            return method;
        }
    }
    return std::nullopt;
}

// Empty optional on bad usage (after printing why).
std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    auto fail = [](const std::string& why) -> std::optional<Options> {
        std::cerr << "webclient-demo: " << why << "\n" << kUsage;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the value, so the loop's own ++i then steps past it. The value is taken
        // even when it starts with a dash: "-d -5" sets the body to "-5".
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "-help" || arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            // Leaves at once with status 0, whatever follows on the command line; a usage error in
            // an earlier argument is still reported first.
            std::exit(0);
        }
        // Each option listed here needs its own branch below, because the final else stores the
        // value as the bearer token.
        if (arg == "-X" || arg == "-H" || arg == "-p" || arg == "-q" || arg == "-d" || arg == "-bearer") {
            const char* v = value();
            if (v == nullptr) {
                return fail(arg + " needs a value");
            }
            std::pair<std::string, std::string> pair;
            if (arg == "-X") {
                auto method = ParseMethod(v);
                if (!method) {
                    return fail(std::string("unknown method ") + v);
                }
                options.method = *method;
            } else if (arg == "-H") {
                if (!Split(v, ':', pair)) {
                    return fail(std::string("header must be \"Name: value\": ") + v);
                }
                options.headers.emplace_back(Trim(pair.first), Trim(pair.second));
            } else if (arg == "-p" || arg == "-q") {
                if (!Split(v, '=', pair)) {
                    return fail(arg + " must be name=value: " + v);
                }
                (arg == "-p" ? options.pathParams : options.queryParams).push_back(pair);
            } else if (arg == "-d") {
                options.body = v;
            } else {
                options.bearer = v;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else if (options.url.empty()) {
            // The first argument that is neither an option nor an option's value becomes the URL,
            // so options may stand before or after it.
            options.url = arg;
        } else {
            return fail("only one URL_TEMPLATE");
        }
    }
    if (options.url.empty()) {
        return fail("missing URL_TEMPLATE");
    }
    return options;
}

// Single-quoted for a POSIX shell: nothing inside is expanded, a quote is closed, escaped, reopened.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // Turns it's into 'it'\''s', which the shell joins back into one word. Empty text becomes
        // '', still a separate argument.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The request as a curl command, credentials masked as in the log (fill them in by hand). Data
// only when there is a body, with the JSON type the transport gives it unless a header says another.
std::string ShellCurlCommand(const IHttpWebRequest& request, const std::string& body) {
    using Kelvane::Web::Utilities::SecretMask;
    std::string command = "curl -X " + std::string(Methods::UpperName(request.GetMethod())) + " " +
                          ShellQuoted(SecretMask::MaskUrl(request.GetAbsUrl()));
    // Stays true once any Content-Type header is seen, in any letter case, so the default type
    // below is not added beside it.
    bool typed = false;
    for (const auto& [name, value] : request.GetHeaders()) {
        typed = typed || Platform::Ascii::EqualsIgnoreCase(name, "Content-Type");
        command +=
            " -H " + ShellQuoted(name + ": " + (SecretMask::IsSecretName(name) ? SecretMask::kMask : value));
    }
    if (!body.empty()) {
        if (!typed) {
            command += " -H " + ShellQuoted("Content-Type: application/json");
        }
        // With --data-raw curl sends a body that starts with @ as it stands, where --data would
        // read it as a file name.
        command += " --data-raw " + ShellQuoted(body);
    }
    return command;
}

// Log lines as they are: information to stdout, the rest to stderr.
class ConsoleSink final : public Runtime::ILogSink {
public:
    void Write(Runtime::LogLevel level, std::string_view message) override {
        auto& stream = level == Runtime::LogLevel::Info ? std::cout : std::cerr;
        stream << message << "\n";
        // Flushed per message so that stdout lines appear promptly and keep their place relative
        // to those on stderr.
        stream.flush();
    }
};

// Rethrows the stored exception to pick the text by its type; handlers are tried from top to
// bottom, so the general ones must stay last. The pointer must not be null, which main checks
// before calling.
std::string FailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error::HttpWebResponseError& e) {
        // A 404 with a body gives "HTTP 404", the status name, then the body on the next line;
        // without a body only the first line remains.
        return "HTTP " + std::to_string(e.StatusCode) + " " + HttpStatusCodeName(e.StatusCode) +
               (e.Body && !e.Body->empty() ? "\n" + *e.Body : std::string());
    } catch (const Error::NetworkException& e) {
        return "network error: " + e.Description;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto options = Parse(argc, argv);
    if (!options) {
        return 2;
    }
    Runtime::Log::SetSinks({std::make_shared<ConsoleSink>()});
    Runtime::Engine engine;

    // Declared outside the try block because the callbacks hold references to these three and may
    // run later, during the frame loop. They are plain variables without locking, so the callbacks
    // must run on this thread.
    std::optional<HttpWebResponsePtr> response;
    std::exception_ptr failure;
    bool done = false;
    try {
        auto client = ReactiveWebClient::Create();
        client->SetLogger(std::make_shared<Integrations::Loggers::WebClientLogger>());
        IHttpWebRequestPtr request;
        switch (options->method) {
        case Methods::HttpMethod::Post:
            request = client->Post(options->url);
            break;
        case Methods::HttpMethod::Put:
            request = client->Put(options->url);
            break;
        case Methods::HttpMethod::Delete:
            request = client->Delete(options->url);
            break;
        case Methods::HttpMethod::Get:
            request = client->Get(options->url);
            break;
        default:
            // Of the methods ParseMethod can return, only PATCH gets here; it starts as a GET
            // request whose method is then replaced.
            request = client->Get(options->url)->Method(options->method);
            break;
        }
        for (const auto& [name, value] : options->headers) {
            request = request->PutHeaders(name, value);
        }
        if (options->bearer) {
            request = request->AddBearerAuthentication(*options->bearer);
        }
        for (const auto& [key, value] : options->pathParams) {
            request = request->ReplacePathParam(key, value);
        }
        for (const auto& [name, value] : options->queryParams) {
            request = request->AddQueryParam(name, value);
        }
        // Printed after all options are applied, so the command shows the final URL and headers,
        // and before Send, so it appears even if the request fails.
        std::cout << "As a shell command: "
                  << ShellCurlCommand(*request, options->body.value_or(std::string())) << "\n";
        request->Send(options->body.value_or(std::string()))
            .Subscribe([&](const HttpWebResponsePtr& r) { response = r; },
                       [&](std::exception_ptr e) {
                           failure = e;
                           done = true;
                       },
                       [&] { done = true; });
    } catch (...) {
        // An exception thrown while building or sending ends up in the same variable as one
        // delivered to the error callback; setting done skips the loop, and both are reported
        // below.
        failure = std::current_exception();
        done = true;
    }

    // The game loop: one frame per iteration with the real time since the last one.
    auto last = std::chrono::steady_clock::now();
    // Runs until the stream completes or fails. A received value alone does not end it, since the
    // value callback only stores the response.
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = std::chrono::steady_clock::now();
        // Passes the elapsed time in seconds, so a 2 ms frame gives 0.002. The steady clock never
        // runs backwards, so the step cannot be negative.
        engine.Step(std::chrono::duration<double>(now - last).count());
        last = now;
    }

    if (failure) {
        std::cerr << "webclient-demo: " << FailureText(failure) << "\n";
        return 1;
    }
    // Checks in turn that a value arrived, that its pointer is set and that it has a body; if one
    // is missing, nothing is printed and the status is still 0.
    if (response && *response && (*response)->Body) {
        std::cout << *(*response)->Body;
        // Ends the output with a newline unless the body already has one. The empty check must
        // come first, as back() is undefined on an empty string.
        if (!(*response)->Body->empty() && (*response)->Body->back() != '\n') {
            std::cout << "\n";
        }
    }
    return 0;
}
