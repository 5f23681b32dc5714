#pragma once

#include "platform/engine/audio/AudioOutput.h"

#include <memory>

namespace Platform::Runtime {

class Engine;

// The process-wide audio output (like the sound device it stands for). Until one is installed, a
// NullAudioOutput is made on first use, so headless runs need no set-up. Main thread only.
class AudioSystem {
public:
    static std::shared_ptr<AudioOutput> Output();
    // Null puts back a fresh NullAudioOutput. Voices started on the previous output stay with it.
    static void SetOutput(std::shared_ptr<AudioOutput> output);
    // Installs a new NullAudioOutput and returns it (tests).
    static std::shared_ptr<class NullAudioOutput> InstallNullOutput();

    // Makes the engine advance the output once per frame (frame-services step) by the unscaled
    // delta, holding it while the application is paused. Idempotent per engine; every audio
    // channel calls it when created, so only code that drives an output without channels needs it.
    static void Attach(Engine& engine);
};

} // namespace Platform::Runtime
