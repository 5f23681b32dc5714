/*
 * Decides after each frame whether start-up has failed, from two sources: a log sink that collects
 * errors and a probe that reads the current screen. Once a screen other than Loading is seen,
 * booted stays true and later errors no longer count.
 */
#include "app/StartupWatch.h"

#include "platform/engine/Log.h"

#include <iomanip>
#include <mutex>
#include <sstream>

namespace Tavrin::Zimble::App {

namespace Runtime = Platform::Runtime;

// Log sinks may be written from worker threads.
struct StartupWatch::ErrorSink final : Runtime::ILogSink {
    void Write(Runtime::LogLevel level, std::string_view message) override {
        if (level != Runtime::LogLevel::Error) {
            return;
        }
        std::lock_guard lock(mutex);
        last = std::string(message);
        // The first set-up failure is kept, while last is replaced by each error and only adds
        // detail to the timeout text.
        if (message.find("[ERROR] ") != std::string_view::npos && setupFailure.empty()) {
            setupFailure = last;
        }
    }
    std::string SetupFailure() {
        std::lock_guard lock(mutex);
        return setupFailure;
    }
    std::string LastError() {
        std::lock_guard lock(mutex);
        return last;
    }
    std::mutex mutex;
    std::string setupFailure;
    std::string last;
};

StartupWatch::StartupWatch(Runtime::Engine& engine, double timeoutSeconds)
    : engine(engine), timeoutSeconds(timeoutSeconds), probe(engine), errors(std::make_shared<ErrorSink>()) {
    Runtime::Log::AddSink(errors);
}

StartupWatch::~StartupWatch() {
    Runtime::Log::RemoveSink(errors);
}

std::optional<std::string> StartupWatch::Failure() {
    if (booted) {
        return std::nullopt;
    }
    if (auto failure = errors->SetupFailure(); !failure.empty()) {
        return failure;
    }
    const double now = engine.Clock().Time();
    // With the default limit, exactly 30.0 still waits; 30.04 gives "no start menu after 30.0 s",
    // plus the last error if there is one.
    if (now > timeoutSeconds) {
        std::ostringstream text;
        text << "no start menu after " << std::fixed << std::setprecision(1) << now << " s";
        if (const auto last = errors->LastError(); !last.empty()) {
            text << ": " << last;
        }
        return text.str();
    }
    booted = probe.Current() != Screen::Loading;
    return std::nullopt;
}

} // namespace Tavrin::Zimble::App
