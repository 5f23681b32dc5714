#pragma once

#include "web/client/HttpMethod.h"
#include "web/client/HttpStatusCode.h"
#include "web/client/HttpWebResponse.h"

#include <stdexcept>
#include <string>

namespace Kelvane::Web::Client::Error {

// The server answered with a status of 400 or more. what() keeps the library's fixed sentence and
// adds the status and its name, so a log of what() alone says which answer it was; the body stays out of it
// (it may be large or hold what the server should not have sent).
class HttpWebResponseError : public std::exception {
public:
    HttpWebResponseError(std::int32_t statusCode, std::optional<std::string> body,
                         std::optional<std::vector<std::uint8_t>> rawBody,
                         std::shared_ptr<Dictionary> responseHeaders)
        : StatusCode(statusCode), Body(std::move(body)), RawBody(std::move(rawBody)),
          ResponseHeaders(responseHeaders ? std::move(responseHeaders) : std::make_shared<Dictionary>()),
          message(Describe(statusCode)) {}

    const char* what() const noexcept override { return message.c_str(); }

    std::int32_t StatusCode;
    std::optional<std::string> Body;
    std::optional<std::vector<std::uint8_t>> RawBody;
    std::shared_ptr<Dictionary> ResponseHeaders; // never null

private:
    static std::string Describe(std::int32_t statusCode) {
        std::string text =
            "Exception of type 'Kelvane.Web.Client.Error.HttpWebResponseError' was thrown. Status: " +
            std::to_string(statusCode);
        if (const std::string name = HttpStatusCodeName(statusCode); name != std::to_string(statusCode)) {
            text += " (" + name + ")";
        }
        return text;
    }

    std::string message;
};

// The transport got no HTTP response; Description is the transport's own text, which what() adds
// to the library's fixed sentence.
class NetworkException : public std::exception {
public:
    explicit NetworkException(std::string description)
        : Description(std::move(description)),
          message("Exception of type 'Kelvane.Web.Client.Error.NetworkException' was thrown. Description: " +
                  Description) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string Description;

private:
    std::string message;
};

// The message holds the member name, as in "HttpMethod: Patch is not supported by the client."
class HttpMethodNotSupportedException : public std::runtime_error {
public:
    explicit HttpMethodNotSupportedException(Methods::HttpMethod method)
        : std::runtime_error("HttpMethod: " + std::string(Methods::MemberName(method)) +
                             " is not supported by the client.") {}
};

} // namespace Kelvane::Web::Client::Error

namespace Kelvane::Web::Client {

// The device has no network.
class NetworkNotReachable : public std::runtime_error {
public:
    NetworkNotReachable() : std::runtime_error("Network unreachable, check the internet connection.") {}
};

// HttpWebRequest::ReplacePathParam throws this before it stores the value, so the failed call
// changes nothing.
class PathParamInUrlNotFoundException : public std::runtime_error {
public:
    explicit PathParamInUrlNotFoundException(const std::string& key)
        : std::runtime_error("Param: " + key + " is not present in the url") {}
};

} // namespace Kelvane::Web::Client
