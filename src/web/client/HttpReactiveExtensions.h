#pragma once

#include "platform/rx/Observable.h"
#include "web/client/Errors.h"
#include "web/client/HttpStatusCode.h"

#include <exception>
#include <functional>
#include <type_traits>

namespace Kelvane::Web::Client::ReactiveExtensions {

// Stream operators that react to HTTP errors by status. A failure that does not match (another
// status, or not an HttpWebResponseError at all) passes through unchanged: the source is never
// subscribed again, so a request is never sent twice because a filter did not match.
class HttpReactiveExtensions {
public:
    HttpReactiveExtensions() = delete;

    // Maps a matching HttpWebResponseError to the failure errorMapper returns (an exception object or
    // a std::exception_ptr). Any400 matches 400-499, Any500 matches 500 and above.
    template <class T, class Mapper>
    static Platform::Rx::Observable<T> ThrowOn(const Platform::Rx::Observable<T>& stream,
                                               std::int32_t statusCode, Mapper errorMapper) {
        return CatchHttpError<T>(
            stream, statusCode,
            [errorMapper](const Error::HttpWebResponseError& error) -> Platform::Rx::Observable<T> {
                return Platform::Rx::Throw<T>(ToExceptionPtr(errorMapper(error)));
            });
    }

    template <class T, class Mapper>
    static Platform::Rx::Observable<T> ThrowOn(const Platform::Rx::Observable<T>& stream,
                                               HttpStatusCode statusCode, Mapper errorMapper) {
        return ThrowOn<T>(stream, static_cast<std::int32_t>(statusCode), std::move(errorMapper));
    }

    static bool Matches(std::int32_t statusCode, std::int32_t actual) {
        if (statusCode == static_cast<std::int32_t>(HttpStatusCode::Any500)) {
            return actual >= 500;
        }
        if (statusCode == static_cast<std::int32_t>(HttpStatusCode::Any400)) {
            return actual >= 400 && actual <= 499;
        }
        return actual == statusCode;
    }

private:
    template <class E>
    static std::exception_ptr ToExceptionPtr(E&& error) {
        if constexpr (std::is_same_v<std::remove_cvref_t<E>, std::exception_ptr>) {
            return std::forward<E>(error);
        } else {
            return std::make_exception_ptr(std::forward<E>(error));
        }
    }

    template <class T>
    static Platform::Rx::Observable<T> CatchHttpError(
        const Platform::Rx::Observable<T>& stream, std::int32_t statusCode,
        std::function<Platform::Rx::Observable<T>(const Error::HttpWebResponseError&)> errorHandler) {
        return stream.Catch(
            [statusCode, errorHandler](std::exception_ptr failure) -> Platform::Rx::Observable<T> {
                try {
                    std::rethrow_exception(failure);
                } catch (const Error::HttpWebResponseError& error) {
                    if (Matches(statusCode, error.StatusCode)) {
                        return errorHandler(error);
                    }
                } catch (...) {
                }
                return Platform::Rx::Throw<T>(failure);
            });
    }
};

} // namespace Kelvane::Web::Client::ReactiveExtensions
