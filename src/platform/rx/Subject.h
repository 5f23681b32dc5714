#pragma once

#include "platform/rx/ObservableBase.h"
#include "platform/rx/SpinLock.h"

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
class SubjectNode {
public:
    // The subject has asked "disposed?" just before; the terminal calls ask again.
    virtual void OnNext(const T& value) = 0;
    virtual void OnError(std::exception_ptr error) = 0;
    virtual void OnCompleted() = 0;
    // Destroys the node and the observer in it, wherever the node was built.
    virtual void Release() noexcept = 0;

protected:
    ~SubjectNode() = default;
};

template <class T, class O>
class SubjectNodeOf final : public SubjectNode<T> {
public:
    // In `room` (the subscription's, one block per subscription) when given, else on the heap.
    static SubjectNode<T>* Make(O&& observer, void* room) {
        if (room != nullptr) {
            return new (room) SubjectNodeOf(std::move(observer), true);
        }
        return new SubjectNodeOf(std::move(observer), false);
    }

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
    void Release() noexcept override {
        if (inRoom) {
            // The room belongs to the state the observer holds: keep it until the node is gone.
            SubscriptionStatePtr owner = observer.State();
            this->~SubjectNodeOf();
        } else {
            delete this;
        }
    }

private:
    SubjectNodeOf(O&& observer, bool inRoom) : observer(std::move(observer)), inRoom(inRoom) {}
    ~SubjectNodeOf() = default;

    O observer;
    bool inRoom;
};

// Publication reads the observer list without a lock and without copying it. The list grows in
// place: a publication reads the length once, so a subscriber added meanwhile waits for the next
// element. A removed observer leaves a tombstone behind; its node is destroyed at once when no
// publication is running, else when the last one ends. Tombstones at the end are reused, the
// others are dropped when the list has to grow.
template <class T>
class SubjectCore final : public IObserverList {
public:
    using Node = SubjectNode<T>;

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

    SubjectCore() { tombstone.Dispose(); }
    SubjectCore(const SubjectCore&) = delete;
    SubjectCore& operator=(const SubjectCore&) = delete;
    ~SubjectCore() {
        if (owned != nullptr) {
            for (std::uint32_t i = 0, n = owned->size.load(std::memory_order_relaxed); i < n; ++i) {
                if (owned->At(i).state.load(std::memory_order_relaxed) != &tombstone) {
                    owned->At(i).node->Release();
                }
            }
            List::Free(owned);
        }
        for (auto* node : retired) {
            node->Release();
        }
        for (auto* list : retiredLists) {
            List::Free(list);
        }
    }

    void OnNext(const T& value) {
        ReadGuard guard(*this);
        const List* list = current.load();
        if (list == nullptr) {
            return;
        }
        for (std::uint32_t i = 0, n = list->size.load(); i < n; ++i) {
            const Entry& entry = list->At(i);
            if (!entry.state.load()->IsDisposed()) {
                entry.node->OnNext(value);
            }
        }
    }

    void OnError(std::exception_ptr error) { Terminate(std::move(error)); }
    void OnCompleted() { Terminate(nullptr); }

    bool HasObservers() const { return observers.load(std::memory_order_acquire) != 0; }

    template <class O>
    void Subscribe(O observer, const std::shared_ptr<SubjectCore>& self) {
        using NodeOf = SubjectNodeOf<T, O>;
        SubscriptionState& state = *observer.State();
        // First, so that a disposal racing with this call finds the node or sees it never added.
        void* room = state.AddObserverList(self, sizeof(NodeOf), alignof(NodeOf));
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
        if (state.IsDisposed()) {
            return;
        }
        Append(&state, NodeOf::Make(std::move(observer), room));
    }

