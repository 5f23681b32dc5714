/*
 * Checks that mouse input reaches the buttons and the slider of the running game and that the
 * resulting sound can be heard. A test turns an object's name into a window pixel, pushes mouse
 * events onto SDL's queue and then steps: one step routes the queued events first and then
 * advances the engine by a sixtieth of a second. Results are read back through the probe, from a
 * pitch subscription or from rendered samples. Pushed events have no effect until a step runs, and
 * audio is pulled by separate calls that do not advance the engine.
 */
#include "app/GameProbe.h"
#include "app/PlayerRuntime.h"
#include "platform/draw/SceneRenderer.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/frontend/InputRouter.h"
#include "platform/frontend/OpenAlAudioOutput.h"
#include "soundboard/SoundPitchSlider.h"

#include <SDL.h>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace Platform::Frontend {
namespace {

using namespace Draw;

using Tavrin::Zimble::App::GameProbe;
using Tavrin::Zimble::App::PlayerRuntime;
using Tavrin::Zimble::App::Screen;

// The absolute value counts troughs as well as crests. An empty buffer also gives 0, and a check
// against 0.0f asks for exact silence, not just for low volume.
float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

// The shipped game, booted in this process, fed with SDL events (through SDL's own queue) in a
// 540x960 window and heard through OpenAL's loopback device.
class GameWindow : public ::testing::Test {
protected:
    static constexpr int Rate = 44100;

    static Tavrin::Zimble::App::RuntimeOptions Options(const std::filesystem::path& data) {
        Tavrin::Zimble::App::RuntimeOptions options;
        options.DataDir = data;
        options.LogToStderr = false;
        return options;
    }

    // Members are initialised in declaration order, so the engine exists before the probe and the
    // router take it. The directory name joins the process id and the test name, which keeps the
    // data of tests running side by side apart.
    GameWindow()
        : data(std::filesystem::temp_directory_path() /
               ("zimble-frontend-game-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          runtime(Options(data)), probe(runtime.Engine()) {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        // Set before Boot, so the loopback output is already in place when the game starts up.
        Runtime::AudioSystem::SetOutput(sound);
        runtime.Boot();
        // Waits at most 600 steps, which is ten seconds of engine time. Reaching the limit does
        // not fail here, so a test that depends on the start menu checks for it.
        for (int i = 0; i < 600 && probe.Current() != Screen::StartMenu; ++i) {
            Step();
        }
    }
    ~GameWindow() override {
        // The output is unset while the runtime is still alive, since members are destroyed only
        // after this body.
        Runtime::AudioSystem::SetOutput(nullptr);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        // With an error_code the removal reports a failure instead of throwing it; an exception
        // leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }

    void Step() {
        SDL_Event event;
        // Drains the queue completely, so a press and a release pushed together are both routed
        // before the one engine step.
        while (SDL_PollEvent(&event) != 0) {
            router.Handle(event, view, {1, 1});
        }
        runtime.Engine().Step(1.0 / 60);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            Step();
        }
    }

    // The window pixel at a relative point of an object's drawn rectangle.
    SDL_Point On(const std::string& name, float u = 0.5f, float v = 0.5f) {
        // ASSERT works only in functions returning void, so a missing object is reported with
        // EXPECT and the point 0, 0 is returned.
        auto object = probe.Find(name);
        EXPECT_TRUE(object) << name;
        auto graphic = object ? object->GetComponent<Runtime::Graphic>() : Runtime::Ref<Runtime::Graphic>{};
        EXPECT_TRUE(graphic) << name;
        if (!graphic) {
            return {0, 0};
        }
        // The quad is given by its centre and size, so u and v run from 0 to 1 across it: 0.5 is
        // the centre, 1 the right edge, and 3 lies two and a half widths right of the centre.
        const Quad quad = GraphicQuad(*graphic);
        const Runtime::Vector2 canvas{quad.Center.x + (u - 0.5f) * quad.Size.x,
                                      quad.Center.y + (v - 0.5f) * quad.Size.y};
        const Runtime::Vector2 pixel = view.ToOutput(canvas);
        return {static_cast<int>(pixel.x), static_cast<int>(pixel.y)};
    }
    static void Mouse(Uint32 type, SDL_Point p) {
        SDL_Event event{};
        event.type = type;
        // SDL_Event is a union, so motion and button events must each fill their own part.
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = p.x;
            event.motion.y = p.y;
        } else {
            event.button.x = p.x;
            event.button.y = p.y;
            event.button.button = SDL_BUTTON_LEFT;
        }
        SDL_PushEvent(&event);
    }
    void Click(const std::string& name) {
        // Both positions are worked out before the step, so the release hits the same spot even if
        // the press would move or hide the object.
        Mouse(SDL_MOUSEBUTTONDOWN, On(name));
        Mouse(SDL_MOUSEBUTTONUP, On(name));
        Step();
    }
    // The time becomes a whole count: 0.1 seconds at 44100 gives 4410.
    std::vector<float> Render(double seconds) { return sound->Render(static_cast<int>(seconds * Rate)); }

