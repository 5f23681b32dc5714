#include "platform/browser/PageFrontend.h"

#include "platform/browser/WebAudioOutput.h"
#include "platform/browser/WebGlSurface.h"
#include "platform/draw/PointerRouter.h"
#include "platform/draw/Screen.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioSystem.h"

#include <algorithm>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <memory>
#include <string>

// clang-format off
// Fits the canvas' backing store to its CSS size times the device pixel ratio; true when it changed.
EM_JS(int, zimble_page_fit, (), { return Module.zimblePage.fit() ? 1 : 0; });
// Where the canvas sits in the page, for turning client coordinates into canvas pixels.
EM_JS(void, zimble_page_to_canvas, (float clientX, float clientY, float* x, float* y), {
    const point = Module.zimblePage.toCanvas(clientX, clientY);
    HEAPF32[x >> 2] = point[0];
    HEAPF32[y >> 2] = point[1];
});
// 0 offline, 1 on a mobile network, 2 on another network (as far as the browser tells).
EM_JS(int, zimble_page_network, (), {
    if (!navigator.onLine) {
        return 0;
    }
    const connection = navigator.connection;
    return connection && connection.type === 'cellular' ? 1 : 2;
});
// Canvas pixels per CSS pixel.
EM_JS(float, zimble_page_pixel_ratio, (), {
    return Module.canvas.width / Math.max(Module.canvas.clientWidth, 1);
});
EM_JS(void, zimble_page_frame, (double frame, double stepMs, double drawMs, int drawn), {
    Module.zimblePage.frame(frame, stepMs, drawMs, drawn !== 0);
});
EM_JS(void, zimble_page_found, (float x, float y, float width, float height), {
    Module.zimblePage.found = Module.zimblePage.toClient(x, y, width, height);
});
// clang-format on

namespace Platform::Browser {

using Runtime::Vector2;

namespace {

constexpr int MousePointer = -1;
constexpr float FingerCssPixels = 48.0f; // the smallest touch target phone guidelines allow

class Page {
public:
    Page(Runtime::Engine& engine, PageOptions options)
        : engine(engine), screen(engine, surface, std::move(options.Overlays), std::move(options.AfterFrame)),
          router(engine, screen.Overlays()), back(std::move(options.Back)) {
        Runtime::AudioSystem::SetOutput(std::make_shared<WebAudioOutput>());
        // The page has no routing table to look at; the browser knows whether it is online.
        Runtime::Application::SetInternetReachabilityProvider([] {
            switch (zimble_page_network()) {
            case 0:
                return Runtime::NetworkReachability::NotReachable;
            case 1:
                return Runtime::NetworkReachability::ReachableViaCarrierDataNetwork;
            default:
                return Runtime::NetworkReachability::ReachableViaLocalAreaNetwork;
            }
        });
        zimble_page_fit();
    }

    void Frame() {
        if (zimble_page_fit() != 0) {
            screen.Invalidate(); // a resized canvas lost its pixels
        }
        // Small controls get a finger-sized hit area; their drawing stays as on the desktop.
        const float scale = screen.GetPainter().View().Scale;
        router.SetMinimumTargetSize(scale > 0.0f ? FingerCssPixels * zimble_page_pixel_ratio() / scale
                                                 : 0.0f);
        const double now = emscripten_get_now() / 1000.0;
        const double delta = last < 0 ? 1.0 / 60.0 : std::clamp(now - last, 0.0, Draw::LongestFrameDelta);
        last = now;
        screen.RunFrame(delta, false);
        const double stepped = emscripten_get_now();
        // A frame like the one on screen issues no WebGL call: the page keeps showing it.
        const bool drawn = Draw(false);
        // With the time the step and the drawing took (the page's frame figures).
        zimble_page_frame(static_cast<double>(screen.Frame()), stepped - now * 1000.0,
                          emscripten_get_now() - stepped, drawn ? 1 : 0);
    }

    bool Draw(bool force) {
        const bool drawn = screen.Draw(force);
        surface.Flush();
        return drawn;
    }

    void Redraw() { Draw(true); }

    // Steps the engine `count` times at 60 Hz, drawing nothing; answers the milliseconds it took
    // (the page's timer is coarse, so a figure per step needs many of them).
    double TimeSteps(int count) {
        const double start = emscripten_get_now();
        for (int i = 0; i < count; ++i) {
            engine.Step(1.0 / 60.0);
        }
        return emscripten_get_now() - start;
    }

    bool Back() { return back && back(); }

