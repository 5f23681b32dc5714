#include "platform/rx/SubjectCore.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

namespace Platform::Rx::Detail {

// Nodes and lists nobody reads any more, destroyed after the lock is released, so that an
// observer's destructor may use the subject again.
struct SubjectCore::Released {
    SubjectNodeBase* single = nullptr;
    std::vector<SubjectNodeBase*> nodes;
    std::vector<List*> lists;

    Released() = default;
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

SubjectCore::List* SubjectCore::List::Allocate(std::uint32_t capacity) {
    void* memory = ::operator new(sizeof(List) + capacity * sizeof(Entry));
    auto* list = new (memory) List;
    list->capacity = capacity;
    for (std::uint32_t i = 0; i < capacity; ++i) {
        new (&list->At(i)) Entry{{nullptr}, nullptr};
    }
    return list;
}

void SubjectCore::List::Free(List* list) noexcept {
    list->~List();
    ::operator delete(list);
}

std::shared_ptr<SubjectCore> SubjectCore::Make() {
    return std::shared_ptr<SubjectCore>(std::make_unique<SubjectCore>().release(), [](SubjectCore* core) {
        // Only the publishing thread itself can drop the last handle during a publication.
        core->orphaned.store(true, std::memory_order_relaxed);
        if (core->depth.load(std::memory_order_relaxed) == 0) {
            std::unique_ptr<SubjectCore> last(core);
        }
    });
}

SubjectCore::SubjectCore() {
    tombstone.Dispose();
}

SubjectCore::~SubjectCore() {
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

void SubjectCore::Leave() {
    if (orphaned.load(std::memory_order_relaxed)) {
        // The last handle went away during this publication: the core is ours to free.
        std::unique_ptr<SubjectCore> last(this);
        return;
    }
    Released released;
    std::lock_guard lock(mutex);
    Collect(released);
}

void SubjectCore::Join(const SubscriptionState& state, SubjectNodeBase* node) {
    bool ended = false;
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex);
        if (stopped) {
            ended = true;
            failure = error;
        } else if (!state.IsDisposed()) {
            Append(&state, node);
            return;
        }
    }
    struct ReleaseAtEnd {
        SubjectNodeBase* node;
        ~ReleaseAtEnd() { node->Release(); }
    } releaseAtEnd{node};
    if (!ended) {
        return; // disposed already: the node is not needed
    }
    if (failure) {
        node->OnError(failure);
    } else {
        node->OnCompleted();
    }
}

void SubjectCore::RemoveObserversOf(const SubscriptionState& state) {
    Released released;
    std::lock_guard lock(mutex);
    if (owned == nullptr) {
        return;
    }
    std::vector<SubjectNodeBase*> more;
    SubjectNodeBase* first = nullptr;
    for (std::uint32_t i = 0, n = owned->size.load(std::memory_order_relaxed); i < n; ++i) {
        Entry& entry = owned->At(i);
        if (entry.state.load(std::memory_order_relaxed) == &state) {
            entry.state.store(&tombstone);
            observers.store(observers.load(std::memory_order_relaxed) - 1, std::memory_order_release);
            if (first == nullptr) {
                first = entry.node;
            } else {
                more.push_back(entry.node);
            }
        }
    }
    if (first == nullptr) {
        return;
    }
    if (depth.load() == 0) {
        Collect(released);
        released.single = first;
        released.nodes.insert(released.nodes.end(), more.begin(), more.end());
    } else {
        retired.push_back(first);
        retired.insert(retired.end(), more.begin(), more.end());
        hasRetired.store(true);
    }
}

// Under the lock.
void SubjectCore::Append(const SubscriptionState* state, SubjectNodeBase* node) {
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

// Under the lock: moves the live entries to a list with room for more and returns their count.
// Publications still reading the old list keep it until they end.
std::uint32_t SubjectCore::Grow(std::uint32_t size) {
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

// Under the lock: what no publication can still be reading; the tombstones at the end of the
// list become free places again.
void SubjectCore::Collect(Released& released) {
    if (depth.load() != 0) {
        return;
    }
    if (hasRetired.load(std::memory_order_relaxed)) {
        released.nodes.swap(retired);
        released.lists.swap(retiredLists);
        hasRetired.store(false, std::memory_order_relaxed);
    }
    if (owned != nullptr) {
        // A publication that starts now may still read the old length: the places keep their
        // tombstones until they are used again.
        auto size = owned->size.load(std::memory_order_relaxed);
        while (size > 0 && owned->At(size - 1).state.load(std::memory_order_relaxed) == &tombstone) {
            --size;
        }
        owned->size.store(size, std::memory_order_release);
    }
}

void SubjectCore::Terminate(std::exception_ptr failure) {
    ReadGuard guard(*this); // the nodes stay alive while their terminal events are delivered
    std::vector<SubjectNodeBase*> taken;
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
    // Every observer gets the terminal event even when one of them throws; the first exception
    // is passed on afterwards.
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

} // namespace Platform::Rx::Detail
