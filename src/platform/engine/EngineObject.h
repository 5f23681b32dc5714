#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Runtime {

// Shared between an object and every Ref to it; cleared when the engine destroys the object.
struct LifeToken {
    std::atomic<bool> Alive{true};
};

// Base of scene objects and components: identity, name and the liveness that Ref tests.
class EngineObject {
public:
    virtual ~EngineObject();
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    // Unique for the life of the process, never 0.
    std::uint64_t InstanceId() const { return instanceId; }
    // False once the engine has destroyed the object (the engine's null test).
    bool IsAlive() const { return life->Alive.load(std::memory_order_acquire); }
    const std::shared_ptr<LifeToken>& Life() const { return life; }

protected:
    friend class EngineInternals;
    EngineObject();
    void MarkDead() { life->Alive.store(false, std::memory_order_release); }

private:
    std::shared_ptr<LifeToken> life;
    std::uint64_t instanceId;
};

} // namespace Platform::Runtime