    // Where the named object (or overlay button) was drawn last, in output pixels (scripts and
    // tests aim with it).
    bool Locate(const std::string& name) const {
        const auto quad = screen.Find(name);
        if (!quad) {
            return false;
        }
        const auto& view = screen.GetPainter().View();
        const Vector2 center = view.ToOutput(quad->Center);
        zimble_page_found(center.x, center.y, quad->Size.x * view.Scale, quad->Size.y * view.Scale);
        return true;
    }

    Vector2 ToCanvas(long clientX, long clientY) const {
        float x = 0;
        float y = 0;
        zimble_page_to_canvas(static_cast<float>(clientX), static_cast<float>(clientY), &x, &y);
        return screen.GetPainter().View().ToCanvas({x, y});
    }

    void Listen() {
        const char* canvas = "#canvas";
        emscripten_set_touchstart_callback(canvas, this, false, &Page::OnTouch);
        emscripten_set_touchmove_callback(canvas, this, false, &Page::OnTouch);
        emscripten_set_touchend_callback(canvas, this, false, &Page::OnTouch);
        emscripten_set_touchcancel_callback(canvas, this, false, &Page::OnTouch);
        emscripten_set_mousedown_callback(canvas, this, false, &Page::OnMouse);
        // Moves and the release count wherever the mouse is, like a held finger.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &Page::OnMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &Page::OnMouse);
        emscripten_set_visibilitychange_callback(this, false, &Page::OnVisibility);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &Page::OnFocus);
        emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &Page::OnFocus);
    }

private:
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
        auto& page = *static_cast<Page*>(self);
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& touch = event->touches[i];
            if (!touch.isChanged) {
                continue;
            }
            const int id = static_cast<int>(touch.identifier & 0x3FFFFFFF);
            const Vector2 at = page.ToCanvas(touch.clientX, touch.clientY);
            switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                page.router.Down(id, at);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                page.router.Move(id, at);
                break;
            default:
                page.router.Up(id, at);
                break;
            }
        }
        // Taken: no scrolling, no zoom, no emulated mouse events.
        return EM_TRUE;
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
        auto& page = *static_cast<Page*>(self);
        const Vector2 at = page.ToCanvas(event->clientX, event->clientY);
        switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (event->button == 0) {
                page.router.Down(MousePointer, at);
                return EM_TRUE;
            }
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            page.router.Move(MousePointer, at);
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (event->button == 0 && page.router.IsDown(MousePointer)) {
                page.router.Up(MousePointer, at);
                return EM_TRUE;
            }
            return EM_FALSE;
        default:
            return EM_FALSE;
        }
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
        static_cast<Page*>(self)->router.SetPaused(event->hidden != 0);
        return EM_FALSE;
    }

    static EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* self) {
        static_cast<Page*>(self)->router.SetFocus(type == EMSCRIPTEN_EVENT_FOCUS);
        return EM_FALSE;
    }

    Runtime::Engine& engine;
    WebGlSurface surface;
    Draw::Screen screen;
    Draw::PointerRouter router;
    std::function<bool()> back;
    double last = -1;
};

Page* current = nullptr;

} // namespace

void RunInPage(Runtime::Engine& engine, PageOptions options) {
    // Lives as long as the page: the browser calls back into it until the tab closes.
    auto* page = new Page(engine, std::move(options));
    current = page;
    page->Listen();
    emscripten_set_main_loop_arg([](void* self) { static_cast<Page*>(self)->Frame(); }, page, 0, false);
}

} // namespace Platform::Browser

// For the page's tests and tools: answers 1 and leaves the object's drawn centre and size, in
// client (CSS) pixels, in Module.zimblePage.found; 0 when nothing of that name is on screen.
extern "C" EMSCRIPTEN_KEEPALIVE int zimble_locate(const char* name) {
    return Platform::Browser::current != nullptr && Platform::Browser::current->Locate(name) ? 1 : 0;
}

// For the page's tests and tools: draws the frame now, whatever it holds, so that the canvas can be
// read in the same task (the browser keeps the drawing buffer only until it shows it).
extern "C" EMSCRIPTEN_KEEPALIVE void zimble_redraw() {
    if (Platform::Browser::current != nullptr) {
        Platform::Browser::current->Redraw();
    }
}

// The browser's Back (js/page.js): 1 when the game closed something, 0 when the page should go.
extern "C" EMSCRIPTEN_KEEPALIVE int zimble_back() {
    return Platform::Browser::current != nullptr && Platform::Browser::current->Back() ? 1 : 0;
}

// For the page's bench: see Page::TimeSteps.
extern "C" EMSCRIPTEN_KEEPALIVE double zimble_time_steps(int count) {
    return Platform::Browser::current != nullptr ? Platform::Browser::current->TimeSteps(count) : -1.0;
}
