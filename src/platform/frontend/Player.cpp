/*
 * Feeds live SDL events and scripted steps into one input router, then lets the screen run the
 * frame. Pointer steps in the script name their targets, so coordinates are worked out when the
 * step runs, from what the screen shows or from the slider's own rectangle. A step whose target
 * can't be found logs a warning and the script goes on with the next one.
 */
#include "platform/frontend/Player.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"

namespace Platform::Frontend {

using Runtime::Vector2;

namespace {

// Drawing only part of a frame relies on the rest still being there from the frame before, so
// without kept pixels the Clip is empty. The lambda holds the bare renderer pointer, so the
// renderer must outlive whatever keeps the Clip.
Draw::FrameRecorder::Clip ClipOf(SDL_Renderer* renderer, bool keepsPixels) {
    if (!keepsPixels) {
        return {};
    }
    return [renderer](const Draw::PixelRect* area) {
        if (area == nullptr) {
            SDL_RenderSetClipRect(renderer, nullptr);
            return;
        }
        const SDL_Rect rect{area->X, area->Y, area->Width, area->Height};
        SDL_RenderSetClipRect(renderer, &rect);
    };
}

} // namespace

// The member order in the header matters: screen is built on surface, and input on screen's
// overlays. The engine and options are held by reference, so the caller must keep both alive as
// long as the Player.
Player::Player(Runtime::Engine& engine, SDL_Renderer* renderer, FontSet& fonts, const PlayerOptions& options,
               bool keepsPixels)
    : engine(engine), options(options), surface(renderer, fonts),
      screen(engine, surface, options.Overlays, options.AfterFrame, ClipOf(renderer, keepsPixels)),
      input(engine, screen.Overlays()) {}

void Player::HandleEvent(const SDL_Event& event, Vector2 outputPerWindow) {
    input.Handle(event, screen.GetPainter().View(), outputPerWindow);
}

bool Player::ScriptActsAt(std::uint64_t frameNumber) const {
    return options.Script && !options.Script->StepsAt(frameNumber).empty();
}

std::optional<Vector2> Player::PositionOf(const std::string& name) const {
    if (auto found = screen.Find(name)) {
        return found->Center;
    }
    return std::nullopt;
}

void Player::ApplyScript(std::uint64_t frameNumber) {
    if (!options.Script) {
        return;
    }
    using Action = ScriptStep::Action;
    for (const ScriptStep& step : options.Script->StepsAt(frameNumber)) {
        auto missing = [&] {
            Runtime::Log::Warning("Script line " + std::to_string(step.Line) + ": nothing named \"" +
                                  Runtime::Log::Excerpt(step.Target) + "\" is on screen at frame " +
                                  std::to_string(frameNumber));
        };
        switch (step.What) {
        case Action::Focus:
            input.SetFocus(step.Flag);
            continue;
        case Action::Pause:
            input.SetPaused(step.Flag);
            continue;
        case Action::Drag: {
            auto object = engine.FindObject(step.Target);
            auto slider = object ? object->GetComponent<Runtime::Slider>() : Runtime::Ref<Runtime::Slider>{};
            auto* rect = object ? dynamic_cast<Runtime::RectTransform*>(&object->GetTransform()) : nullptr;
            if (!slider || rect == nullptr) {
                missing();
                continue;
            }
            // Grab the knob where it is, move along the track, let go.
            const auto r = rect->CanvasRect();
            // Maps a slider value from 0 to 1 to a pointer position. For TopToBottom and t = 0.25,
            // u is 0.75; with r.y = 100 and r.height = 200 the model y is 250, and the pointer y
            // is CanvasHeight - 250, because the two count y from opposite edges.
            auto along = [&](float t) {
                using D = Runtime::SliderDirection;
                const D direction = slider->Direction();
                const float u = (direction == D::RightToLeft || direction == D::TopToBottom) ? 1.0f - t : t;
                const bool horizontal = direction == D::LeftToRight || direction == D::RightToLeft;
                const Vector2 model = horizontal ? Vector2{r.x + u * r.width, r.y + r.height * 0.5f}
                                                 : Vector2{r.x + r.width * 0.5f, r.y + u * r.height};
                return Vector2{model.x, Draw::CanvasHeight - model.y};
            };
            input.Down(ScriptPointer, along(slider->NormalizedValue()));
            input.Move(ScriptPointer, along(step.Value));
            input.Up(ScriptPointer, along(step.Value));
            continue;
        }
        case Action::Click:
        case Action::Press:
        case Action::Release: {
            const auto at = PositionOf(step.Target);
            // A Release still goes through when its target has vanished while the script pointer
            // is down; otherwise the pointer would stay held. It then lifts at (0, 0), the default
            // point below.
            if (!at && !(step.What == Action::Release && input.IsDown(ScriptPointer))) {
                missing();
                continue;
            }
            const Vector2 point = at.value_or(Vector2{});
            if (step.What != Action::Release) {
                input.Down(ScriptPointer, point);
            }
            if (step.What != Action::Press) {
                input.Up(ScriptPointer, point);
            }
            continue;
        }
        }
    }
}

bool Player::RunFrame(double delta, bool draw) {
    // Steps go in before the frame runs, so that frame can react to them. With Frame() at 41, this
    // applies the steps scripted for 42.
    ApplyScript(screen.Frame() + 1);
    return screen.RunFrame(delta, draw);
}

} // namespace Platform::Frontend
