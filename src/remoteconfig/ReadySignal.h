#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/ReplaySubject.h"
#include "platform/rx/Unit.h"

#include <mutex>

namespace Tavrin::Base::Framework::Cloud::Infrastructure {

// A "ready" signal that remembers its latest publication. Publication may come from any thread,
// also from two at once (taken one at a time), while others subscribe: every subscriber receives
// each publication exactly once, live or replayed, never both.
class ReadySignal {
public:
    void Publish() {
        std::lock_guard lock(publishing);
        subject.OnNext(Platform::Rx::Unit{});
    }
    Platform::Rx::Observable<Platform::Rx::Unit> AsObservable() const { return subject.AsObservable(); }

private:
    std::mutex publishing;
    Platform::Rx::ReplaySubject<Platform::Rx::Unit> subject{1};
};

} // namespace Tavrin::Base::Framework::Cloud::Infrastructure
