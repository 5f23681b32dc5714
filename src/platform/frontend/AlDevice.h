#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Platform::Frontend {

// An OpenAL Soft device with its one context: the default playback device, or a loopback device
// whose mix is pulled by the caller (deterministic, needs no sound card).
class AlDevice {
public:
    // The system's default playback device, or nullptr with the reason in `failure`.
    static std::unique_ptr<AlDevice> OpenDefault(std::string& failure);
    // A loopback device mixing stereo 32-bit float frames at `sampleRate`; throws when the
    // loopback extension is missing.
    static std::unique_ptr<AlDevice> OpenLoopback(int sampleRate = 44100);

    AlDevice(const AlDevice&) = delete;
    AlDevice& operator=(const AlDevice&) = delete;
    ~AlDevice();

    bool IsLoopback() const { return loopback; }
    int SampleRate() const { return sampleRate; }
    std::string Name() const;

    // Makes this device's context the current one (OpenAL state is per current context).
    void MakeCurrent() const;

    // Loopback only: mixes the next `frames` stereo frames, interleaved left/right.
    std::vector<float> Render(int frames);

    // Stops and restarts the mixer of a playback device (minimised window).
    void Pause();
    void Resume();

private:
    struct Handles; // the ALC device and context, kept out of this header
    AlDevice(std::unique_ptr<Handles> handles, bool loopback, int sampleRate);

    std::unique_ptr<Handles> handles;
    bool loopback;
    int sampleRate;
    bool paused = false;
};

} // namespace Platform::Frontend
