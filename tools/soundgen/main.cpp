// Writes every clip of the game into the folder given on the command line.
// Mono, 16 bit, 22050 Hz; loops have an exact length in samples and fold their tails back to the
// start, so they repeat without a seam.
#include "Synth.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace SoundGen;

namespace {

// Builds each clip as a float buffer and saves it as a WAV file. One function per clip layers
// voices from Synth.h or computes samples directly, and the table in main pairs it with a file
// name and a loop flag. main runs the recipes in order, normalizes each buffer, fades the ends of
// one-shots and writes the file. Because levels are normalized last, Mix gains only set the
// balance inside a clip. Music loops mix with wrap on into a buffer of fixed length.
constexpr double TwoPi = 2.0 * std::numbers::pi;

Buffer Boing() {
    Buffer b = SineSweep(180.0, 520.0, 0.45, 6.0);
    Buffer wobble = SineSweep(360.0, 1040.0, 0.45, 9.0);
    Mix(b, wobble, 0, 0.25f, false);
    return b;
}

Buffer BellClip() {
    Buffer b = Bell(NoteHz(76), 0.9, 1.4, 1.5);
    Mix(b, Bell(NoteHz(83), 0.8, 1.4, 0.8), 0, 0.4f, false);
    return b;
}

Buffer Pop() {
    Buffer b = SineSweep(300.0, 1400.0, 0.14, 20.0);
    Mix(b, SineSweep(900.0, 2400.0, 0.06, 40.0), 0, 0.3f, false);
    return b;
}

Buffer Laser() {
    return SquareSweep(1800.0, 220.0, 0.42, 5.0, 0.3);
}

Buffer Drum() {
    Buffer b = Kick(0.5);
    Mix(b, HiHat(0.05, 7), 0, 0.2f, false);
    return b;
}

// Three noise bursts 12 ms apart, each with its own seed (11, 12, 13), since equal seeds would
// repeat the same noise. The last runs from 0.024 s to 0.324 s, inside the 0.4 s buffer.
Buffer Clap() {
    Buffer b(static_cast<std::size_t>(Samples(0.4)));
    for (int i = 0; i < 3; ++i) {
        Mix(b, Snare(0.3, 11u + static_cast<std::uint32_t>(i)), static_cast<std::size_t>(Samples(0.012 * i)),
            0.6f, false);
    }
    return b;
}

Buffer Whistle() {
    Buffer b(static_cast<std::size_t>(Samples(0.7)));
    double phase = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        const double hz = 1200.0 + 500.0 * std::min(1.0, t / 0.25) + 30.0 * std::sin(TwoPi * 7.0 * t);
        // hz changes with every sample, so the phase is summed step by step; sin(TwoPi * hz * t)
        // would bend the pitch as hz moves.
        phase += TwoPi * hz / SampleRate;
        // Attack over 40 ms and release over the last 150 ms: the factor is 0.5 at t = 0.02 and
        // again at t = 0.625, where (0.7 - 0.625) / 0.15 = 0.5.
        const double env = std::min(1.0, t / 0.04) * std::min(1.0, (0.7 - t) / 0.15);
        b[i] = static_cast<float>(env * std::sin(phase));
    }
    return b;
}

Buffer Chime() {
    Buffer b(static_cast<std::size_t>(Samples(1.0)));
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        Mix(b, Bell(NoteHz(notes[i]), 0.7, 2.0, 1.0), static_cast<std::size_t>(Samples(0.08 * i)), 0.5f,
            false);
    }
    return b;
}

Buffer Coin() {
    Buffer b(static_cast<std::size_t>(Samples(0.45)));
    Mix(b, SquareSweep(NoteHz(83), NoteHz(83), 0.08, 4.0, 0.5), 0, 0.8f, false);
    // Starts as the first note ends and fills the rest of the buffer: 0.08 + 0.37 = 0.45 s. Equal
    // start and end pitches hold the sweep steady.
    Mix(b, SquareSweep(NoteHz(88), NoteHz(88), 0.37, 7.0, 0.5), static_cast<std::size_t>(Samples(0.08)), 0.8f,
        false);
    return b;
}

