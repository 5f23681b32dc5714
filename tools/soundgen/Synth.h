#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SoundGen {

constexpr int SampleRate = 22050;

// A mono buffer of float samples in [-1, 1].
using Buffer = std::vector<float>;

// Small deterministic noise source, so every run writes the same bytes.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1u) {}
    float Next();

private:
    std::uint32_t state;
};

int Samples(double seconds);
double NoteHz(int midiNote);

// Adds `voice` into `target` at `offset`; with `wrap` the tail folds back to the start (clean loops).
void Mix(Buffer& target, const Buffer& voice, std::size_t offset, float gain, bool wrap);
void Normalize(Buffer& buffer, float peak);
// Short fades at both ends against clicks (one-shots only; loops must stay continuous).
void FadeEdges(Buffer& buffer, double seconds);

// Voices
Buffer Pluck(double hz, double seconds, double brightness, std::uint32_t seed);
Buffer Bell(double hz, double seconds, double ratio, double index);
Buffer SineSweep(double fromHz, double toHz, double seconds, double decay);
Buffer SquareSweep(double fromHz, double toHz, double seconds, double decay, double duty);
Buffer Kick(double seconds);
Buffer Snare(double seconds, std::uint32_t seed);
Buffer HiHat(double seconds, std::uint32_t seed);
Buffer Pad(const std::vector<double>& hz, double seconds, double attack, double release);
Buffer SoftBass(double hz, double seconds);

// 16-bit PCM mono WAV.
bool WriteWav(const std::string& path, const Buffer& buffer);

} // namespace SoundGen
