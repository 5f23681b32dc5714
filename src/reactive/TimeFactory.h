#pragma once

#include "platform/rx/Observable.h"
#include "reactive/Tuple.h"

namespace Tavrin::Base::Utils::RxTweener {

// (first, second) in seconds of the scaled game clock.
using TimePair = RxUtils::Tuple<float, float>;

// Raw time streams on the engine's frame clock (main thread). Cold, like the tweens.
class TimeFactory {
public:
    TimeFactory() = delete;

    // The frame delta of every frame; never completes.
    static Platform::Rx::Observable<float> Timeline();
    // (0, total) at once, then (elapsed, total) each frame while elapsed < total; completes in the
    // frame the total is reached, without an element for it.
    static Platform::Rx::Observable<TimePair> Timer(float total);
    // (delta, accumulated) each frame; never completes.
    static Platform::Rx::Observable<TimePair> AccumTimeline();
};

} // namespace Tavrin::Base::Utils::RxTweener