    std::filesystem::path data;
    // Declared before the runtime and therefore destroyed after it.
    std::shared_ptr<OpenAlAudioOutput> sound = OpenAlAudioOutput::OpenLoopback(Rate);
    PlayerRuntime runtime;
    GameProbe probe;
    OverlayLayer overlays;
    // Takes the engine and the overlay layer, so it has to stay declared below both.
    InputRouter router{runtime.Engine(), overlays};
    Viewport view = Viewport::Fit(540, 960);
};

TEST_F(GameWindow, ClickingPlayHidesTheStartMenuAndStartsTheGame) {
    ASSERT_EQ(probe.Current(), Screen::StartMenu);
    Click("StartButton");
    Steps(2);
    EXPECT_EQ(probe.Current(), Screen::Game);
}

TEST_F(GameWindow, DraggingTheSoundPitchSliderPublishesThePitch) {
    Click("StartButton");
    Steps(2);
    std::vector<float> published;
    // The handler writes to the local vector by reference, which is why the subscription is
    // disposed before the test ends.
    auto subscription = Tavrin::Soundboard::Framework::Sound::SoundPitchSlider::OnPitchUpdate().Subscribe(
        [&](float pitch) { published.push_back(pitch); });
    // Grab the knob, drag it towards the right end, let go.
    Mouse(SDL_MOUSEBUTTONDOWN, On("SoundPitchSlider", 0.5f));
    Mouse(SDL_MOUSEMOTION, On("SoundPitchSlider", 0.7f));
    Mouse(SDL_MOUSEMOTION, On("SoundPitchSlider", 0.9f));
    Mouse(SDL_MOUSEBUTTONUP, On("SoundPitchSlider", 0.9f));
    Step();
    ASSERT_FALSE(published.empty());
    const auto value = probe.SliderValue("SoundPitchSlider");
    ASSERT_TRUE(value);
    // The published pitch is the slider value plus 0.5. Let go at 0.9 of the track it comes out
    // near 1.4, above the 1.2 asked for below, while the middle would give only 1.0.
    EXPECT_FLOAT_EQ(published.back(), *value + 0.5f);
    EXPECT_GT(published.back(), 1.2f);
    subscription.Dispose();
}

// At its end the knob reaches past the track: all of the drawn disc takes the pointer.
TEST_F(GameWindow, AKnobAtTheEndOfItsTrackCanBeGrabbedAtItsFarEdge) {
    Click("StartButton");
    Steps(2);
    ASSERT_TRUE(probe.Slide("SoundPitchSlider", 1.0f));
    Step();
    const SDL_Point end = On("SoundPitchSlider", 1.0f);
    const SDL_Point farEdge{end.x + 14, end.y}; // 28 canvas units right of the track, on the knob
    Mouse(SDL_MOUSEBUTTONDOWN, farEdge);
    Mouse(SDL_MOUSEMOTION, On("SoundPitchSlider", 0.5f));
    Mouse(SDL_MOUSEBUTTONUP, On("SoundPitchSlider", 0.5f));
    Step();
    // The fallback of 1.0 makes a missing slider fail just like a knob that was not grabbed and
    // stayed at the end. The tolerance leaves room for positions cut to whole pixels.
    EXPECT_NEAR(probe.SliderValue("SoundPitchSlider").value_or(1.0f), 0.5f, 0.02f);
}

// A music button shows whether its track plays, so that a player knows a second tap stops it.
TEST_F(GameWindow, TheMusicButtonOfThePlayingTrackIsShownOn) {
    Click("StartButton");
    Steps(2);
    // Joins the names of the buttons that are on, so comparing with one name also proves that the
    // other two are off.
    const auto on = [&] {
        std::string shown;
        for (const char* name : {"Music_groove", "Music_arcade", "Music_lullaby"}) {
            const auto button = probe.Find(name)->GetComponent<Runtime::Button>();
            shown += button && button->IsOn() ? name : "";
        }
        return shown;
    };
    EXPECT_EQ(on(), "");
    Click("Music_groove");
    EXPECT_EQ(on(), "Music_groove");
    // Starting another track must turn the first button off without a tap on it.
    Click("Music_lullaby");
    EXPECT_EQ(on(), "Music_lullaby");
    Click("Music_lullaby");
    EXPECT_EQ(on(), "") << "the second tap stopped it";
}

TEST_F(GameWindow, ATappedSoundButtonIsHeardAndAReleasedLongSoundEnds) {
    Click("StartButton");
    Steps(2);
    Render(0.2);
    EXPECT_EQ(Peak(Render(0.1)), 0.0f) << "nothing plays before a tap";
    Click("Sound_bell");
    EXPECT_GT(Peak(Render(0.2)), 0.05f);
    Render(3.0);
    // 200 steps are about 3.3 seconds of engine time, close to the three seconds just rendered:
    // audio and engine each need their own time to pass before the sound is over.
    Steps(200);
    EXPECT_EQ(Peak(Render(0.1)), 0.0f) << "a one-shot ends";
    // Held: loops as long as the pointer is down, even off the button; ends once released.
    Mouse(SDL_MOUSEBUTTONDOWN, On("Long_hum"));
    // The right edge of the button is at 1, so 3 moves the held pointer well outside it.
    Mouse(SDL_MOUSEMOTION, On("Long_hum", 3.0f, 0.5f));
    Step();
    Render(4.0);
    EXPECT_GT(Peak(Render(0.2)), 0.05f) << "still looping after four seconds";
    Mouse(SDL_MOUSEBUTTONUP, On("Long_hum", 3.0f, 0.5f));
    Step();
    Render(4.0); // the closing sound
    Steps(300);
    EXPECT_EQ(Peak(Render(0.2)), 0.0f);
}

} // namespace
} // namespace Platform::Frontend
