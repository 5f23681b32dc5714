/*
 * Turns a delay in float seconds into whole milliseconds and builds a one-shot stream from it. The
 * conversion runs when the stream is made, so bad input throws there, while scheduling waits for
 * each subscription.
 */
#include "reactive/ObservableEx.h"

#include "platform/rx/Scheduler.h"

#include <cmath>
#include <stdexcept>

namespace Tavrin::Base::Utils::RxUtils {

std::int64_t ObservableEx::ToMilliseconds(float seconds) {
    const double value = seconds;
    if (std::isnan(value)) {
        throw std::invalid_argument("TimeSpan does not accept floating point Not-a-Number values.");
    }
    // The cast at the end drops the fraction, so the half added away from zero does the rounding:
    // 0.0625 s gives 62.5 + 0.5 = 63, and -0.0625 s gives -63.
    const double millis = value * 1000.0 + (value >= 0.0 ? 0.5 : -0.5);
    // The range of a time span counted in 100 ns ticks of a signed 64-bit integer.
    constexpr double Limit = 922337203685477.0;
    // Infinity passes the NaN test and stops here, before a cast that would be undefined for it.
    if (millis > Limit || millis < -Limit) {
        throw std::overflow_error("TimeSpan overflowed because the duration is too long.");
    }
    return static_cast<std::int64_t>(millis);
}

Platform::Rx::Observable<Platform::Rx::Unit> ObservableEx::Timer(float seconds) {
    const double delay = static_cast<double>(ToMilliseconds(seconds)) / 1000.0;
    return Platform::Rx::Create<Platform::Rx::Unit>(
        [delay](Platform::Rx::Observer<Platform::Rx::Unit> observer) {
            return Platform::Rx::Scheduler::MainThread()->ScheduleOrFail(
                delay,
                [observer] {
                    observer.OnNext(Platform::Rx::Unit{});
                    observer.OnCompleted();
                },
                [observer](std::exception_ptr error) { observer.OnError(std::move(error)); });
        });
}

} // namespace Tavrin::Base::Utils::RxUtils
