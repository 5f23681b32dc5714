/*
 * Finds sound clips by name and remembers each outcome, failures included, in a map held by the
 * current EngineContext. Load and the field codec both go through TryLoad, which answers from the
 * map or else reads the WAV file and stores the clip or the error text. They differ in reporting:
 * Load logs a first failure, the codec hands the text to its FieldContext.
 */
#include "platform/engine/audio/AudioClips.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineContext.h"
#include "platform/engine/Log.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

namespace Platform::Runtime {

namespace {

struct Entry {
    std::shared_ptr<AudioClip> Clip;
    std::string Error;
};

struct State {
    std::map<std::string, Entry, std::less<>> entries;
    std::optional<std::filesystem::path> directory;
};

State& GetState() {
    return EngineContext::Current().Get<State>();
}

} // namespace

bool AudioClips::IsValidName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == '\0') {
            return false;
        }
    }
    return true;
}

// Names already in the map keep their result; a new folder affects later lookups of other names,
// or of all names after Clear.
void AudioClips::SetDirectory(std::optional<std::filesystem::path> directory) {
    GetState().directory = std::move(directory);
}

std::filesystem::path AudioClips::Directory() {
    const State& state = GetState();
    if (state.directory) {
        return *state.directory;
    }
    // With a resource root of assets/Resources this gives assets/audio.
    if (Engine* engine = Engine::CurrentOrNull()) {
        return engine->Assets().Root().parent_path() / "audio";
    }
    return std::filesystem::path("assets") / "audio";
}

std::shared_ptr<AudioClip> AudioClips::TryLoad(std::string_view name, std::string& error) {
    State& state = GetState();
    // The map is searched before the name is checked, so a clip registered by Add is found even
    // under a name IsValidName refuses.
    if (auto it = state.entries.find(name); it != state.entries.end()) {
        error = it->second.Error;
        return it->second.Clip;
    }
    Entry entry;
    if (!IsValidName(name)) {
        entry.Error = "invalid audio clip name '" + std::string(name) + "'";
    } else {
        try {
            entry.Clip =
                AudioClip::LoadWavFile(Directory() / (std::string(name) + ".wav"), std::string(name));
        } catch (const std::exception& e) {
            entry.Error = e.what();
        }
    }
    error = entry.Error;
    auto clip = entry.Clip;
    state.entries.emplace(std::string(name), std::move(entry));
    return clip;
}

std::shared_ptr<AudioClip> AudioClips::Load(std::string_view name) {
    State& state = GetState();
    // Must be taken before TryLoad, which adds the entry: asked afterwards it would be true for
    // every name and no failure would be logged.
    const bool known = state.entries.contains(name);
    std::string error;
    auto clip = TryLoad(name, error);
    if (!clip && !known) {
        Log::Error(error);
    }
    return clip;
}

void AudioClips::Add(std::shared_ptr<AudioClip> clip) {
    if (clip) {
        // Assignment replaces an earlier entry, so a name that failed before now yields this clip.
        GetState().entries[clip->Name()] = Entry{clip, {}};
    }
}

void AudioClips::Clear() {
    GetState().entries.clear();
}

bool FieldCodec<std::shared_ptr<AudioClip>>::Read(const nlohmann::json& value,
                                                  std::shared_ptr<AudioClip>& out, FieldContext& context) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    if (!value.is_string()) {
        context.Error("expected an audio clip name, found " + FieldCodecDetail::Describe(value));
        return false;
    }
    std::string error;
    // A remembered failure is still reported for each field that names the clip, but a later Load
    // of that name then logs nothing.
    auto clip = AudioClips::TryLoad(value.get<std::string>(), error);
    if (!clip) {
        context.Error(error);
        return false;
    }
    out = std::move(clip);
    return true;
}

} // namespace Platform::Runtime
