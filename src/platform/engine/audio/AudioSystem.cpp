/*
 * Keeps the audio output of the current EngineContext and has an engine drive it once per frame.
 * Output makes a NullAudioOutput when none is set, so its callers get a non-null pointer. Attach
 * registers a frame service that passes on the pause state and the frame's delta.
 */
#include "platform/engine/audio/AudioSystem.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineContext.h"
#include "platform/engine/audio/NullAudioOutput.h"

namespace Platform::Runtime {

namespace {

struct State {
    std::shared_ptr<AudioOutput> output;
    // The engine's frame services die with it; the token they hold tells us when that happened,
    // so a new engine (possibly at the same address) gets attached again.
    Engine* attachedEngine = nullptr;
    std::weak_ptr<void> attachedToken;
};

State& GetState() {
    return EngineContext::Current().Get<State>();
}

} // namespace

std::shared_ptr<AudioOutput> AudioSystem::Output() {
    State& state = GetState();
    if (!state.output) {
        state.output = std::make_shared<NullAudioOutput>();
    }
    return state.output;
}

void AudioSystem::SetOutput(std::shared_ptr<AudioOutput> output) {
    GetState().output = output ? std::move(output) : std::make_shared<NullAudioOutput>();
}

std::shared_ptr<NullAudioOutput> AudioSystem::InstallNullOutput() {
    auto output = std::make_shared<NullAudioOutput>();
    SetOutput(output);
    return output;
}

void AudioSystem::Attach(Engine& engine) {
    State& state = GetState();
    if (state.attachedEngine == &engine && !state.attachedToken.expired()) {
        return;
    }
    auto token = std::make_shared<int>(0);
    state.attachedEngine = &engine;
    state.attachedToken = token;
    Engine* owner = &engine;
    // Once Attach returns, only the stored service owns the token, so attachedToken expires when
    // the engine drops that service.
    engine.AddFrameService([token, owner] {
        const bool paused = Application::IsPaused();
        // Fetched anew every frame, so an output installed after Attach is the one driven.
        auto output = Output();
        output->SetPaused(paused);
        // The delta of a paused frame is dropped, not saved up for the resume.
        if (!paused) {
            output->Update(owner->Clock().UnscaledDeltaTime());
        }
    });
}

} // namespace Platform::Runtime