// Held sounds: every partial completes whole cycles over the loop, so the seam is inaudible.
Buffer HumLoop() {
    const double length = 1.0;
    Buffer b(static_cast<std::size_t>(Samples(length)));
    // Whole-number pitches are needed with a 1 s loop: 131 Hz makes 131 cycles and its overtones
    // 262 and 524, while 130.8 Hz would stop mid-cycle and click at the seam.
    const double chord[] = {131.0, 165.0, 196.0, 262.0};
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        const double tremolo = 0.85 + 0.15 * std::sin(TwoPi * 2.0 * t / length);
        double s = 0.0;
        for (double f : chord) {
            s += std::sin(TwoPi * f * t) + 0.4 * std::sin(TwoPi * 2.0 * f * t) +
                 0.15 * std::sin(TwoPi * 4.0 * f * t);
        }
        b[i] = static_cast<float>(tremolo * s);
    }
    return b;
}

Buffer HumEnd() {
    Buffer b = Pad({131.0, 165.0, 196.0, 262.0, 330.0}, 0.9, 0.005, 0.85);
    Mix(b, Bell(NoteHz(72), 0.9, 2.0, 0.6), 0, 0.5f, false);
    return b;
}

Buffer SirenLoop() {
    const double length = 1.2;
    Buffer b(static_cast<std::size_t>(Samples(length)));
    double phase = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        // Centre 700 Hz x 1.2 s = 840 whole cycles; the sweep itself integrates to zero over the loop.
        const double hz = 700.0 + 250.0 * std::sin(TwoPi * t / length);
        phase += TwoPi * hz / SampleRate;
        b[i] = static_cast<float>(std::sin(phase) + 0.2 * std::sin(2.0 * phase));
    }
    return b;
}

// Starts at 700 Hz, the pitch SirenLoop passes through at its seam, so it can follow the loop
// without a jump in pitch.
Buffer SirenEnd() {
    return SineSweep(700.0, 180.0, 0.8, 4.0);
}

struct Track {
    // Whole samples per beat keep loop lengths exact: 22050 * 60 / 105 = 12600 for the groove.
    int samplesPerBeat;
    int beats;
};

Buffer NewTrack(const Track& track) {
    return Buffer(static_cast<std::size_t>(track.samplesPerBeat) * static_cast<std::size_t>(track.beats));
}

// Turns a beat position into the nearest sample index: beat 1.5 at 12600 samples per beat gives
// 18900. The beat must not be negative, as the result is unsigned.
std::size_t At(const Track& track, double beat) {
    return static_cast<std::size_t>(std::lround(beat * track.samplesPerBeat));
}

// 105 bpm, one bar: kick, snare, hats and a walking bass.
Buffer Groove() {
    const Track t{12600, 4};
    Buffer b = NewTrack(t);
    for (int beat = 0; beat < 4; ++beat) {
        Mix(b, beat % 2 == 0 ? Kick(0.4) : Snare(0.25, 21u + static_cast<std::uint32_t>(beat)), At(t, beat),
            0.8f, true);
        Mix(b, HiHat(0.06, 31u + static_cast<std::uint32_t>(beat)), At(t, beat + 0.5), 0.35f, true);
    }
    const int bass[] = {40, 40, 43, 45, 47, 45, 43, 38};
    for (int i = 0; i < 8; ++i) {
        Mix(b, SoftBass(NoteHz(bass[i]), 0.26), At(t, i * 0.5), 0.55f, true);
    }
    Mix(b, Pluck(NoteHz(64), 0.5, 0.3, 41), At(t, 1.5), 0.3f, true);
    // Starts at sample 44100 and lasts about 11025 samples, so some 4725 run past the 50400-sample
    // loop and fold onto its start.
    Mix(b, Pluck(NoteHz(67), 0.5, 0.3, 42), At(t, 3.5), 0.3f, true);
    return b;
}

