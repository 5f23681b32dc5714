#include "platform/frontend/Frontend.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/frontend/FramePacer.h"
#include "platform/frontend/OpenAlAudioOutput.h"
#include "platform/frontend/Player.h"
#include "platform/frontend/SoftwareCanvas.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace Platform::Frontend {

using Runtime::Log;

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

bool ShowsWindows(const std::string& videoDriver, const char* requestedDriver) {
    if (videoDriver != "offscreen" && videoDriver != "dummy") {
        return true;
    }
    return requestedDriver != nullptr && SDL_strcasecmp(requestedDriver, videoDriver.c_str()) == 0;
}

bool RenderScreenshot(Runtime::Engine& engine, const ScreenshotOptions& options) {
    if (options.Output.empty()) {
        throw std::runtime_error("a screenshot needs a file name");
    }
    if (options.Frames == 0) {
        throw std::runtime_error("a screenshot needs at least one frame (-frames N, N >= 1)");
    }
    SoftwareCanvas canvas(options.Width, options.Height);
    FontSet fonts;
    Player player(engine, canvas.Renderer(), fonts, options);
    for (std::uint64_t i = 1; i <= options.Frames; ++i) {
        // Only frames that someone looks at are drawn: the last one, and those before a script
        // step (overlay buttons are found where they were last drawn).
        const bool draw = i == options.Frames || player.ScriptActsAt(i + 1);
        player.RunFrame(options.FrameDelta, draw);
        if (options.KeepRunning && !options.KeepRunning()) {
            return false;
        }
    }
    WritePng(options.Output, canvas.Capture());
    Log::Info("Screenshot of frame " + std::to_string(options.Frames) + " written to " +
              Log::Excerpt(options.Output.string()));
    return true;
}

void RunOffscreen(Runtime::Engine& engine, const OffscreenOptions& options) {
    SoftwareCanvas canvas(540, 960);
    FontSet fonts;
    Player player(engine, canvas.Renderer(), fonts, options);
    for (std::uint64_t i = 1; options.MaxFrames == 0 || i <= options.MaxFrames; ++i) {
        player.RunFrame(options.FrameDelta, player.ScriptActsAt(i + 1));
        if (options.KeepRunning && !options.KeepRunning()) {
            break;
        }
    }
}

namespace {

// SDL for the length of the window's life.
class SdlVideo {
public:
    SdlVideo() {
        // A phone has no window to focus first: the tap that brings the window forward is a tap
        // on the game too, not one that SDL throws away.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    ~SdlVideo() {
        if (ok) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
    }
    bool ok = false;
};

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

// A phone-shaped window that fits the display (9:16, at most 960 high).
void DefaultSize(int& width, int& height) {
    SDL_Rect usable{0, 0, 0, 0};
    int h = 960;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        h = std::min(h, usable.h * 9 / 10);
    }
    h = std::max(h, 320);
    height = h;
    width = h * 9 / 16;
}

RgbaImage ReadBack(SDL_Renderer* renderer) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.Pixels.data(), width * 4) !=
        0) {
        throw std::runtime_error(std::string("cannot read the window's pixels: ") + SDL_GetError());
    }
    for (std::size_t i = 3; i < image.Pixels.size(); i += 4) {
        image.Pixels[i] = 255;
    }
    return image;
}

// A GPU renderer's back buffer is undefined after each present, so a frame cannot be drawn only
// where it changed there. It is kept in a texture instead: drawn where it changed, copied whole.
class KeptFrame {
public:
    KeptFrame(SDL_Renderer* renderer, bool wanted) : renderer(renderer), wanted(wanted) {}
    KeptFrame(const KeptFrame&) = delete;
    KeptFrame& operator=(const KeptFrame&) = delete;
    ~KeptFrame() {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
    }

    bool Enabled() const { return wanted; }
    // Draws into the texture from here on; false when it was (re)made and holds nothing yet.
    bool Begin(int width, int height) {
        bool kept = true;
        if (texture == nullptr || width != textureW || height != textureH) {
            if (texture != nullptr) {
                SDL_DestroyTexture(texture);
            }
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                                        height);
            textureW = width;
            textureH = height;
            kept = false;
        }
        if (texture == nullptr || SDL_SetRenderTarget(renderer, texture) != 0) {
            wanted = false; // drawn straight to the window from now on
            return false;
        }
        return kept;
    }
    // Back to the window; a changed frame is copied there.
    void End(bool changed) {
        SDL_SetRenderTarget(renderer, nullptr);
        if (changed) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        }
    }

private:
    SDL_Renderer* renderer;
    bool wanted;
    SDL_Texture* texture = nullptr;
    int textureW = 0;
    int textureH = 0;
};

