#include "platform/frontend/AlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform::Frontend {

// Both pointers are owned by the AlDevice and are not null, since the factories build it only
// after both were created.
struct AlDevice::Handles {
    ALCdevice* Device;
    ALCcontext* Context;
};

namespace {

// Finds an extension function at run time. The result is not checked here, so the extension must
// be known to be present, and Fn must be the type that belongs to the name.
template <typename Fn>
Fn AlcProc(ALCdevice* device, const char* name) {
    return reinterpret_cast<Fn>(alcGetProcAddress(device, name));
}

// On failure the device is already closed when this returns nullptr, so the caller must not close
// it again. Null attributes ask for the defaults.
ALCcontext* CreateContext(ALCdevice* device, const ALCint* attributes) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr) {
        alcCloseDevice(device);
    }
    return context;
}

// ALSA and OpenAL write their search for a sound card straight to stderr: nine lines of noise
// when there is none. While it runs, stderr goes to a temporary file; what others wrote meanwhile
// is passed on afterwards, and the libraries' own lines only when the device did open.
class LibraryNoise {
public:
    // Text already buffered is flushed first, or it would end up in the temporary file. The swap
    // is made on the descriptor, so it also catches writes that bypass this stream. If a step
    // fails, saved stays or becomes -1 and stderr is left as it was.
    LibraryNoise() {
        std::fflush(stderr);
        file = std::tmpfile();
        saved = file != nullptr ? ::dup(STDERR_FILENO) : -1;
        if (saved >= 0 && ::dup2(::fileno(file), STDERR_FILENO) < 0) {
            ::close(saved);
            saved = -1;
        }
    }
    LibraryNoise(const LibraryNoise&) = delete;
    LibraryNoise& operator=(const LibraryNoise&) = delete;
    // Covers leaving the scope without a call to End, and then passes every line on. After an
    // explicit End both members are cleared and this does nothing.
    ~LibraryNoise() { End(true); }

    // Restores stderr first and replays the captured lines afterwards, since replaying earlier
    // would write them back into the file being read.
    void End(bool keepLibraryLines) {
        if (saved < 0) {
            if (file != nullptr) {
                std::fclose(file);
                file = nullptr;
            }
            return;
        }
        // Text still buffered belongs to the diverted period, so it has to reach the file before
        // the descriptor is switched back.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        saved = -1;
        // The descriptors share one file offset, which stands at the end after the writes.
        std::rewind(file);
        char line[1024];
        while (std::fgets(line, sizeof line, file) != nullptr) {
            if (keepLibraryLines || !IsLibraryLine(line)) {
                std::fputs(line, stderr);
            }
        }
        std::fclose(file);
        file = nullptr;
    }

    // Only the start of a line counts: "AL lib: x" matches, "note: AL lib: x" does not.
    static bool IsLibraryLine(std::string_view line) {
        for (std::string_view prefix :
             {"ALSA lib ", "AL lib: ", "[ALSOFT] ", "Cannot connect to server socket",
              "jack server is not running", "Cannot connect to server request channel"}) {
            if (line.starts_with(prefix)) {
                return true;
            }
        }
        return false;
    }

private:
    std::FILE* file = nullptr;
    int saved = -1;
};

// OpenAL Soft takes its mixing buffer from its configuration only, read once when it starts. Its
// default, 3 periods of 1024 frames, kept a tap waiting about 50 ms for its sound; 3 periods of
// 256 frames (16 ms at 48 kHz) bring it to about 20 ms and still play without running dry.
// Unless the user points OpenAL at a configuration of their own (ALSOFT_CONF), the device opens
// with ours layered over the system's and the user's files, held in memory and only while it opens.
class SmallMixBuffer {
public:
    SmallMixBuffer() {
        if (std::getenv("ALSOFT_CONF") != nullptr) {
            return;
        }
        fd = ::memfd_create("zimble-alsoft.conf", MFD_CLOEXEC);
        constexpr std::string_view text = "[general]\nperiod_size = 256\nperiods = 3\n";
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            Close();
            return;
        }
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        if (::setenv("ALSOFT_CONF", path.c_str(), 0) != 0) {
            Close();
        }
    }
    SmallMixBuffer(const SmallMixBuffer&) = delete;
    SmallMixBuffer& operator=(const SmallMixBuffer&) = delete;
    ~SmallMixBuffer() {
        if (fd >= 0) {
            ::unsetenv("ALSOFT_CONF");
            Close();
        }
    }

