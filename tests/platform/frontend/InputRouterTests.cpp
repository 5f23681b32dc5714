#include "TestUi.h"
#include "platform/engine/Application.h"
#include "platform/frontend/InputRouter.h"
#include "platform/frontend/SdlSurface.h"
#include "platform/frontend/SoftwareCanvas.h"

#include <gtest/gtest.h>

namespace Platform::Frontend {
namespace {

using namespace Draw;
using namespace Testing;
using Runtime::Rect;

// Records the focus and pause hooks the engine raises.
class Lifecycle : public Runtime::Component {
public:
    // Both hooks append to one list, so a test can check the order of focus and pause calls
    // against each other.
    void OnApplicationFocus(bool hasFocus) override { calls.push_back(hasFocus ? "focus" : "blur"); }
    void OnApplicationPause(bool isPaused) override { calls.push_back(isPaused ? "pause" : "resume"); }
    std::vector<std::string> calls;
};

// SDL events go through SDL's own queue (SDL_PushEvent, SDL_PollEvent) into the router of a
// 540x960 window showing the test screen; no video driver is needed for that.
class Input : public ::testing::Test {
protected:
    // The SDL queue is shared by the whole process, so events left by an earlier test are flushed
    // before this one pushes its own.
    Input() {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ui.startButton->OnPress.AddListener([this] { log.push_back("start pressed"); });
        ui.soundButton->OnPress.AddListener([this] { log.push_back("press"); });
        ui.soundButton->OnRelease.AddListener([this] { log.push_back("release"); });
        ui.soundButton->OnClick.AddListener([this] { log.push_back("click"); });
        ui.sliderControl->OnValueChanged.AddListener([this](float v) { values.push_back(v); });
        lifecycle = ui.engine.CreateObject("Lifecycle")->AddComponent<Lifecycle>();
    }
    // SDL counts subsystem starts, so this quit pairs with the one in the constructor. Application
    // is reset because its focus and pause state is static and would carry over into the next
    // test.
    ~Input() override {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        Runtime::Application::Reset();
    }

    // Window pixel of a point of a canvas rectangle (y up, relative position).
    static SDL_Point At(Rect rect, float u, float v) {
        const auto [x, y] = TestUi::Pixel(rect, u, v, 540);
        return {x, y};
    }
    // The which argument names the device: 0 is an ordinary mouse, and SDL_TOUCH_MOUSEID marks the
    // mouse events SDL makes up from touches. Motion and button events use different members of
    // the event union, hence the two branches.
    static void Mouse(Uint32 type, SDL_Point p, Uint32 which = 0) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = p.x;
            event.motion.y = p.y;
            event.motion.which = which;
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.x = p.x;
            event.button.y = p.y;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.which = which;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // SDL gives finger positions as fractions of the window, not pixels: x = 270 in the 540 wide
    // window becomes 0.5.
    static void Finger(Uint32 type, SDL_FingerID finger, SDL_Point p) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = finger;
        event.tfinger.x = static_cast<float>(p.x) / 540.0f;
        event.tfinger.y = static_cast<float>(p.y) / 960.0f;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void Window(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // Drains the queue before the single Step, so a press and a release pushed together are both
    // handled ahead of that frame.
    void Pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            router.Handle(event, view, {1, 1});
        }
        ui.engine.Step(1.0 / 60);
    }