    void RemoveObserversOf(const SubscriptionState& state) override {
        Released released;
        std::lock_guard lock(mutex);
        if (owned == nullptr) {
            return;
        }
        std::vector<Node*> removed;
        Node* first = nullptr;
        for (std::uint32_t i = 0, n = owned->size.load(std::memory_order_relaxed); i < n; ++i) {
            Entry& entry = owned->At(i);
            if (entry.state.load(std::memory_order_relaxed) == &state) {
                entry.state.store(&tombstone);
                observers.store(observers.load(std::memory_order_relaxed) - 1, std::memory_order_release);
                if (first == nullptr) {
                    first = entry.node;
                } else {
                    removed.push_back(entry.node);
                }
            }
        }
        if (first == nullptr) {
            return;
        }
        if (depth.load() == 0) {
            released = Collect();
            released.single = first;
            released.nodes.insert(released.nodes.end(), removed.begin(), removed.end());
        } else {
            retired.push_back(first);
            retired.insert(retired.end(), removed.begin(), removed.end());
            hasRetired.store(true);
        }
    }

private:
    struct Entry {
        std::atomic<const SubscriptionState*> state; // kept alive by the node's observer
        Node* node;
    };

    // The entries follow the header in one allocation.
    struct List {
        std::atomic<std::uint32_t> size{0};
        std::uint32_t capacity = 0;

        static List* Allocate(std::uint32_t capacity) {
            void* memory = ::operator new(sizeof(List) + capacity * sizeof(Entry));
            auto* list = new (memory) List;
            list->capacity = capacity;
            for (std::uint32_t i = 0; i < capacity; ++i) {
                new (&list->At(i)) Entry{{nullptr}, nullptr};
            }
            return list;
        }
        static void Free(List* list) noexcept {
            list->~List();
            ::operator delete(list);
        }
        Entry& At(std::uint32_t i) noexcept { return reinterpret_cast<Entry*>(this + 1)[i]; }
        const Entry& At(std::uint32_t i) const noexcept {
            return reinterpret_cast<const Entry*>(this + 1)[i];
        }
    };
    static_assert(sizeof(List) % alignof(Entry) == 0);

    // Nodes and lists nobody reads any more, destroyed after the lock is released, so that an
    // observer's destructor may use the subject again.
    struct Released {
        Node* single = nullptr;
        std::vector<Node*> nodes;
        std::vector<List*> lists;
        Released() = default;
        Released(Released&& other) noexcept
            : single(std::exchange(other.single, nullptr)), nodes(std::move(other.nodes)),
              lists(std::move(other.lists)) {}
        Released& operator=(Released&& other) noexcept {
            std::swap(single, other.single);
            std::swap(nodes, other.nodes);
            std::swap(lists, other.lists);
            return *this;
        }
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;
        ~Released() {
            if (single != nullptr) {
                single->Release();
            }
            for (auto* node : nodes) {
                node->Release();
            }
            for (auto* list : lists) {
                List::Free(list);
            }
        }
    };

    // Publications never run on two threads at once, so only the publishing thread changes
    // `depth`: entering takes the one full barrier a publication needs (a writer that changes
    // the list afterwards sees the reader, or the reader sees the change), leaving is a plain
    // release store.
    struct ReadGuard {
        SubjectCore& core;
        std::uint32_t outer;
        explicit ReadGuard(SubjectCore& core) : core(core), outer(core.depth.fetch_add(1)) {}
        ~ReadGuard() {
            core.depth.store(outer, std::memory_order_release);
            if (outer != 0) {
                return;
            }
            if (core.orphaned.load(std::memory_order_relaxed)) {
                // The last handle went away during this publication: the core is ours to free.
                std::unique_ptr<SubjectCore> last(&core);
            } else if (core.hasRetired.load()) {
                Released released;
                std::lock_guard lock(core.mutex);
                released = core.Collect();
            }
        }
    };

