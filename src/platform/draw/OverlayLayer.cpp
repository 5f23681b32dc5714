/*
 * Paints overlays in canvas coordinates and notes a clickable box for their buttons, so that
 * clicks can be matched against what was drawn. Draw rebuilds the list of boxes and the modal
 * flag; ButtonAt and FindButton answer from them and so describe the latest Draw. Boxes are stored
 * in painting order and searched from the end, which finds the topmost first. While a dialog or
 * interstitial is up, banner boxes stay in the list but are not answered.
 */
#include "platform/draw/OverlayLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform::Draw {

using Runtime::Color;
using Runtime::Vector2;

namespace {

constexpr Color Ink{0.15f, 0.19f, 0.23f, 1.0f};
constexpr Color MutedInk{0.36f, 0.41f, 0.46f, 1.0f};
constexpr Color Card{0.99f, 0.98f, 0.96f, 1.0f};
constexpr Color Secondary{0.90f, 0.92f, 0.94f, 1.0f};
constexpr Color Shadow{0.0f, 0.0f, 0.0f, 0.30f};
constexpr Color White{1.0f, 1.0f, 1.0f, 1.0f};

constexpr float DialogWidth = 900.0f;
constexpr float Padding = 64.0f;
constexpr float TitleSize = 58.0f;
constexpr float MessageSize = 42.0f;
constexpr float ButtonHeight = 128.0f;
constexpr float ButtonGap = 24.0f;

// Lower ranks are painted earlier and so lie underneath: dialogs cover interstitials, which cover
// banners. ButtonAt also relies on banners coming first. The return after the switch serves values
// outside the enum.
int Order(Overlay::Kind kind) {
    switch (kind) {
    case Overlay::Kind::Banner:
        return 0;
    case Overlay::Kind::Interstitial:
        return 1;
    case Overlay::Kind::Dialog:
        return 2;
    }
    return 0;
}

Color Darker(Color c, float amount) {
    return {c.r * (1 - amount), c.g * (1 - amount), c.b * (1 - amount), c.a};
}

} // namespace

void OverlayLayer::Draw(Painter& painter, const std::vector<Overlay>& overlays) {
    // Dropped first, so that buttons of overlays that have gone no longer take clicks and an empty
    // list of overlays lifts the modal state.
    hits.clear();
    modal = false;
    // Pointers into the caller's vector, so sorting moves no strings or callbacks; they are used
    // within this call alone.
    std::vector<const Overlay*> ordered;
    for (const auto& overlay : overlays) {
        ordered.push_back(&overlay);
    }
    // The sort is stable, so overlays of one kind keep their given order and the later of two
    // dialogs ends up on top.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Overlay* a, const Overlay* b) { return Order(a->What) < Order(b->What); });
    for (const Overlay* overlay : ordered) {
        switch (overlay->What) {
        case Overlay::Kind::Banner:
            DrawBanner(painter, *overlay);
            break;
        case Overlay::Kind::Interstitial:
            DrawInterstitial(painter, *overlay);
            modal = true;
            break;
        case Overlay::Kind::Dialog:
            DrawDialog(painter, *overlay);
            modal = true;
            break;
        }
    }
}

void OverlayLayer::PillButton(Painter& painter, const Quad& box, const OverlayButton& button, Color fill,
                              Color text, bool modalHit) {
    // The shadow goes first so that the pill covers it, 6 units lower so that it shows below. A
    // radius of half the height makes the ends round.
    painter.RoundedRect(Quad{{box.Center.x, box.Center.y + 6}, box.Size, 0}, Shadow * 0.6f, box.Size.y / 2,
                        10);
    painter.RoundedRect(box, fill, box.Size.y / 2);
    painter.Text(box, button.Label, 44, true, text);
    // Added as the button is painted, which keeps the hit list in painting order. The box is that
    // of the pill, without its shadow.
    hits.push_back(Hit{box, button.Label, button.OnClick, modalHit});
}

