#pragma once

#include "platform/rx/ObservableBase.h"
#include "platform/rx/Scheduler.h"

#include <memory>

namespace Platform::Rx::Ops {

// Subscribes to the source from an action on the scheduler (disposing before it ran cancels it).
template <class S>
class SubscribeOnObservable : public ObservableBase<ValueOf<S>, SubscribeOnObservable<S>> {
public:
    SubscribeOnObservable(S sourceIn, std::shared_ptr<IScheduler> schedulerIn)
        : source(std::move(sourceIn)), scheduler(std::move(schedulerIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        auto state = observer.State();
        auto box = std::make_shared<O>(std::move(observer));
        auto work = scheduler->Schedule([source = source, box] {
            if (!box->IsDisposed()) {
                source.SubscribeCore(std::move(*box));
            }
        });
        state->Add(std::move(work));
    }

private:
    S source;
    std::shared_ptr<IScheduler> scheduler;
};

} // namespace Platform::Rx::Ops
