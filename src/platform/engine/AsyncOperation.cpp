/*
 * Finishes an operation once and calls its waiting callbacks in the order they were added.
 */
#include "platform/engine/AsyncOperation.h"

namespace Platform::Runtime {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) {
        return;
    }
    if (done) {
        callback(*this);
        return;
    }
    callbacks.push_back(std::move(callback));
}

void AsyncOperation::Complete(std::string errorText) {
    if (done) {
        return;
    }
    done = true;
    progress = 1.0f;
    error = std::move(errorText);
    // Moved out first, so a callback may call OnCompleted, which now runs at once, without
    // disturbing this loop.
    auto pending = std::move(callbacks);
    callbacks.clear();
    for (auto& callback : pending) {
        callback(*this);
    }
}

} // namespace Platform::Runtime