void OverlayLayer::DrawDialog(Painter& painter, const Overlay& overlay) {
    // The game behind goes dim; the card sits in the middle and grows with its text.
    painter.Rect(Quad{{CanvasWidth / 2, CanvasHeight / 2}, {CanvasWidth, CanvasHeight}, 0},
                 Color(0.04f, 0.06f, 0.1f, 0.62f));
    // 900 - 2 * 64 = 772 units for text and buttons. Measuring and drawing use the same width, so
    // the wrapped text fits the height reserved for it.
    const float inner = DialogWidth - 2 * Padding;
    const Vector2 title = painter.MeasureText(overlay.Title, TitleSize, true, inner);
    const Vector2 message = painter.MeasureText(overlay.Message, MessageSize, false, inner);
    const std::size_t buttons = overlay.Buttons.size();
    // The height must add up the same steps that y takes below. With a title 70 high, a message
    // 100 high and two buttons: 64 + 70 + 136 + 64 = 334, then 256 + 24 + 32 = 312, so 646 in
    // total. That leaves 32 units under the last button.
    float height = Padding + title.y + (overlay.Message.empty() ? 0 : 36 + message.y) + Padding;
    // Besides leaving out the button block, the test keeps buttons - 1 from wrapping round, as the
    // count is unsigned.
    if (buttons > 0) {
        height += static_cast<float>(buttons) * ButtonHeight + static_cast<float>(buttons - 1) * ButtonGap +
                  Padding * 0.5f;
    }
    const float top = (CanvasHeight - height) / 2;
    const Quad card{{CanvasWidth / 2, top + height / 2}, {DialogWidth, height}, 0};
    painter.RoundedRect(Quad{{card.Center.x, card.Center.y + 18}, card.Size, 0}, Shadow, 48, 40);
    painter.RoundedRect(card, Card, 48);
    float y = top + Padding;
    painter.Text(Quad{{CanvasWidth / 2, y + title.y / 2}, {inner, title.y}, 0}, overlay.Title, TitleSize,
                 true, Ink, TextAlign::Center, true);
    y += title.y;
    if (!overlay.Message.empty()) {
        y += 36;
        painter.Text(Quad{{CanvasWidth / 2, y + message.y / 2}, {inner, message.y}, 0}, overlay.Message,
                     MessageSize, false, MutedInk, TextAlign::Center, true);
        y += message.y;
    }
    y += Padding;
    for (std::size_t i = 0; i < buttons; ++i) {
        const Quad box{{CanvasWidth / 2, y + ButtonHeight / 2}, {inner, ButtonHeight}, 0};
        // The first button gets the accent and the rest the quiet colour, so the order in Buttons
        // decides which one stands out.
        const bool primary = i == 0;
        PillButton(painter, box, overlay.Buttons[i], primary ? overlay.Accent : Secondary,
                   primary ? White : Ink, true);
        y += ButtonHeight + ButtonGap;
    }
}

void OverlayLayer::DrawInterstitial(Painter& painter, const Overlay& overlay) {
    // A full-screen ad: the accent as a deep gradient, the message in the middle, the first button
    // as the close control in the top corner, any others as calls to action at the bottom.
    painter.Gradient(Quad{{CanvasWidth / 2, CanvasHeight / 2}, {CanvasWidth, CanvasHeight}, 0},
                     overlay.Accent, Darker(overlay.Accent, 0.55f));
    painter.RoundedRect(Quad{{CanvasWidth / 2, 860}, {640, 640}, 12}, Color(1, 1, 1, 0.12f), 120);
    painter.RoundedRect(Quad{{CanvasWidth / 2, 860}, {440, 440}, -8}, Color(1, 1, 1, 0.16f), 90);
    painter.Text(Quad{{CanvasWidth / 2, 860}, {900, 200}, 0}, overlay.Title, 96, true, White,
                 TextAlign::Center, true);
    if (!overlay.Message.empty()) {
        painter.Text(Quad{{CanvasWidth / 2, 1330}, {880, 300}, 0}, overlay.Message, 46, false,
                     Color(1, 1, 1, 0.9f), TextAlign::Center, true);
    }
    painter.RoundedRect(Quad{{150, 120}, {150, 64}, 0}, Color(0, 0, 0, 0.3f), 32);
    painter.Text(Quad{{150, 120}, {150, 64}, 0}, "Ad", 34, true, White);
    for (std::size_t i = 0; i < overlay.Buttons.size(); ++i) {
        const auto& button = overlay.Buttons[i];
        if (i == 0) {
            const Quad close{{CanvasWidth - 120, 120}, {112, 112}, 0};
            painter.RoundedRect(Quad{{close.Center.x, close.Center.y + 4}, close.Size, 0}, Shadow, 56, 8);
            painter.RoundedRect(close, Color(1, 1, 1, 0.95f), 56);
            painter.Text(close, "\xE2\x9C\x95", 54, true, Ink); // ✕
            // The cross is what gets painted, but the hit keeps the button's own label, so
            // FindButton finds it under that name.
            hits.push_back(Hit{close, button.Label, button.OnClick, true});
        } else {
            // Further buttons stack upwards: the second in the list sits 260 above the bottom
            // edge, the third 128 + 24 = 152 higher, at 412.
            const float y = CanvasHeight - 260 - static_cast<float>(i - 1) * (ButtonHeight + ButtonGap);
            PillButton(painter, Quad{{CanvasWidth / 2, y}, {760, ButtonHeight}, 0}, button, White,
                       Darker(overlay.Accent, 0.2f), true);
        }
    }
}

