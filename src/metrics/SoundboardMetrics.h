#pragma once

#include "collections/Dictionary.h"
#include "metrics/BaseMetrics.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrin::Soundboard::Framework::Metrics {

// Reports the soundboard's screens and, when a game ends, one "Soundboard_EndOfGame" summary of every
// sound and track started since the previous summary. Main thread only.
class SoundboardMetrics {
public:
    // Volume and pitch of the channel when a play started.
    struct AudioData {
        AudioData(float volume, float pitch) : Volume(volume), Pitch(pitch) {}
        const float Volume;
        const float Pitch;
    };

    explicit SoundboardMetrics(std::shared_ptr<Base::Framework::Metrics::Domain::BaseMetrics> baseMetrics);

    void ShowStartMenu();
    void ShowGame();
    // The times-up screen, then the summary, after which gathering starts afresh.
    void ShowRetryMenu();

    void PlaySound(const std::string& id, float volume, float pitch);
    void PlayMusic(const std::string& id, float volume, float pitch);

private:
    using Plays = Base::Utils::collections::Dictionary<std::string, std::vector<AudioData>>;

    void LogEndOfGameEvent();

    std::shared_ptr<Base::Framework::Metrics::Domain::BaseMetrics> baseMetrics;
    // Enumerated in the order ids were first recorded since the last summary.
    Plays soundsPlayed;
    Plays musicsPlayed;
};

} // namespace Tavrin::Soundboard::Framework::Metrics