private:
    void Close() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    int fd = -1;
};

} // namespace

std::unique_ptr<AlDevice> AlDevice::OpenDefault(std::string& failure) {
    LibraryNoise noise;
    ALCdevice* device = nullptr;
    {
        SmallMixBuffer buffer;
        device = alcOpenDevice(nullptr);
    }
    noise.End(device != nullptr);
    if (device == nullptr) {
        failure = "no sound device could be opened";
        return nullptr;
    }
    ALCcontext* context = CreateContext(device, nullptr);
    if (context == nullptr) {
        failure = "the sound device refused a context";
        return nullptr;
    }
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    std::unique_ptr<AlDevice> result(
        new AlDevice(std::make_unique<Handles>(Handles{device, context}), false, rate));
    result->MakeCurrent();
    return result;
}

std::unique_ptr<AlDevice> AlDevice::OpenLoopback(int sampleRate) {
    // Asked with a null device because none is open yet; the lookup of the open function below
    // relies on the answer.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
        throw std::runtime_error("OpenAL has no loopback device (ALC_SOFT_loopback)");
    }
    auto open = AlcProc<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
    ALCdevice* device = open(nullptr);
    if (device == nullptr) {
        throw std::runtime_error("the OpenAL loopback device could not be opened");
    }
    auto supported = AlcProc<LPALCISRENDERFORMATSUPPORTEDSOFT>(device, "alcIsRenderFormatSupportedSOFT");
    // Render depends on this format, as it reserves two floats for each frame.
    if (supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_FALSE) {
        alcCloseDevice(device);
        throw std::runtime_error("the OpenAL loopback device cannot render stereo float");
    }
    // No HRTF and no limiter: the rendered mix is the plain sum of the voices.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = CreateContext(device, attributes);
    if (context == nullptr) {
        throw std::runtime_error("the OpenAL loopback device refused a context");
    }
    std::unique_ptr<AlDevice> result(
        new AlDevice(std::make_unique<Handles>(Handles{device, context}), true, sampleRate));
    result->MakeCurrent();
    return result;
}

AlDevice::AlDevice(std::unique_ptr<Handles> handles, bool loopback, int sampleRate)
    : handles(std::move(handles)), loopback(loopback), sampleRate(sampleRate) {}

// A current context cannot be destroyed, so it is released first, while another device's context
// stays current. The device comes last, since it cannot be closed while it still has a context.
AlDevice::~AlDevice() {
    if (alcGetCurrentContext() == handles->Context) {
        alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(handles->Context);
    alcCloseDevice(handles->Device);
}

std::string AlDevice::Name() const {
    const ALCchar* name = alcGetString(handles->Device, ALC_DEVICE_SPECIFIER);
    return name != nullptr ? name : "";
}

void AlDevice::MakeCurrent() const {
    if (alcGetCurrentContext() != handles->Context) {
        alcMakeContextCurrent(handles->Context);
    }
}

// Asking for 256 frames returns 512 floats; 0 frames return an empty vector without calling
// OpenAL.
std::vector<float> AlDevice::Render(int frames) {
    if (!loopback) {
        throw std::logic_error("only a loopback device renders on request");
    }
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    if (frames > 0) {
        auto render = AlcProc<LPALCRENDERSAMPLESSOFT>(handles->Device, "alcRenderSamplesSOFT");
        render(handles->Device, samples.data(), frames);
    }
    return samples;
}

// Without the extension nothing happens and paused stays false, so a later Resume does nothing
// either.
void AlDevice::Pause() {
    if (loopback || paused || alcIsExtensionPresent(handles->Device, "ALC_SOFT_pause_device") == ALC_FALSE) {
        return;
    }
    AlcProc<LPALCDEVICEPAUSESOFT>(handles->Device, "alcDevicePauseSOFT")(handles->Device);
    paused = true;
}

void AlDevice::Resume() {
    if (!paused) {
        return;
    }
    // No extension check is needed, because paused is set only after Pause found it.
    AlcProc<LPALCDEVICERESUMESOFT>(handles->Device, "alcDeviceResumeSOFT")(handles->Device);
    paused = false;
}

} // namespace Platform::Frontend