    // The router is built from the engine and the overlays, so both must be declared before it.
    TestUi ui;
    OverlayLayer overlays;
    InputRouter router{ui.engine, overlays};
    Viewport view = Viewport::Fit(540, 960);
    Runtime::Ref<Lifecycle> lifecycle;
    std::vector<std::string> log;
    std::vector<float> values;
};

// These rectangles are in canvas units and have to match where the test screen places its
// controls; At turns a relative point in them into a window pixel.
const Rect StartRect{240, 810, 600, 200};
const Rect SoundRect{140, 900, 360, 300};
const Rect SliderRect{140, 500, 800, 80};

TEST_F(Input, ClickingStartHidesTheMenu) {
    Mouse(SDL_MOUSEBUTTONDOWN, At(StartRect, 0.5f, 0.5f));
    Pump();
    EXPECT_TRUE(ui.startButton->IsPressed());
    EXPECT_TRUE(ui.menu->ActiveSelf());
    // The pointer comes up at another point of the same button, which still counts as a click. The
    // menu hides on this release, not on the press.
    Mouse(SDL_MOUSEBUTTONUP, At(StartRect, 0.6f, 0.4f));
    Pump();
    EXPECT_FALSE(ui.menu->ActiveSelf());
    EXPECT_FALSE(ui.startButton->IsPressed());
}

TEST_F(Input, DraggingTheSliderFollowsThePointerPositionsOfTheEvents) {
    ui.menu->SetActive(false);
    // The five events are handled in one Pump, so the values can be right only if each event's own
    // position is used and not where the pointer is at the end.
    Mouse(SDL_MOUSEBUTTONDOWN, At(SliderRect, 0.25f, 0.5f));
    Mouse(SDL_MOUSEMOTION, At(SliderRect, 0.5f, 0.9f));
    Mouse(SDL_MOUSEMOTION, At(SliderRect, 0.75f, 3.0f)); // off the track: still dragging
    Mouse(SDL_MOUSEBUTTONUP, At(SliderRect, 0.75f, 3.0f));
    Mouse(SDL_MOUSEMOTION, At(SliderRect, 0.1f, 0.5f)); // after release: no effect
    Pump();
    // The press and the two motions give one value each; the release at an unchanged place and the
    // motion after it add none.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 0.25f, 0.01f);
    EXPECT_NEAR(values[1], 0.5f, 0.01f);
    EXPECT_NEAR(values[2], 0.75f, 0.01f);
    EXPECT_NEAR(ui.sliderControl->Value(), 0.75f, 0.01f);
}

TEST_F(Input, AHeldButtonIsReleasedWhereverThePointerComesUp) {
    ui.menu->SetActive(false);
    Mouse(SDL_MOUSEBUTTONDOWN, At(SoundRect, 0.5f, 0.5f));
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"press"}));
    // A u of 2.0 lies one full button width beyond the right edge.
    Mouse(SDL_MOUSEMOTION, At(SoundRect, 2.0f, 0.5f)); // slides off the button, still held
    Pump();
    EXPECT_TRUE(ui.soundButton->IsPressed());
    Mouse(SDL_MOUSEBUTTONUP, At(SoundRect, 2.0f, 0.5f));
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release"})) << "released outside: no click";
    Mouse(SDL_MOUSEBUTTONDOWN, At(SoundRect, 0.5f, 0.5f));
    Mouse(SDL_MOUSEBUTTONUP, At(SoundRect, 0.5f, 0.5f));
    Pump();
    // A release over the button is reported before its click; the first release, outside, added no
    // click.
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "press", "release", "click"}));
}

TEST_F(Input, FingersArePointersAndSdlsMouseCopiesOfThemAreIgnored) {
    ui.menu->SetActive(false);
    Finger(SDL_FINGERDOWN, 7, At(SoundRect, 0.5f, 0.5f));
    // This is the copy SDL makes of finger 7. If it were handled too, the log would show a second
    // press.
    Mouse(SDL_MOUSEBUTTONDOWN, At(SoundRect, 0.5f, 0.5f), SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERDOWN, 8, At(SliderRect, 0.4f, 0.5f)); // a second finger drags meanwhile
    Finger(SDL_FINGERMOTION, 8, At(SliderRect, 0.6f, 0.5f));
    // Finger 7 comes up while finger 8 is still dragging, so each finger needs its own held
    // control: the button clicks and the slider stays at 0.6.
    Finger(SDL_FINGERUP, 7, At(SoundRect, 0.5f, 0.5f));
    Mouse(SDL_MOUSEBUTTONUP, At(SoundRect, 0.5f, 0.5f), SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERUP, 8, At(SliderRect, 0.6f, 0.5f));
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));
    EXPECT_NEAR(ui.sliderControl->Value(), 0.6f, 0.01f);
}

