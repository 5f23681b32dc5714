#pragma once

#include "platform/rx/ObservableBase.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Platform::Rx {

namespace Detail {

// A virtual method cannot be a template, so the observer type is fixed to Observer<T> here.
template <class T>
class IErasedSource {
public:
    virtual ~IErasedSource() = default;
    virtual void Subscribe(Observer<T> observer) const = 0;
};

template <class T, class S>
class ErasedSource final : public IErasedSource<T> {
public:
    explicit ErasedSource(S sourceIn) : source(std::move(sourceIn)) {}
    void Subscribe(Observer<T> observer) const override { source.SubscribeCore(std::move(observer)); }

private:
    S source;
};

} // namespace Detail

// The type-erased stream of T: what APIs take and return. Cold unless built from a subject or
// Publish/Share. Cheap to copy (shared, immutable). Any typed observable converts to it.
// A default-constructed Observable never emits (like Never()).
template <class T>
class Observable : public ObservableBase<T, Observable<T>> {
public:
    Observable() = default;

    template <AnyObservable S>
    requires(!std::same_as<std::remove_cvref_t<S>, Observable> && std::same_as<ValueOf<S>, T>)
        Observable(S sourceIn)
        : source(
              std::make_shared<const Detail::ErasedSource<T, std::remove_cvref_t<S>>>(std::move(sourceIn))) {}

    template <class O>
    void SubscribeCore(O observer) const {
        if (!source) {
            return;
        }
        // Observers that arrive already erased skip Wrap, so stacked Observables do not wrap them
        // again at each level.
        if constexpr (std::same_as<std::remove_cvref_t<O>, Observer<T>>) {
            source->Subscribe(std::move(observer));
        } else {
            source->Subscribe(Observer<T>::Wrap(std::move(observer)));
        }
    }

private:
    // Shared by all copies of this handle; null only when there is no source, as after default
    // construction or a move.
    std::shared_ptr<const Detail::IErasedSource<T>> source;
};

} // namespace Platform::Rx

// With the erased type come every operator, the factories and Publish/Share.
#include "platform/rx/ConnectableObservable.h"
#include "platform/rx/Factories.h"
#include "platform/rx/operators/Catch.h"
#include "platform/rx/operators/Concat.h"
#include "platform/rx/operators/DefaultIfEmpty.h"
#include "platform/rx/operators/Do.h"
#include "platform/rx/operators/First.h"
#include "platform/rx/operators/ObserveOn.h"
#include "platform/rx/operators/Pairwise.h"
#include "platform/rx/operators/Repeat.h"
#include "platform/rx/operators/Scan.h"
#include "platform/rx/operators/Select.h"
#include "platform/rx/operators/SelectMany.h"
#include "platform/rx/operators/Skip.h"
#include "platform/rx/operators/StartWith.h"
#include "platform/rx/operators/SubscribeOn.h"
#include "platform/rx/operators/Take.h"
#include "platform/rx/operators/TakeWhile.h"
#include "platform/rx/operators/Where.h"
#include "platform/rx/operators/Zip.h"
