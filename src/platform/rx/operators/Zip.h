#pragma once

#include "platform/rx/ObservableBase.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

namespace Platform::Rx::Ops {

template <class S1, class S2, class F>
using ZipResult = std::decay_t<std::invoke_result_t<F&, const ValueOf<S1>&, const ValueOf<S2>&>>;

// Pairs the n-th elements of both sources through the selector. Completes when one source has
// completed and none of its elements wait for a partner. Elements waiting for a partner are
// queued (that queue allocates).
template <class S1, class S2, class F>
class ZipObservable : public ObservableBase<ZipResult<S1, S2, F>, ZipObservable<S1, S2, F>> {
    using A = ValueOf<S1>;
    using B = ValueOf<S2>;

public:
    ZipObservable(S1 firstIn, S2 secondIn, F selectorIn)
        : first(std::move(firstIn)), second(std::move(secondIn)), selector(std::move(selectorIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        auto control = std::make_shared<Control<O>>(selector, std::move(observer));
        auto sideA = Control<O>::Side(control, 0);
        auto sideB = Control<O>::Side(control, 1);
        first.SubscribeCore(Link<O, 0>{control, std::move(sideA)});
        if (!control->sides[1].IsDisposed()) {
            second.SubscribeCore(Link<O, 1>{control, std::move(sideB)});
        }
    }

private:
    template <class O>
    struct Control {
        F selector;
        O down;
        // Each source runs under its own subscription, ended as soon as that source is done
        // (a queued side must not keep its source running). Both end with the observer's.
        SubscriptionState sides[2];
        // Recursive: a delivery may cause a source to emit again on the same thread.
        std::recursive_mutex mutex;
        std::deque<A> as;
        std::deque<B> bs;
        bool doneA = false;
        bool doneB = false;

        Control(F selectorIn, O&& downIn) : selector(std::move(selectorIn)), down(std::move(downIn)) {}

        static SubscriptionStatePtr Side(const std::shared_ptr<Control>& self, int index) {
            SubscriptionStatePtr side(self, &self->sides[index]);
            self->down.State()->AddWeak(side);
            return side;
        }

        template <int Index, class V>
        void Next(const V& value) {
            std::lock_guard lock(mutex);
            if (sides[Index].IsDisposed()) {
                return;
            }
            auto& mine = std::get<Index>(std::tie(as, bs));
            auto& other = std::get<1 - Index>(std::tie(as, bs));
            if (other.empty()) {
                mine.push_back(value);
                return;
            }
            std::optional<ZipResult<S1, S2, F>> result;
            bool ok = Rx::Detail::Guarded(down, [&] {
                if constexpr (Index == 0) {
                    result.emplace(selector(value, other.front()));
                } else {
                    result.emplace(selector(other.front(), value));
                }
            });
            other.pop_front();
            if (!ok) {
                return;
            }
            down.OnNext(*result);
            if ((Index == 0 ? doneB : doneA) && other.empty()) {
                End();
                down.OnCompleted();
            }
        }

        template <int Index>
        void Completed() {
            std::lock_guard lock(mutex);
            if (sides[Index].IsDisposed()) {
                return;
            }
            (Index == 0 ? doneA : doneB) = true;
            sides[Index].Dispose();
            if (Index == 0 ? as.empty() : bs.empty()) {
                End();
                down.OnCompleted();
            }
        }

        template <int Index>
        void Error(std::exception_ptr error) {
            std::lock_guard lock(mutex);
            if (!sides[Index].IsDisposed()) {
                End();
                down.OnError(std::move(error));
            }
        }

        // The zip's end ends both sources, before the observer hears of it.
        void End() {
            sides[0].Dispose();
            sides[1].Dispose();
        }
    };

    template <class O, int Index>
    struct Link {
        std::shared_ptr<Control<O>> control;
        SubscriptionStatePtr side;

        void OnNext(const std::conditional_t<Index == 0, A, B>& value) {
            control->template Next<Index>(value);
        }
        void OnError(std::exception_ptr error) { control->template Error<Index>(std::move(error)); }
        void OnCompleted() { control->template Completed<Index>(); }
        bool IsDisposed() const noexcept { return side->IsDisposed(); }
        const SubscriptionStatePtr& State() const noexcept { return side; }
    };

    S1 first;
    S2 second;
    F selector;
};

} // namespace Platform::Rx::Ops
