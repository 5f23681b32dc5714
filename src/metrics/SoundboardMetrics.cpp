/*
 * Gathers the volume and pitch of each started sound and track, and reports them through the hub
 * as one event per game. PlaySound and PlayMusic fill two separate dictionaries by id, and
 * ShowRetryMenu reports its screen, then sends the summary and empties both. The other screen
 * methods leave the gathered plays alone.
 */
#include "metrics/SoundboardMetrics.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Tavrin::Soundboard::Framework::Metrics {

namespace {

using Base::Framework::Metrics::Domain::Properties;

// Writes three properties per id. Two plays of "horn" at volumes 0.5 and 1.0 with the prefix
// "sound_" give sound_horn_count 2 and sound_horn_avg_volume 0.75. The prefix keeps a sound and a
// track with the same id apart.
template <class Plays>
void AddSummary(Properties& properties, const Plays& plays, const std::string& prefix) {
    for (const auto& [id, list] : plays) {
        double volume = 0.0;
        double pitch = 0.0;
        for (const auto& play : list) {
            volume += play.Volume;
            pitch += play.Pitch;
        }
        // Not zero, since PlaySound and PlayMusic add a play right after creating a list; an empty
        // list would make both averages 0/0.
        const auto count = static_cast<double>(list.size());
        // A count past the 32-bit range saturates rather than wraps.
        const auto plays32 = static_cast<std::int32_t>(
            std::min<std::size_t>(list.size(), std::numeric_limits<std::int32_t>::max()));
        properties.Set(prefix + id + "_count", plays32);
        properties.Set(prefix + id + "_avg_volume", static_cast<float>(volume / count));
        properties.Set(prefix + id + "_avg_pitch", static_cast<float>(pitch / count));
    }
}

} // namespace

SoundboardMetrics::SoundboardMetrics(std::shared_ptr<Base::Framework::Metrics::Domain::BaseMetrics> hub)
    : baseMetrics(std::move(hub)) {
    if (!baseMetrics) {
        throw std::invalid_argument("SoundboardMetrics needs the metrics hub");
    }
}

void SoundboardMetrics::ShowStartMenu() {
    baseMetrics->SetCurrentScreen("Base_MenuStart");
}

void SoundboardMetrics::ShowGame() {
    baseMetrics->SetCurrentScreen("Base_Game");
}

void SoundboardMetrics::ShowRetryMenu() {
    baseMetrics->SetCurrentScreen("Base_MenuTimeUp");
    LogEndOfGameEvent();
}

void SoundboardMetrics::PlaySound(const std::string& id, float volume, float pitch) {
    soundsPlayed.GetOrAdd(id).emplace_back(volume, pitch);
}

void SoundboardMetrics::PlayMusic(const std::string& id, float volume, float pitch) {
    musicsPlayed.GetOrAdd(id).emplace_back(volume, pitch);
}

void SoundboardMetrics::LogEndOfGameEvent() {
    Properties properties;
    AddSummary(properties, soundsPlayed, "sound_");
    AddSummary(properties, musicsPlayed, "music_");
    // Sent even when nothing was played, then with no properties.
    baseMetrics->LogEvent("Soundboard_EndOfGame", properties);
    // Cleared only after the hub returns: if an adapter throws, the plays stay and count towards
    // the next summary.
    soundsPlayed.Clear();
    musicsPlayed.Clear();
}

} // namespace Tavrin::Soundboard::Framework::Metrics
