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
    ZipObservable(S1 first, S2 second, F selector)
        : first(std::move(first)), second(std::move(second)), selector(std::move(selector)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        auto control = std::make_shared<Control<O>>(selector, std::move(observer));
        first.SubscribeCore(Link<O, 0>{control});
        if (!control->down.IsDisposed()) {
            second.SubscribeCore(Link<O, 1>{control});
        }
    }

private:
    template <class O>
    struct Control {
        F selector;
        O down;
        // Recursive: a delivery may cause a source to emit again on the same thread.
        std::recursive_mutex mutex;
        std::deque<A> as;
        std::deque<B> bs;
        bool doneA = false;
        bool doneB = false;

        Control(F selector, O down) : selector(std::move(selector)), down(std::move(down)) {}

        template <int Index, class V>
        void Next(const V& value) {
            std::lock_guard lock(mutex);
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
                down.OnCompleted();
            }
        }

        template <int Index>
        void Completed() {
            std::lock_guard lock(mutex);
            (Index == 0 ? doneA : doneB) = true;
            if ((Index == 0 ? as.empty() : bs.empty())) {
                down.OnCompleted();
            }
        }

        void Error(std::exception_ptr error) {
            std::lock_guard lock(mutex);
            down.OnError(std::move(error));
        }
    };

    template <class O, int Index>
    struct Link {
        std::shared_ptr<Control<O>> control;

        void OnNext(const std::conditional_t<Index == 0, A, B>& value) {
            control->template Next<Index>(value);
        }
        void OnError(std::exception_ptr error) { control->Error(std::move(error)); }
        void OnCompleted() { control->template Completed<Index>(); }
        bool IsDisposed() const noexcept { return control->down.IsDisposed(); }
        const SubscriptionStatePtr& State() const noexcept { return control->down.State(); }
    };

    S1 first;
    S2 second;
    F selector;
};

} // namespace Platform::Rx::Ops
