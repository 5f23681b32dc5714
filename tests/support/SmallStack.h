#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <pthread.h>
#include <stdexcept>

namespace TestSupport {

// Runs work on a thread of its own with a stack of the given size (a phone's main thread often has
// 1 MB) and waits for it; an exception thrown by the work is rethrown here.
inline void RunOnSmallStack(const std::function<void()>& work, std::size_t stackBytes = 1024 * 1024) {
    struct Call {
        const std::function<void()>* work;
        std::exception_ptr failure;
    } call{&work, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* self = static_cast<Call*>(argument);
            try {
                (*self->work)();
            } catch (...) {
                self->failure = std::current_exception();
            }
            return nullptr;
        },
        &call);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        throw std::runtime_error("cannot start a thread");
    }
    pthread_join(thread, nullptr);
    if (call.failure) {
        std::rethrow_exception(call.failure);
    }
}

} // namespace TestSupport
