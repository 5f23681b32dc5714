/*
 * Records what a subscription delivers so that tests can compare it afterwards. Attach subscribes
 * callbacks that write into the recorder, ErrorText turns the stored exception into its message,
 * and MakeError supplies an error to feed into a stream.
 */
#pragma once

#include "platform/rx/Observable.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace RxTest {

// Everything a subscription saw, in order, plus checks of the stream rules.
template <class T>
struct Recorder {
    std::vector<T> values;
    int completions = 0;
    int errors = 0;
    std::exception_ptr error;
    int afterEnd = 0; // events after the terminal one (must stay 0)

    bool Ended() const { return completions + errors > 0; }

    template <class S>
    Platform::Rx::Disposable Attach(const S& source) {
        // The callbacks capture this, so the recorder must keep its address and outlive the
        // subscription. Nothing is locked, so a reader on another thread has to wait until
        // delivery is over.
        return source.Subscribe(
            [this](const T& value) {
                // Ended is read before this event is counted, so a first completion or error adds
                // 0 and whatever follows it adds 1.
                afterEnd += Ended();
                values.push_back(value);
            },
            [this](std::exception_ptr e) {
                afterEnd += Ended();
                ++errors;
                error = e;
            },
            [this] {
                afterEnd += Ended();
                ++completions;
            });
    }

    std::string ErrorText() const {
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

struct TestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline std::exception_ptr MakeError(const char* text = "boom") {
    return std::make_exception_ptr(TestError(text));
}

} // namespace RxTest
