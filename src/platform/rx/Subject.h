#pragma once

#include "platform/rx/ObservableBase.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Rx {

namespace Detail {

template <class T>
class SubjectNode : public IDisposable {
public:
    // The subject has asked "disposed?" just before; the terminal calls ask again.
    virtual void OnNext(const T& value) = 0;
    virtual void OnError(std::exception_ptr error) = 0;
    virtual void OnCompleted() = 0;
};

template <class T>
class SubjectCore;

template <class T, class O>
class SubjectNodeOf final : public SubjectNode<T> {
public:
    SubjectNodeOf(O observerIn, std::weak_ptr<SubjectCore<T>> coreIn)
        : observer(std::move(observerIn)), core(std::move(coreIn)) {}

    void OnNext(const T& value) override {
        if constexpr (requires { observer.OnNextUnchecked(value); }) {
            observer.OnNextUnchecked(value);
        } else {
            observer.OnNext(value);
        }
    }
    void OnError(std::exception_ptr error) override {
        if (!observer.IsDisposed()) {
            observer.OnError(std::move(error));
        }
    }
    void OnCompleted() override {
        if (!observer.IsDisposed()) {
            observer.OnCompleted();
        }
    }
    void Dispose() override {
        if (auto owner = core.lock()) {
            owner->Remove(this);
        }
    }

private:
    O observer;
    std::weak_ptr<SubjectCore<T>> core;
};

// Publication reads the current observer list without a lock and without copying it: the list
// is replaced (copy-on-write) only when observers come or go, and a replaced list is freed once
// no publication is reading it any more.
template <class T>
class SubjectCore {
public:
    using Node = SubjectNode<T>;
    // The node and its subscription's flag side by side: a delivery asks "disposed?" without
    // first loading the node.
    struct Entry {
        std::shared_ptr<Node> node;
        const SubscriptionState* state = nullptr; // kept alive by the node's observer
    };

    // A subscriber may drop the last handle of the subject that is delivering to it (its owner
    // was destroyed by the handler): the core then outlives that publication and is freed by it.
    static std::shared_ptr<SubjectCore> Make() {
        return std::shared_ptr<SubjectCore>(std::make_unique<SubjectCore>().release(), [](SubjectCore* core) {
            // Only the publishing thread itself can drop the last handle during a publication.
            core->orphaned.store(true, std::memory_order_relaxed);
            if (core->depth.load(std::memory_order_relaxed) == 0) {
                std::unique_ptr<SubjectCore> last(core);
            }
        });
    }
    using List = std::unique_ptr<Entry[]>; // one allocation, ends with an empty entry

    void OnNext(const T& value) {
        ReadGuard guard(*this);
        for (const Entry* entry = current.load(); entry != nullptr && entry->state != nullptr; ++entry) {
            if (!entry->state->IsDisposed()) {
                entry->node->OnNext(value);
            }
        }
    }

    void OnError(std::exception_ptr errorIn) { Terminate(std::move(errorIn)); }
    void OnCompleted() { Terminate(nullptr); }

    bool HasObservers() const { return current.load() != nullptr; }

    template <class O>
    void Subscribe(O observer, const std::shared_ptr<SubjectCore>& self) {
        auto state = observer.State(); // may outlive the node: a concurrent end can free it
        std::weak_ptr<Node> node;
        Garbage garbage;
        {
            std::unique_lock lock(mutex);
            if (stopped) {
                auto failure = error;
                lock.unlock();
                if (failure) {
                    observer.OnError(failure);
                } else {
                    observer.OnCompleted();
                }
                return;
            }
            auto created = std::make_shared<SubjectNodeOf<T, O>>(std::move(observer), self);
            node = created;
            auto next = std::make_unique<Entry[]>(size + 2);
            std::copy(owned.get(), owned.get() + size, next.get());
            next[size] = Entry{std::move(created), state.get()};
            garbage = Replace(std::move(next), size + 1);
        }
        state->AddWeak(std::move(node)); // expired already when an end removed it meanwhile
    }

    void Remove(const Node* target) {
        Garbage garbage;
        std::lock_guard lock(mutex);
        auto* begin = owned.get();
        auto* found =
            std::find_if(begin, begin + size, [&](const Entry& n) { return n.node.get() == target; });
        if (found == begin + size) {
            return;
        }
        List next;
        if (size > 1) {
            next = std::make_unique<Entry[]>(size);
            auto* out = std::copy(begin, found, next.get());
            std::copy(found + 1, begin + size, out);
        }
        garbage = Replace(std::move(next), size - 1);
    }

private:
    // Lists nobody reads any more. They are destroyed after the lock is released, so that an
    // observer's destructor may use the subject again.
    struct Garbage {
        List list;
        std::vector<List> lists;
    };

