#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/FrameClock.h"
#include "platform/engine/Log.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace EngineTest {

using namespace Platform::Runtime;

// A shared list of what happened, in order.
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// One engine per test, the log captured, the trace cleared.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() { Trace().clear(); }
    ~EngineFixture() override { Trace().clear(); }

    ScopedLogCapture log;
    Engine engine;
};

// A fresh folder under the system temp dir, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() /
               ("zimble-engine-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// label + the current frame number ("f" -> "f3").
inline std::string AtFrame(std::string label) {
    label.append(std::to_string(Platform::Runtime::Time::FrameCount()));
    return label;
}

inline std::filesystem::path SourceDir() {
    const char* dir = std::getenv("ZIMBLE_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

} // namespace EngineTest
