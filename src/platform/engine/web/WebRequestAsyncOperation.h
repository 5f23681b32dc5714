#pragma once

#include "platform/engine/AsyncOperation.h"

#include <memory>

namespace Platform::Runtime {

class WebRequest;

// The pending transfer of a sent WebRequest; routines co_await it. It completes on the main thread,
// with the network-error text as its Error() when no HTTP response arrived.
class WebRequestAsyncOperation : public AsyncOperation {
public:
    explicit WebRequestAsyncOperation(std::shared_ptr<WebRequest> requestIn)
        : request(std::move(requestIn)) {}

    const std::shared_ptr<WebRequest>& Request() const { return request; }

private:
    std::shared_ptr<WebRequest> request;
};

} // namespace Platform::Runtime