TEST_F(Input, FocusAndMinimiseRaiseTheHooksAndLetGoOfHeldControls) {
    ui.menu->SetActive(false);
    Mouse(SDL_MOUSEBUTTONDOWN, At(SoundRect, 0.5f, 0.5f));
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_FOCUS_LOST); // repeated: raised once
    Pump();
    // Losing focus ends the hold with a release but no click, since the user did not let go over
    // the button.
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release"}));
    EXPECT_FALSE(Runtime::Application::IsFocused());
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Window(SDL_WINDOWEVENT_RESTORED);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    // One blur for two focus-lost events. Minimising and restoring add pause and resume between
    // blur and focus.
    EXPECT_EQ(lifecycle->calls, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    // The button that came up during the blur does not click when the mouse comes up later.
    Mouse(SDL_MOUSEBUTTONUP, At(SoundRect, 0.5f, 0.5f));
    Pump();
    // Still the press and the release from before; the late mouse up adds nothing.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Input, InTheBackgroundTheGameClockStopsAndHeldControlsEndAtOnce) {
    ui.menu->SetActive(false);
    Pump();
    Mouse(SDL_MOUSEBUTTONDOWN, At(SoundRect, 0.5f, 0.5f));
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release"}));
    // Losing focus alone is not the background: the game goes on.
    const double blurred = ui.engine.Clock().Time();
    // No event is queued, so this is a plain frame without focus and the clock must still move.
    Pump();
    EXPECT_GT(ui.engine.Clock().Time(), blurred);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Mouse(SDL_MOUSEBUTTONDOWN, At(SoundRect, 0.5f, 0.5f));
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Pump();
    // The second release comes from minimising alone, as focus was regained just before the press.
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "press", "release"})) << "let go at once";
    // Read after the minimise event was handled, so the clock already stands still.
    const double minimised = ui.engine.Clock().Time();
    // 120 frames of 1/60 s would add 2 s to a running clock.
    for (int i = 0; i < 120; ++i) {
        Pump();
    }
    EXPECT_EQ(ui.engine.Clock().Time(), minimised) << "timers and tweens wait in the background";
    Window(SDL_WINDOWEVENT_RESTORED);
    Pump();
    EXPECT_GT(ui.engine.Clock().Time(), minimised);
    // The first frame after the restore adds a single 1/60 s; the 2 s spent in the background are
    // not caught up.
    EXPECT_NEAR(ui.engine.Clock().Time() - minimised, 1.0 / 60, 1e-9) << "from where it was";
}

// A button held while the window was minimised and let go of there: SDL never saw the release,
// counts the button as still down and drops the next press, so only its release arrives.
TEST_F(Input, TheFirstClickAfterARestoreIsNotLost) {
    // The flag is what the router's callback answers. With true, a lone release must yield press,
    // release and click; with false it must yield nothing more.
    struct Case {
        bool sdlDropsThePress;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, {"press", "release", "press", "release", "click"}},
        {false, {"press", "release"}}, // held all along: its late release is no click
    };
    for (const auto& c : cases) {
        // Both cases share the fixture's UI and log, so the entries of the first must go before
        // the second runs.
        log.clear();
        ui.menu->SetActive(false);
        // A separate router takes the callback. The fixture's own router sees none of these
        // events, which is why a local pump replaces Pump.
        InputRouter stale(ui.engine, overlays, [&] { return c.sdlDropsThePress; });
        auto pump = [&] {
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {
                stale.Handle(event, view, {1, 1});
            }
            ui.engine.Step(1.0 / 60);
        };
        Mouse(SDL_MOUSEBUTTONDOWN, At(SoundRect, 0.5f, 0.5f));
        pump();
        Window(SDL_WINDOWEVENT_MINIMIZED);
        pump();
        Window(SDL_WINDOWEVENT_RESTORED);
        pump();
        // No press is pushed before this release. In the first case the router supplies it, so the
        // log grows from press, release to press, release, press, release, click.
        Mouse(SDL_MOUSEBUTTONUP, At(SoundRect, 0.5f, 0.5f));
        pump();
        EXPECT_EQ(log, c.expected) << c.sdlDropsThePress;
        // In neither case may the button stay held, or the next press would start from the wrong
        // state.
        EXPECT_FALSE(ui.soundButton->IsPressed());
    }
}

