#pragma once

#include "platform/engine/audio/AudioClip.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Runtime {

// Clips by asset name: the clip "click" is <audio folder>/click.wav, read once and shared. The
// audio folder is the one set here, else "audio" beside the current engine's Resources folder
// (assets/audio). Main thread only.
class AudioClips {
public:
    // The clip, or null after logging an error naming the file and the reason (not found,
    // malformed). A failed name is logged once and not retried until Clear().
    static std::shared_ptr<AudioClip> Load(std::string_view name);
    // Same, with the reason instead of a log line.
    static std::shared_ptr<AudioClip> TryLoad(std::string_view name, std::string& error);

    // Registers a clip made in memory under its name (tests, generated sounds).
    static void Add(std::shared_ptr<AudioClip> clip);
    static void Clear();

    static void SetDirectory(std::optional<std::filesystem::path> directory);
    static std::filesystem::path Directory();

    // Asset names are plain file names: no folders, no "." or "..", nothing empty.
    static bool IsValidName(std::string_view name);
};

} // namespace Platform::Runtime
