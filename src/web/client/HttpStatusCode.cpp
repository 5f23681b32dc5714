/*
 * Turns a numeric HTTP status into the text that the request logs print beside the number. One
 * switch over literal values covers the named statuses and falls back to the decimal number.
 */
#include "web/client/HttpStatusCode.h"

namespace Kelvane::Web::Client {

// Takes a plain integer because servers may send statuses the enum does not name. Values with two
// enum names need one label here, since a repeated case value does not compile. A status added to
// the enum needs its own case, or it is printed as a number.
std::string HttpStatusCodeName(std::int32_t status) {
    switch (status) {
    case 0:
        return "Unknown";
    case 100:
        return "Continue";
    case 101:
        return "SwitchingProtocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 203:
        return "NonAuthoritativeInformation";
    case 204:
        return "NoContent";
    case 205:
        return "ResetContent";
    case 206:
        return "PartialContent";
    case 300:
        return "MultipleChoices";
    case 301:
        return "MovedPermanently";
    case 302:
        return "Found";
    case 303:
        return "SeeOther";
    case 304:
        return "NotModified";
    case 305:
        return "UseProxy";
    case 306:
        return "Unused";
    case 307:
        return "TemporaryRedirect";
    case 400:
        return "BadRequest";
    case 401:
        return "Unauthorized";
    case 402:
        return "PaymentRequired";
    case 403:
        return "Forbidden";
    case 404:
        return "NotFound";
    case 405:
        return "MethodNotAllowed";
    case 406:
        return "NotAcceptable";
    case 407:
        return "ProxyAuthenticationRequired";
    case 408:
        return "RequestTimeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "LengthRequired";
    case 412:
        return "PreconditionFailed";
    case 413:
        return "RequestEntityTooLarge";
    case 414:
        return "RequestUriTooLong";
    case 415:
        return "UnsupportedMediaType";
    case 416:
        return "RequestedRangeNotSatisfiable";
    case 417:
        return "ExpectationFailed";
    case 426:
        return "UpgradeRequired";
    case 500:
        return "InternalServerError";
    case 501:
        return "NotImplemented";
    case 502:
        return "BadGateway";
    case 503:
        return "ServiceUnavailable";
    case 504:
        return "GatewayTimeout";
    case 505:
        return "HttpVersionNotSupported";
    // The wildcards are named only by their own values: 4000 gives "Any400", while 404 gives
    // "NotFound".
    case 4000:
        return "Any400";
    case 5000:
        return "Any500";
    // Not an error: 418 has no case and gives "418", and a negative value keeps its sign.
    default:
        return std::to_string(status);
    }
}

} // namespace Kelvane::Web::Client