TEST_F(Input, AModalOverlayTakesThePointerAndItsButtonsAnswer) {
    SoftwareCanvas canvas(540, 960);
    FontSet fonts;
    SdlSurface surface(canvas.Renderer(), fonts);
    Painter painter(surface);
    painter.BeginFrame(Color::Black(), Color::Black());
    std::vector<std::string> answers;
    // The dialog has to be drawn before ButtonAt and FindButton are asked about it, because Draw
    // is what hands its buttons to the overlay layer.
    overlays.Draw(painter, {Overlay{Overlay::Kind::Dialog,
                                    "Rate?",
                                    "",
                                    {{"Yes", [&] { answers.push_back("yes"); }},
                                     {"No", [&] { answers.push_back("no"); }}}}});
    // Under the dialog the start button does not take the click (aimed between dialog buttons).
    SDL_Point onStart{};
    bool found = false;
    // Walks along the middle of the start button in steps of 0.01 until a point lies on no dialog
    // button. Such a point proves that the dialog blocks the menu even where it has nothing to
    // press.
    for (float v = 0.05f; v < 1.0f && !found; v += 0.01f) {
        onStart = At(StartRect, 0.5f, v);
        // Overlay positions are in canvas units, two to a window pixel, so the pixel is doubled
        // here and button centres are halved below.
        found = !overlays.ButtonAt({onStart.x * 2.0f, onStart.y * 2.0f});
    }
    ASSERT_TRUE(found);
    Mouse(SDL_MOUSEBUTTONDOWN, onStart);
    Mouse(SDL_MOUSEBUTTONUP, onStart);
    const auto no = *overlays.FindButton("No");
    const SDL_Point noPixel{static_cast<int>(no.Center.x / 2), static_cast<int>(no.Center.y / 2)};
    const auto yes = *overlays.FindButton("Yes");
    const SDL_Point yesPixel{static_cast<int>(yes.Center.x / 2), static_cast<int>(yes.Center.y / 2)};
    Mouse(SDL_MOUSEBUTTONDOWN, yesPixel); // down on one, up on another: neither
    Mouse(SDL_MOUSEBUTTONUP, noPixel);
    Mouse(SDL_MOUSEBUTTONDOWN, noPixel);
    Mouse(SDL_MOUSEBUTTONUP, noPixel);
    Pump();
    EXPECT_TRUE(ui.menu->ActiveSelf());
    EXPECT_TRUE(log.empty());
    // Of the three clicks only the last goes down and up on the same dialog button, so there is
    // one answer.
    EXPECT_EQ(answers, (std::vector<std::string>{"no"}));
}

// On a touch screen an overlay button's hit area grows to a finger's size (the drawing does not):
// a point just off a button reaches it, a point on a button still gets that one, and without a minimum
// size only the drawn box counts.
TEST_F(Input, OverlayButtonsReachAFingerBesideThem) {
    SoftwareCanvas canvas(540, 960);
    FontSet fonts;
    SdlSurface surface(canvas.Renderer(), fonts);
    Painter painter(surface);
    painter.BeginFrame(Color::Black(), Color::Black());
    overlays.Draw(painter, {Overlay{Overlay::Kind::Dialog, "Rate?", "", {{"Yes", [] {}}, {"No", [] {}}}}});
    const auto yes = *overlays.FindButton("Yes");
    const float finger = yes.Size.y + 60;
    // Below the bottom edge of the lowest button, by less than the grown half height.
    const auto no = *overlays.FindButton("No");
    const auto& lowest = no.Center.y > yes.Center.y ? no : yes;
    const Runtime::Vector2 below{lowest.Center.x, lowest.Center.y + lowest.Size.y * 0.5f + 20};
    EXPECT_FALSE(overlays.ButtonAt(below));
    const auto reached = overlays.ButtonAt(below, finger);
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached->Label, &lowest == &no ? "No" : "Yes");
    EXPECT_FALSE(overlays.ButtonAt({below.x, below.y + finger}, finger)) << "a finger away is too far";
    EXPECT_EQ(overlays.ButtonAt(yes.Center, finger)->Label, "Yes") << "the drawn box still wins";
}

} // namespace
} // namespace Platform::Frontend
