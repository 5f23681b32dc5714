#pragma once

#include "platform/rx/SpinLock.h"
#include "platform/rx/SubscriptionState.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace Platform::Rx::Detail {

// What a subject keeps per subscriber: the observer chain, behind the calls that do not
// depend on the element type (those are compiled once, in the library).
class SubjectNodeBase {
public:
    // The terminal calls ask "disposed?" themselves.
    virtual void OnError(std::exception_ptr error) = 0;
    virtual void OnCompleted() = 0;
    // Destroys the node and the observer in it, wherever the node was built.
    virtual void Release() noexcept = 0;

protected:
    ~SubjectNodeBase() = default;
};

template <class T>
class SubjectNode : public SubjectNodeBase {
public:
    // The subject has asked "disposed?" just before.
    virtual void OnNext(const T& value) = 0;

protected:
    ~SubjectNode() = default;
};

// The observer list of a subject. Publication reads it without a lock and without copying it.
// The list grows in place: a publication reads the length once, so a subscriber added meanwhile
// waits for the next element. A removed observer leaves a tombstone behind; its node is
// destroyed at once when no publication is running, else when the last one ends. Tombstones at
// the end are reused, the others are dropped when the list has to grow.
class SubjectCore final : public IObserverList {
public:
    struct Entry {
        std::atomic<const SubscriptionState*> state; // kept alive by the node's observer
        SubjectNodeBase* node;
    };
    // The entries follow the header in one allocation.
    struct List {
        std::atomic<std::uint32_t> size{0};
        std::uint32_t capacity = 0;
        static List* Allocate(std::uint32_t capacity);
        static void Free(List* list) noexcept;
        Entry& At(std::uint32_t i) noexcept { return reinterpret_cast<Entry*>(this + 1)[i]; }
        const Entry& At(std::uint32_t i) const noexcept {
            return reinterpret_cast<const Entry*>(this + 1)[i];
        }
    };

    // A subscriber may drop the last handle of the subject that is delivering to it (its owner
    // was destroyed by the handler): the core then outlives that publication and is freed by it.
    static std::shared_ptr<SubjectCore> Make();

    SubjectCore();
    SubjectCore(const SubjectCore&) = delete;
    SubjectCore& operator=(const SubjectCore&) = delete;
    ~SubjectCore();

    // Publications never run on two threads at once, so only the publishing thread changes
    // `depth`: entering takes the one full barrier a publication needs (a writer that changes
    // the list afterwards sees the reader, or the reader sees the change), leaving is a plain
    // release store.
    class ReadGuard {
    public:
        explicit ReadGuard(SubjectCore& owner) noexcept : core(owner), outer(owner.depth.fetch_add(1)) {}
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;
        ~ReadGuard() {
            core.depth.store(outer, std::memory_order_release);
            if (outer == 0 && (core.orphaned.load(std::memory_order_relaxed) || core.hasRetired.load())) {
                core.Leave();
            }
        }

    private:
        SubjectCore& core;
        std::uint32_t outer;
    };

    // For a publication inside a ReadGuard: the list to read (null when empty).
    const List* Current() const noexcept { return current.load(); }

    // Adds the node of `state`. When the subject has ended the node gets that end at once; when
    // the subscription is already disposed it is dropped. Either way it is then released.
    void Join(const SubscriptionState& state, SubjectNodeBase* node);
    void RemoveObserversOf(const SubscriptionState& state) override;
    void Terminate(std::exception_ptr failure);
    bool HasObservers() const noexcept { return observers.load(std::memory_order_acquire) != 0; }

private:
    struct Released;
    void Leave();
    void Append(const SubscriptionState* state, SubjectNodeBase* node);
    std::uint32_t Grow(std::uint32_t size);
    void Collect(Released& released);

    mutable SpinLock mutex;                    // held briefly: no observer code runs under it
    std::atomic<const List*> current{nullptr}; // read by publications without the lock
    std::atomic<std::uint32_t> depth{0};       // publications running now (nested ones included)
    std::atomic<bool> orphaned{false};         // no handle is left
    std::atomic<bool> hasRetired{false};
    std::atomic<std::size_t> observers{0}; // written under the lock
    List* owned = nullptr;                 // what `current` points to
    std::vector<SubjectNodeBase*> retired;
    std::vector<List*> retiredLists;
    SubscriptionState tombstone; // disposed: marks a removed entry
    bool stopped = false;
    std::exception_ptr error;
};

} // namespace Platform::Rx::Detail
