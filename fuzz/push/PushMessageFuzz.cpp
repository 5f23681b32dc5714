// Push messages dropped into the data folder: any bytes parse into a message or are refused with a
// reason, never crash, and a refused file is set aside rather than read again at every start.
// Run: build-fuzz/fuzzers/push -max_total_time=60 NEW_DIR fuzz/push/corpus

#include "platform/engine/Log.h"
#include "platform/sdk/PushMessaging.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Platform::Sdk;

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        Platform::Runtime::Log::SetSinks({});
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto path = base / ("zimble-push-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return path;
    }();
    return folder;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    PushMessage message;
    std::string error;
    const bool parsed = PushMessaging::ParseMessage(text, message, error);
    Check(parsed == error.empty());

    // The drop folder: the file is delivered (and removed) or set aside, either way gone.
    static const auto messaging = [] {
        auto made = std::make_shared<PushMessaging>(PushOptions{Folder()});
        made->AddMessageReceived([](const PushMessage&) {});
        return made;
    }();
    std::ofstream(Folder() / "drop.json", std::ios::binary | std::ios::trunc) << text;
    Check(messaging->PollDropFolder() == 1);
    Check(!std::filesystem::exists(Folder() / "drop.json"));
    // Files over 64 KB are set aside unread.
    Check(std::filesystem::exists(Folder() / "drop.bad") != (parsed && size <= 64 * 1024));
    std::filesystem::remove(Folder() / "drop.bad");
    return 0;
}
