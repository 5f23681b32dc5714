/*
 * Builds its streams from one source, the frame delta read at each update tick, which is passed on
 * as it is, summed up to a limit or paired with its running sum.
 */
#include "reactive/TimeFactory.h"

#include "platform/engine/Frames.h"
#include "platform/engine/Time.h"

namespace Tavrin::Base::Utils::RxTweener {

using Platform::Rx::Observable;

namespace {
auto Deltas() {
    return Platform::Runtime::Frames::EveryUpdateTyped().Select(
        [](const auto&) { return Platform::Runtime::Time::DeltaTime(); });
}
} // namespace

Observable<float> TimeFactory::Timeline() {
    return Deltas();
}

// StartWith follows Scan, so the 0 is emitted but not summed. With total 1 and deltas of 0.4 the
// elapsed values are 0, 0.4 and 0.8; 1.2 ends the stream. A total of 0 completes with no element,
// since 0 < 0 fails.
Observable<TimePair> TimeFactory::Timer(float total) {
    return Deltas()
        .Scan(0.0f, [](float elapsed, float delta) { return elapsed + delta; })
        .StartWith(0.0f)
        .TakeWhile([total](float elapsed) { return elapsed < total; })
        .Select([total](float elapsed) { return TimePair(elapsed, total); });
}

Observable<TimePair> TimeFactory::AccumTimeline() {
    return Deltas().Scan(TimePair(0.0f, 0.0f), [](const TimePair& previous, float delta) {
        return TimePair(delta, previous.Item2() + delta);
    });
}

} // namespace Tavrin::Base::Utils::RxTweener
