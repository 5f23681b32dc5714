#pragma once

#include "platform/draw/Overlay.h"
#include "platform/draw/Painter.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace Platform::Draw {

// Draws the overlays over the game and remembers where their buttons ended up, so that input
// hits exactly what was drawn last.
class OverlayLayer {
public:
    static constexpr float BannerHeight = 150.0f; // a 50 dp strip on a 1080-wide phone

    void Draw(Painter& painter, const std::vector<Overlay>& overlays);

    // A modal overlay (dialog, interstitial) was drawn: the game below gets no input.
    bool IsModal() const { return modal; }
    struct ButtonHit {
        std::string Label;
        std::function<void()> OnClick; // never empty
    };
    // The button under a canvas point, from the top overlay down (under a modal overlay only the
    // modal overlays' buttons count). With a minimum target size (canvas units), a point on no
    // button reaches the nearest button whose box, grown to the minimum, contains it.
    std::optional<ButtonHit> ButtonAt(Runtime::Vector2 canvas, float minimumTargetSize = 0.0f) const;
    // Where the button with this label was drawn (scripts click overlay buttons by label).
    std::optional<Quad> FindButton(std::string_view label) const;

private:
    struct Hit {
        Quad Box;
        std::string Label;
        std::function<void()> OnClick;
        bool Modal = false;
    };

    void DrawDialog(Painter& painter, const Overlay& overlay);
    void DrawInterstitial(Painter& painter, const Overlay& overlay);
    void DrawBanner(Painter& painter, const Overlay& overlay);
    void PillButton(Painter& painter, const Quad& box, const OverlayButton& button, Runtime::Color fill,
                    Runtime::Color text, bool modalHit);

    std::vector<Hit> hits; // drawing order: later ones are on top
    bool modal = false;
};

} // namespace Platform::Draw
