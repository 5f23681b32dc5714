#pragma once

#include "platform/engine/EngineObject.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Platform::Runtime {

// Thrown when a dead or empty Ref is dereferenced.
class MissingReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Weak handle to a scene object or component. operator bool is the engine's null test: false when
// empty or when the engine has destroyed the target. Dereferencing a dead handle throws
// MissingReferenceException instead of touching freed memory. Safe to copy on any thread; the
// target itself may only be used on the main thread.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr(target), life(target ? target->Life() : nullptr) {}
    Ref(T& target) : ptr(&target), life(target.Life()) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : ptr(other.Get()), life(ptr ? other.LifeOf() : nullptr) {}

    explicit operator bool() const { return ptr && life && life->Alive.load(std::memory_order_acquire); }
    // The target, or nullptr if it is gone.
    T* Get() const { return *this ? ptr : nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    // Typed view of the same target (empty if it is not a U or is gone).
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    void Reset() {
        ptr = nullptr;
        life.reset();
    }

    // Dead and empty handles compare equal, like the engine's null test.
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return static_cast<const void*>(a.Get()) == static_cast<const void*>(b.Get());
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

    const std::shared_ptr<LifeToken>& LifeOf() const { return life; }

private:
    T& Checked() const {
        if (!*this) {
            throw MissingReferenceException(
                "The object has been destroyed but you are still trying to access it.");
        }
        return *ptr;
    }

    T* ptr = nullptr;
    std::shared_ptr<LifeToken> life;
};

} // namespace Platform::Runtime
