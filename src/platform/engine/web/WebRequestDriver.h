#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Runtime {

class WebRequest;

// Runs every transfer of the main thread on one libcurl multi handle. Pump() does the socket work
// that is ready without blocking and finishes completed transfers; the engine calls it once per frame.
class WebRequestDriver {
public:
    WebRequestDriver();
    ~WebRequestDriver();
    WebRequestDriver(const WebRequestDriver&) = delete;
    WebRequestDriver& operator=(const WebRequestDriver&) = delete;

    // The driver of the current Engine, made on first use, kept in the engine's context and pumped
    // by it once per frame; it ends with the engine. Throws std::logic_error without an engine.
    // Transfers still in flight when a driver ends finish as connection errors "The engine stopped".
    static std::shared_ptr<WebRequestDriver> ForCurrentEngine();

    void Pump();
    // Blocks until a transfer has socket activity, WakeUp() is called or the time is up; lets an
    // idle frame loop sleep instead of spinning. True when a WakeUp() (also one that came before the
    // call) ended it.
    bool Wait(int timeoutMilliseconds);
    // Any thread: ends a Wait() early (for instance after posting work to the main thread).
    void WakeUp();
    // Any thread: runs work on the main thread at the start of the next Pump(), before the transfers
    // move (so a transfer it starts moves in that frame), and ends a Wait(). Everything handed in
    // between two pumps runs together, in order; what is left when the driver ends is dropped.
    void Enqueue(std::function<void()> work);
    std::size_t ActiveTransfers() const { return active.size(); }

private:
    friend class WebRequest;
    void Start(const std::shared_ptr<WebRequest>& request);
    void Stop(WebRequest& request);
    // Takes the request out of the transfers in flight (null when it is not one of them).
    std::shared_ptr<WebRequest> TakeActive(WebRequest& request);
    // Ends one transfer taken out of the active list: frees its transport and finishes it as a
    // connection error with `text`.
    void EndTransfer(WebRequest& request, const char* text);
    void EndAll(const char* text);
    void* AcquireHandle();
    void ReleaseHandle(void* handle);

    std::exception_ptr RunIncoming();
    void PumpTransfers();

    void* multi = nullptr;
    std::mutex incomingMutex;
    std::vector<std::function<void()>> incoming;
    std::atomic<bool> hasIncoming{false};
    std::atomic<bool> waiting{false};
    std::atomic<unsigned> wakeRequests{0};
    std::vector<std::shared_ptr<WebRequest>> active;
    std::vector<void*> idleHandles;
};

} // namespace Platform::Runtime
