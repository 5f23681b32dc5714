#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Runtime {

// What would otherwise be process-wide: registries, instance slots, static streams, the audio and
// web services. Each subsystem keeps its state in a slot of its own type, made on first use and
// destroyed with the context, in the reverse order of making.
//
// The Engine owns the context: Current() is the running engine's. While no engine runs, Current()
// is a context waiting for the next engine, which takes it over (so what a program sets up before
// making its engine — prefs, analytics, registered types — is the engine's). When the engine ends,
// its context and everything in it end too: a later engine starts from nothing.
//
// Get() and Find() may be called from any thread; what a slot holds guards itself.
class EngineContext {
public:
    EngineContext() = default;
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // The running engine's context, or the one the next engine takes over.
    static EngineContext& Current();

    // The slot of type T (default-built on first use).
    template <class T>
    T& Get() {
        return *static_cast<T*>(GetOrMake(TypeIndex<T>(), &Make<T>));
    }
    // The slot of type T, or null when nothing made it yet.
    template <class T>
    T* Find() {
        return static_cast<T*>(FindSlot(TypeIndex<T>()));
    }

private:
    friend class Engine;
    struct Slot {
        virtual ~Slot() = default;
        virtual void* Value() = 0;
    };
    template <class T>
    struct Holder final : Slot {
        Holder() : value() {}
        T value;
        void* Value() override { return &value; }
    };
    using MakeSlot = std::unique_ptr<Slot> (*)();
    template <class T>
    static std::unique_ptr<Slot> Make() {
        return std::make_unique<Holder<T>>();
    }

    static std::size_t NextTypeIndex();
    template <class T>
    static std::size_t TypeIndex() {
        static const std::size_t index = NextTypeIndex();
        return index;
    }

    void* GetOrMake(std::size_t index, MakeSlot make);
    void* FindSlot(std::size_t index);

    // The engine takes the waiting context over (or a new one) and gives it back to end it.
    static std::unique_ptr<EngineContext> TakeForEngine();
    static void EndOfEngine(std::unique_ptr<EngineContext> context);

    // Recursive: a slot's constructor or destructor may use other slots.
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<Slot>> slots; // by type index
    std::vector<std::size_t> made;            // type indices, in the order their slots were made
};

} // namespace Platform::Runtime