    std::uint32_t Readers() const noexcept { return depth.load(); }

    // Publications never run on two threads at once, so only the publishing thread changes
    // `depth`: entering takes the one full barrier a publication needs (a writer that replaces
    // the list afterwards sees the reader, or the reader sees the new list), leaving is a plain
    // release store.
    struct ReadGuard {
        SubjectCore& core;
        std::uint32_t outer;
        explicit ReadGuard(SubjectCore& coreIn) : core(coreIn), outer(coreIn.depth.fetch_add(1)) {}
        ~ReadGuard() {
            core.depth.store(outer, std::memory_order_release);
            if (outer != 0) {
                return;
            }
            if (core.orphaned.load(std::memory_order_relaxed)) {
                // The last handle went away during this publication: the core is ours to free.
                std::unique_ptr<SubjectCore> last(&core);
            } else if (core.hasRetired.load()) {
                Garbage garbage;
                std::lock_guard lock(core.mutex);
                garbage = core.Collect();
            }
        }
    };

    // Under the lock: publishes `next` (null for no observers) and retires the previous list.
    Garbage Replace(List next, std::size_t nextSize) {
        current.store(next.get());
        Garbage garbage;
        if (owned) {
            if (Readers() == 0) {
                garbage.list = std::move(owned);
            } else {
                retired.push_back(std::move(owned));
                hasRetired.store(true);
            }
        }
        owned = std::move(next);
        size = nextSize;
        if (hasRetired.load()) {
            garbage.lists = Collect().lists;
        }
        return garbage;
    }

    // Under the lock: the retired lists, once no publication can still be reading them.
    Garbage Collect() {
        Garbage garbage;
        if (Readers() == 0 && !retired.empty()) {
            garbage.lists.swap(retired);
            hasRetired.store(false);
        }
        return garbage;
    }

    void Terminate(std::exception_ptr failure) {
        std::vector<Entry> taken;
        {
            Garbage garbage;
            std::lock_guard lock(mutex);
            if (stopped) {
                return;
            }
            stopped = true;
            error = failure;
            taken.assign(owned.get(), owned.get() + size);
            garbage = Replace(nullptr, 0);
        }
        // Every observer gets the terminal event even when one of them throws; the first
        // exception is passed on afterwards.
        std::exception_ptr thrown;
        for (const auto& entry : taken) {
            try {
                if (failure) {
                    entry.node->OnError(failure);
                } else {
                    entry.node->OnCompleted();
                }
            } catch (...) {
                if (!thrown) {
                    thrown = std::current_exception();
                }
            }
        }
        if (thrown) {
            std::rethrow_exception(thrown);
        }
    }

    mutable std::mutex mutex;
    std::atomic<const Entry*> current{nullptr}; // read by publications without the lock
    std::atomic<std::uint32_t> depth{0};        // publications running now (nested ones included)
    std::atomic<bool> orphaned{false};          // no handle is left
    std::atomic<bool> hasRetired{false};
    List owned; // what `current` points to
    std::size_t size = 0;
    std::vector<List> retired;
    bool stopped = false;
    std::exception_ptr error;
};

} // namespace Detail

// A hot stream: passes each element to the observers subscribed at that moment and keeps
// nothing. Subscribers after completion or error get that terminal event at once.
// Copies share one subject (reference semantics).
//
// Threads: Subscribe and Dispose may run on any thread while another publishes; publication
// (OnNext/OnError/OnCompleted) itself must not run on two threads at once. A subscriber that
// arrives during a publication may or may not get that element. A disposal from another thread
// stops delivery after at most the element in flight. Re-entrant use from inside a delivery
// (publishing, subscribing, disposing) is safe; a nested publication is delivered at once
// (depth first).
template <class T>
class Subject : public ObservableBase<T, Subject<T>> {
public:
    Subject() : core(Detail::SubjectCore<T>::Make()) {}

    void OnNext(const T& value) const { core->OnNext(value); }
    void OnError(std::exception_ptr error) const { core->OnError(std::move(error)); }
    void OnCompleted() const { core->OnCompleted(); }
    bool HasObservers() const { return core->HasObservers(); }

    template <class O>
    void SubscribeCore(O observer) const {
        core->Subscribe(std::move(observer), core);
    }

private:
    std::shared_ptr<Detail::SubjectCore<T>> core;
};

} // namespace Platform::Rx

// The operators and Observable<T> (included last: they use Subject through Publish/Share).
#include "platform/rx/Observable.h"