void OverlayLayer::DrawBanner(Painter& painter, const Overlay& overlay) {
    const float y = overlay.AtTop ? BannerHeight / 2 : CanvasHeight - BannerHeight / 2;
    const Quad strip{{CanvasWidth / 2, y}, {CanvasWidth, BannerHeight}, 0};
    // A thin shade on the side facing the game.
    const float edge = overlay.AtTop ? y + BannerHeight / 2 + 3 : y - BannerHeight / 2 - 3;
    painter.Rect(Quad{{strip.Center.x, edge}, {CanvasWidth, 6}, 0}, Color(0, 0, 0, 0.18f));
    painter.Gradient(strip, overlay.Accent, Darker(overlay.Accent, 0.25f));
    painter.RoundedRect(Quad{{80, strip.Center.y}, {96, 52}, 0}, Color(1, 1, 1, 0.9f), 14);
    painter.Text(Quad{{80, strip.Center.y}, {96, 52}, 0}, "Ad", 32, true, Darker(overlay.Accent, 0.3f));
    painter.Text(Quad{{CanvasWidth / 2 + 40, strip.Center.y}, {CanvasWidth - 260, BannerHeight}, 0},
                 overlay.Title, 44, true, White);
    // The whole strip acts as the first button, and a banner without buttons takes no clicks. The
    // hit is marked as not modal, so a dialog above the banner blocks it.
    if (!overlay.Buttons.empty()) {
        hits.push_back(Hit{strip, overlay.Buttons[0].Label, overlay.Buttons[0].OnClick, false});
    }
}

// Looks for a box that contains the point, from the topmost down, and falls back on the nearest
// box whose enlarged target does. A minimumTargetSize of 0 turns the fallback off.
std::optional<OverlayLayer::ButtonHit> OverlayLayer::ButtonAt(Vector2 canvas, float minimumTargetSize) const {
    const Hit* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (modal && !it->Modal) {
            // Stopping is enough, because Draw paints banners first: past the first hit that is
            // not modal, going backwards, no modal one follows.
            break;
        }
        if (it->Box.Contains(canvas)) {
            // A direct hit wins over a near miss already found on a box painted later.
            nearest = &*it;
            break;
        }
        // Measured unrotated: overlay buttons are upright.
        const Vector2 half{std::max(it->Box.Size.x, minimumTargetSize) * 0.5f,
                           std::max(it->Box.Size.y, minimumTargetSize) * 0.5f};
        const float dx = std::abs(canvas.x - it->Box.Center.x);
        const float dy = std::abs(canvas.y - it->Box.Center.y);
        if (minimumTargetSize > 0.0f && dx <= half.x && dy <= half.y) {
            // Distance to the painted box and not to its centre, so wide buttons are not put at a
            // disadvantage: for that point it is hypot(15, 0) = 15.
            const float distance = std::hypot(std::max(0.0f, dx - it->Box.Size.x * 0.5f),
                                              std::max(0.0f, dy - it->Box.Size.y * 0.5f));
            // Strictly less, so at equal distance the box painted later is kept.
            if (distance < nearestDistance) {
                nearest = &*it;
                nearestDistance = distance;
            }
        }
    }
    if (!nearest) {
        return std::nullopt;
    }
    // A button without a callback yields one that does nothing, so the caller can invoke the
    // result without testing it.
    return ButtonHit{nearest->Label, nearest->OnClick ? nearest->OnClick : [] {}};
}

// Follows the same modal rule as ButtonAt. If several buttons share the label, the one painted
// last is returned.
std::optional<Quad> OverlayLayer::FindButton(std::string_view label) const {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (it->Label == label && (!modal || it->Modal)) {
            return it->Box;
        }
    }
    return std::nullopt;
}

} // namespace Platform::Draw