// 140 bpm, two bars of a bright arpeggio over a square bass.
Buffer Arcade() {
    const Track t{9450, 8};
    Buffer b = NewTrack(t);
    const int chords[2][3] = {{72, 76, 79}, {69, 72, 76}};
    for (int step = 0; step < 16; ++step) {
        const int* chord = chords[step / 8];
        // The three chord notes cycle against groups of four steps, whose last step jumps an
        // octave: step 3 plays 72 + 12 = 84, step 11 plays 76 + 12 = 88.
        const int note = chord[step % 3] + (step % 4 == 3 ? 12 : 0);
        Mix(b, SquareSweep(NoteHz(note), NoteHz(note), 0.2, 14.0, 0.25), At(t, step * 0.5), 0.35f, true);
    }
    for (int beat = 0; beat < 8; ++beat) {
        const int root = beat < 4 ? 48 : 45;
        Mix(b, SquareSweep(NoteHz(root), NoteHz(root), 0.3, 6.0, 0.5), At(t, beat), 0.4f, true);
        Mix(b, HiHat(0.04, 51u + static_cast<std::uint32_t>(beat)), At(t, beat + 0.5), 0.25f, true);
    }
    Mix(b, Kick(0.3), At(t, 0), 0.6f, true);
    Mix(b, Kick(0.3), At(t, 4), 0.6f, true);
    return b;
}

// 90 bpm in three: a soft pad under a plucked lullaby.
Buffer Lullaby() {
    const Track t{14700, 6};
    Buffer b = NewTrack(t);
    Mix(b, Pad({NoteHz(53), NoteHz(57), NoteHz(60)}, 2.0, 0.3, 0.6), At(t, 0), 0.35f, true);
    // A 2 s pad spans exactly three beats of 14700 samples, so this one begins where the first
    // ends and finishes with the loop.
    Mix(b, Pad({NoteHz(55), NoteHz(58), NoteHz(62)}, 2.0, 0.3, 0.6), At(t, 3), 0.35f, true);
    const int melody[] = {72, 69, 65, 70, 67, 62};
    for (int i = 0; i < 6; ++i) {
        Mix(b, Pluck(NoteHz(melody[i]), 0.9, 0.5, 61u + static_cast<std::uint32_t>(i)), At(t, i), 0.45f,
            true);
    }
    return b;
}

struct Recipe {
    const char* name;
    std::function<Buffer()> make;
    bool loop;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);

    const std::vector<Recipe> recipes = {
        {"boing", Boing, false},          {"bell", BellClip, false},      {"pop", Pop, false},
        {"laser", Laser, false},          {"drum", Drum, false},          {"clap", Clap, false},
        {"whistle", Whistle, false},      {"chime", Chime, false},        {"coin", Coin, false},
        {"hum_loop", HumLoop, true},      {"hum_end", HumEnd, false},     {"siren_loop", SirenLoop, true},
        {"siren_end", SirenEnd, false},   {"music_groove", Groove, true}, {"music_arcade", Arcade, true},
        {"music_lullaby", Lullaby, true},
    };
    int failures = 0;
    for (const auto& recipe : recipes) {
        Buffer buffer = recipe.make();
        Normalize(buffer, 0.8f);
        if (!recipe.loop) {
            FadeEdges(buffer, 0.004);
        }
        const auto path = (dir / (std::string(recipe.name) + ".wav")).string();
        // A failed write is counted and the remaining clips are still made; one failure is enough
        // for exit status 1.
        if (!WriteWav(path, buffer)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
            continue;
        }
        std::printf("%s: %.2f s%s\n", path.c_str(), static_cast<double>(buffer.size()) / SampleRate,
                    recipe.loop ? " (loop)" : "");
    }
    return failures == 0 ? 0 : 1;
}