// Puts the previous audio output back when the window goes.
class SoundScope {
public:
    explicit SoundScope(bool enabled) {
        if (enabled) {
            previous = Runtime::AudioSystem::Output();
            opened = OpenAlAudioOutput::OpenDefault();
            Runtime::AudioSystem::SetOutput(opened);
        }
    }
    ~SoundScope() {
        // The game's audio channels keep the output until the engine goes, long after the window:
        // the sound ends with the window, and the device is closed while it closes.
        if (opened) {
            opened->Close();
        }
        if (previous) {
            Runtime::AudioSystem::SetOutput(previous);
        }
    }
    SoundScope(const SoundScope&) = delete;
    SoundScope& operator=(const SoundScope&) = delete;

private:
    std::shared_ptr<Runtime::AudioOutput> previous;
    std::shared_ptr<OpenAlAudioOutput> opened;
};

} // namespace

int RunWindowed(Runtime::Engine& engine, const WindowOptions& options) {
    SdlVideo video;
    if (!video.ok) {
        Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
        return 1;
    }
    // With a DISPLAY that no server answers, SDL falls back to a driver that draws nowhere. The
    // caller says so, in the words of its command line.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || !ShowsWindows(driver, std::getenv("SDL_VIDEODRIVER"))) {
        return NoRealDisplay;
    }
    int width = options.Width;
    int height = options.Height;
    if (width <= 0 || height <= 0) {
        DefaultSize(width, height);
    }
    std::unique_ptr<SDL_Window, WindowDeleter> window(
        SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) {
        Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
        return 1;
    }
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    if (!options.SoftwareRenderer) {
        renderer.reset(
            SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    }
    if (!renderer) {
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!renderer) {
        Log::Error(std::string("Cannot draw in the window: ") + SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer.get(), &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window.get()));
    const double rate =
        SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60.0;

    FontSet fonts;
    SoundScope sound(options.Sound);
    // SDL's software renderer draws into the window's own pixels, which stay between frames; other
    // renderers keep the frame in a texture when they can draw into one.
    const bool keepsPixels = std::string_view(info.name) == "software";
    KeptFrame kept(renderer.get(), !keepsPixels && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0);
    if (kept.Enabled()) {
        int w = 1;
        int h = 1;
        SDL_GetRendererOutputSize(renderer.get(), &w, &h);
        kept.Begin(w, h); // finds out now whether the renderer can keep it
        kept.End(false);
    }
    Player player(engine, renderer.get(), fonts, options, keepsPixels || kept.Enabled());
    FramePacer pacer(rate);
    Log::Info(std::string("Window ") + std::to_string(width) + "x" + std::to_string(height) + ", " +
              info.name + " renderer, " + std::to_string(static_cast<int>(rate)) + " Hz");

    bool running = true;
    bool presented = false;
    while (running) {
        // A frame that was not presented did not wait for vertical sync: the pacer waits instead.
        const double delta = pacer.Pace(vsync && presented);
        int windowW = 1;
        int windowH = 1;
        int outputW = 1;
        int outputH = 1;
        SDL_GetWindowSize(window.get(), &windowW, &windowH);
        SDL_GetRendererOutputSize(renderer.get(), &outputW, &outputH);
        const Runtime::Vector2 outputPerWindow{static_cast<float>(outputW) / std::max(windowW, 1),
                                               static_cast<float>(outputH) / std::max(windowH, 1)};
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                running = false;
            }
            const bool back = event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
                              (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK);
            if (back && !(options.OnBack && options.OnBack())) {
                running = false;
            }
            if ((event.type == SDL_WINDOWEVENT && event.window.event != SDL_WINDOWEVENT_MOVED) ||
                event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
                player.Invalidate(); // exposed, resized, shown, reset: what was shown may be gone
            }
            player.HandleEvent(event, outputPerWindow);
        }
        if (!running) {
            break;
        }
        // Nothing is drawn while nobody can see it; otherwise only what changed reaches the screen.
        const bool visible =
            (SDL_GetWindowFlags(window.get()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
        const bool inTexture = kept.Enabled();
        if (inTexture && !kept.Begin(outputW, outputH)) {
            player.Invalidate();
        }
        bool changed = player.RunFrame(delta, visible);
        const bool last = (options.MaxFrames != 0 && player.Frame() >= options.MaxFrames) ||
                          (options.KeepRunning && !options.KeepRunning());
        const bool picture = last && !options.FinalScreenshot.empty();
        if (inTexture) {
            kept.End(changed || picture);
        } else if (picture && !keepsPixels) {
            changed = player.Draw(true) || changed; // a back buffer has to be drawn again
        }
        if (last) {
            running = false;
            if (picture) {
                WritePng(options.FinalScreenshot, ReadBack(renderer.get()));
                changed = true;
            }
        }
        if (changed) {
            SDL_RenderPresent(renderer.get());
        }
        presented = changed;
    }
    return 0;
}

} // namespace Platform::Frontend
