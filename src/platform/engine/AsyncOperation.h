#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Runtime {

// Something that finishes on a later frame (a scene load, a web transfer). Main thread only.
// Routines can co_await a std::shared_ptr<AsyncOperation> (or of a derived type).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool IsDone() const { return done; }
    float Progress() const { return done ? 1.0f : progress; }
    // Empty unless the operation was refused or failed.
    const std::string& Error() const { return error; }
    bool Failed() const { return !error.empty(); }

    // Runs once when the operation completes; at once if it already has.
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // For the producer. Completing twice is ignored.
    void SetProgress(float value) { progress = value; }
    void Complete(std::string errorText = {});

private:
    bool done = false;
    float progress = 0.0f;
    std::string error;
    std::vector<std::function<void(AsyncOperation&)>> callbacks;
};

} // namespace Platform::Runtime