    // Under the lock.
    void Append(const SubscriptionState* state, Node* node) {
        std::uint32_t size = owned == nullptr ? 0 : owned->size.load(std::memory_order_relaxed);
        if (owned == nullptr || size == owned->capacity) {
            size = Grow(size);
        }
        Entry& entry = owned->At(size);
        entry.node = node;
        entry.state.store(state, std::memory_order_release);
        owned->size.store(size + 1, std::memory_order_release);
        observers.store(observers.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Under the lock: moves the live entries to a list with room for more and returns their
    // count. Publications still reading the old list keep it until they end.
    std::uint32_t Grow(std::uint32_t size) {
        const auto live = static_cast<std::uint32_t>(observers.load(std::memory_order_relaxed));
        auto* next = List::Allocate(std::max<std::uint32_t>(4, 2 * (live + 1)));
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i < size; ++i) {
            const Entry& entry = owned->At(i);
            const auto* state = entry.state.load(std::memory_order_relaxed);
            if (state != &tombstone) {
                next->At(count).node = entry.node;
                next->At(count).state.store(state, std::memory_order_relaxed);
                ++count;
            }
        }
        next->size.store(count, std::memory_order_relaxed);
        current.store(next);
        if (owned != nullptr) {
            if (depth.load() == 0) {
                List::Free(owned); // nobody can read it any more
            } else {
                retiredLists.push_back(owned);
                hasRetired.store(true);
            }
        }
        owned = next;
        return count;
    }

    // Under the lock: what no publication can still be reading, and the tombstones at the end of
    // the list become free places again.
    Released Collect() {
        Released released;
        if (depth.load() != 0) {
            hasRetired.store(!retired.empty() || !retiredLists.empty());
            return released;
        }
        if (hasRetired.load(std::memory_order_relaxed)) {
            released.nodes.swap(retired);
            released.lists.swap(retiredLists);
            hasRetired.store(false, std::memory_order_relaxed);
        }
        if (owned != nullptr) {
            auto size = owned->size.load(std::memory_order_relaxed);
            // A publication that starts now may still read the old length: the places keep
            // their tombstones until they are used again.
            while (size > 0 && owned->At(size - 1).state.load(std::memory_order_relaxed) == &tombstone) {
                --size;
            }
            owned->size.store(size, std::memory_order_release);
        }
        return released;
    }

    void Terminate(std::exception_ptr failure) {
        ReadGuard guard(*this); // the nodes stay alive while their terminal events are delivered
        std::vector<Node*> taken;
        {
            std::lock_guard lock(mutex);
            if (stopped) {
                return;
            }
            stopped = true;
            error = failure;
            if (owned != nullptr) {
                for (std::uint32_t i = 0, n = owned->size.load(std::memory_order_relaxed); i < n; ++i) {
                    Entry& entry = owned->At(i);
                    if (entry.state.load(std::memory_order_relaxed) != &tombstone) {
                        taken.push_back(entry.node);
                        entry.state.store(&tombstone);
                    }
                }
                retired.insert(retired.end(), taken.begin(), taken.end());
                hasRetired.store(true);
            }
            observers.store(0, std::memory_order_release);
        }
        // Every observer gets the terminal event even when one of them throws; the first
        // exception is passed on afterwards.
        std::exception_ptr thrown;
        for (auto* node : taken) {
            try {
                if (failure) {
                    node->OnError(failure);
                } else {
                    node->OnCompleted();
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

    mutable SpinLock mutex; // held briefly: nothing but moving an observer in runs under it
    std::atomic<const List*> current{nullptr}; // read by publications without the lock
    std::atomic<std::uint32_t> depth{0};       // publications running now (nested ones included)
    std::atomic<bool> orphaned{false};         // no handle is left
    std::atomic<bool> hasRetired{false};
    std::atomic<std::size_t> observers{0}; // written under the lock
    List* owned = nullptr;                 // what `current` points to
    std::vector<Node*> retired;
    std::vector<List*> retiredLists;
    SubscriptionState tombstone; // disposed: marks a removed entry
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
