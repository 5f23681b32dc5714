// Push messages dropped into the data folder: any bytes parse into a message or are refused with a
// reason, never crash, and a refused file is set aside rather than read again at every start.
// Run: build-fuzz/fuzzers/push -max_total_time=60 NEW_DIR fuzz/push/corpus

#include "FuzzSupport.h"
#include "platform/sdk/PushMessaging.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Platform::Sdk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = Fuzz::Folder("push");
    const std::string text(reinterpret_cast<const char*>(data), size);
    PushMessage message;
    std::string error;
    const bool parsed = PushMessaging::ParseMessage(text, message, error);
    Fuzz::Check(parsed == error.empty());

    // The drop folder: the file is delivered (and removed) or set aside, either way gone.
    static const auto messaging = [] {
        auto made = std::make_shared<PushMessaging>(PushOptions{Fuzz::Folder("push")});
        made->AddMessageReceived([](const PushMessage&) {});
        return made;
    }();
    std::ofstream(folder / "drop.json", std::ios::binary | std::ios::trunc) << text;
    Fuzz::Check(messaging->PollDropFolder() == 1);
    Fuzz::Check(!std::filesystem::exists(folder / "drop.json"));
    // Files over 64 KB are set aside unread.
    Fuzz::Check(std::filesystem::exists(folder / "drop.bad") != (parsed && size <= 64 * 1024));
    std::filesystem::remove(folder / "drop.bad");
    return 0;
}
