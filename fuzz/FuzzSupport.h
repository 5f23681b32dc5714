#pragma once

// What every fuzz target here needs: a quiet log, a scratch folder, an abort that libFuzzer reports,
// and an engine loading the input as the "fuzz" scene.

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace Fuzz {

// A folder of this run's own, removed at exit. /dev/shm when there: every write is fsync'ed.
inline const std::filesystem::path& Folder(const std::string& name) {
    static const std::filesystem::path folder = [&name] {
        Platform::Runtime::Log::SetSinks({}); // thousands of error lines per second help nobody
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto path = base / ("zimble-" + name + "-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(folder); });
        return path;
    }();
    return folder;
}

inline void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// One engine for the whole run, its types registered once, building only the "fuzz" scene.
template <typename RegisterTypes>
Platform::Runtime::Engine& SceneEngine(RegisterTypes registerTypes) {
    static Platform::Runtime::Engine* engine = [&registerTypes] {
        Platform::Runtime::Log::SetSinks({});
        registerTypes();
        static Platform::Runtime::Engine instance;
        instance.Scenes().SetBuildList({"fuzz"});
        return &instance;
    }();
    return *engine;
}

} // namespace Fuzz
