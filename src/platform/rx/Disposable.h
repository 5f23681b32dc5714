#pragma once

#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Platform::Rx {

// Something that can be ended. Dispose() must be idempotent and safe from any thread.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

// A copyable handle to a disposable (copies share it). Dropping the handle does NOT dispose:
// a subscription whose handle is thrown away keeps running (use ScopedDisposable or a
// CompositeDisposable member to tie it to an owner).
class Disposable {
public:
    constexpr Disposable() noexcept = default;

    template <class D>
    requires std::derived_from<D, IDisposable> Disposable(std::shared_ptr<D> targetIn)
    noexcept : target(std::move(targetIn)) {}

    // A handle whose Dispose() does nothing.
    static Disposable Empty() noexcept { return {}; }
    // Runs the action on the first Dispose() only.
    static Disposable Create(std::function<void()> action);

    void Dispose() const {
        if (target) {
            target->Dispose();
        }
    }
    bool IsEmpty() const noexcept { return target == nullptr; }
    const std::shared_ptr<IDisposable>& Target() const noexcept { return target; }

    friend bool operator==(const Disposable& a, const Disposable& b) noexcept { return a.target == b.target; }

private:
    std::shared_ptr<IDisposable> target;
};

// Disposes its handle when it goes out of scope. Move-only.
class ScopedDisposable {
public:
    ScopedDisposable() noexcept = default;
    ScopedDisposable(Disposable handleIn) noexcept : handle(std::move(handleIn)) {}
    ScopedDisposable(ScopedDisposable&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    ScopedDisposable& operator=(ScopedDisposable&& other) noexcept;
    ScopedDisposable(const ScopedDisposable&) = delete;
    ScopedDisposable& operator=(const ScopedDisposable&) = delete;
    ~ScopedDisposable() { handle.Dispose(); }

    void Dispose() { std::exchange(handle, {}).Dispose(); }
    // Gives the handle back without disposing it.
    Disposable Release() noexcept { return std::exchange(handle, {}); }

private:
    Disposable handle;
};

// A thread-safe group. Items added after Dispose() are disposed at once. It also disposes its
// items when destroyed, so a member CompositeDisposable ends its owner's subscriptions.
class CompositeDisposable final : public IDisposable {
public:
    CompositeDisposable() = default;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable() override { Dispose(); }

    void Add(Disposable item);
    // Removes the item and disposes it; false when it was not in the group.
    bool Remove(const Disposable& item);
    // Disposes and removes every item; the group stays usable.
    void Clear();
    void Dispose() override;
    bool IsDisposed() const noexcept { return disposed.load(std::memory_order_acquire); }
    std::size_t Count() const;

private:
    mutable std::mutex mutex;
    std::atomic<bool> disposed{false};
    std::vector<Disposable> items;
};

// Holds one disposable at a time: setting a new one disposes the previous one; after Dispose()
// every new one is disposed at once. Also disposes when destroyed.
class SerialDisposable final : public IDisposable {
public:
    SerialDisposable() = default;
    SerialDisposable(const SerialDisposable&) = delete;
    SerialDisposable& operator=(const SerialDisposable&) = delete;
    ~SerialDisposable() override { Dispose(); }

    void Set(Disposable item);
    Disposable Get() const;
    void Dispose() override;
    bool IsDisposed() const noexcept { return disposed.load(std::memory_order_acquire); }

private:
    mutable std::mutex mutex;
    std::atomic<bool> disposed{false};
    Disposable current;
};

} // namespace Platform::Rx
