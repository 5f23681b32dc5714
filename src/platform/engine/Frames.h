#pragma once

#include "platform/rx/Observable.h"

namespace Platform::Runtime {

class Frames {
public:
    // Emits 0, 1, 2... once per frame in the per-frame step (7) while subscribed: first in the
    // first such step after subscribing (the same frame when subscribed before step 7). Never
    // completes. Subscribe on the main thread with an engine present (else the stream fails with
    // std::logic_error); disposal is safe from any thread.
    static Rx::Observable<long long> EveryUpdate();
};

} // namespace Platform::Runtime
