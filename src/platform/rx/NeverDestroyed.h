#pragma once

#include <new>
#include <utility>

namespace Platform::Rx {

// Process-wide state built on first use and never destroyed. The thread pool's workers are not
// joined at exit, so whatever they may reach (the log, the scheduler slots, SDK instances, static
// signals) has to outlive the static destructors that run while they still work.
template <class T>
class NeverDestroyed {
public:
    template <class... Args>
    explicit NeverDestroyed(Args&&... args) {
        new (storage) T(std::forward<Args>(args)...);
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& Get() { return *std::launder(reinterpret_cast<T*>(storage)); }
    T& operator*() { return Get(); }
    T* operator->() { return &Get(); }

private:
    alignas(T) unsigned char storage[sizeof(T)];
};

} // namespace Platform::Rx
