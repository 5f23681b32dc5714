#include "platform/draw/SceneRenderer.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiRaycaster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform::Draw {

using Runtime::Color;
using Runtime::Rect;
using Runtime::SceneObject;
using Runtime::Vector2;

namespace {

constexpr float PressDepth = 8.0f; // how far a pressed button sinks (canvas units)
constexpr float LipDepth = 10.0f;  // the darker edge under a button
constexpr float RingWidth = 10.0f; // the ring around a button that is switched on
// A label keeps this much room from its button's edges: shrunk to fit (down to MinFit of its
// size) before it wraps.
constexpr float LabelMargin = 28.0f;
constexpr float MinFit = 0.75f;

// 2D affine map in canvas units, y up: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 Linear(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    friend Affine operator*(const Affine& m, const Affine& n) {
        return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,          m.a * n.c + m.c * n.d,
                m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
    }
    static Affine Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
};

bool IsPressedButton(const SceneObject& object) {
    auto button = object.GetComponent<Runtime::Button>();
    return button && button->IsPressed();
}

// The object's own rotation and scale about its pivot, plus the sink of a pressed button.
Affine LocalAffine(const SceneObject& object, bool& identity) {
    auto* rect = dynamic_cast<Runtime::RectTransform*>(&object.GetTransform());
    const auto scale = object.GetTransform().LocalScale();
    const float degrees = object.GetTransform().LocalEulerAngles().z;
    const bool pressed = IsPressedButton(object);
    if (rect == nullptr || ((scale.x == 1 && scale.y == 1 && std::fmod(degrees, 360.0f) == 0) && !pressed)) {
        identity = true;
        return {};
    }
    identity = false;
    const Rect r = rect->CanvasRect();
    const Vector2 pivot{r.x + rect->Pivot().x * r.width, r.y + rect->Pivot().y * r.height};
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    Affine rotateScale{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, 0, 0};
    if (pressed) {
        rotateScale = rotateScale * Affine::Translate({0, -PressDepth});
    }
    return Affine::Translate(pivot) * rotateScale * Affine::Translate({-pivot.x, -pivot.y});
}

Quad ToQuad(const Rect& rect, const Affine& map, float canvasHeight) {
    const Vector2 center = map.Apply(rect.Center());
    const Vector2 xAxis = map.Linear({rect.width, 0});
    const Vector2 yAxis = map.Linear({0, rect.height});
    const float rotation = std::atan2(xAxis.y, xAxis.x) * 180.0f / std::numbers::pi_v<float>;
    return Quad{{center.x, canvasHeight - center.y}, {xAxis.Magnitude(), yAxis.Magnitude()}, rotation};
}

Quad QuadOf(const Runtime::Graphic& graphic, const Rect& rect, Vector2 canvasSize) {
    Affine map;
    for (const SceneObject* at = &graphic.Object(); at != nullptr; at = at->Parent().Get()) {
        bool identity = true;
        const Affine local = LocalAffine(*at, identity);
        if (!identity) {
            map = local * map;
        }
    }
    Quad quad = ToQuad(rect, map, canvasSize.y);
    // Canvases of another reference size are stretched onto ours.
    if (canvasSize.x != CanvasWidth || canvasSize.y != CanvasHeight) {
        const float sx = CanvasWidth / canvasSize.x;
        const float sy = CanvasHeight / canvasSize.y;
        quad.Center = {quad.Center.x * sx, quad.Center.y * sy};
        quad.Size = {quad.Size.x * sx, quad.Size.y * sy};
    }
    return quad;
}

Color WithAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}

Color Shade(Color c, float amount) {
    // amount < 0 darkens towards black, > 0 lightens towards white.
    if (amount < 0) {
        return {c.r * (1 + amount), c.g * (1 + amount), c.b * (1 + amount), c.a};
    }
    return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}

bool OnButton(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* at = &object; at != nullptr && depth < 3; at = at->Parent().Get(), ++depth) {
        if (at->GetComponent<Runtime::Button>()) {
            return true;
        }
    }
    return false;
}

// The object is the handle a slider moves (its knob).
bool IsSliderHandle(const SceneObject& object) {
    for (const SceneObject* at = object.Parent().Get(); at != nullptr; at = at->Parent().Get()) {
        if (auto slider = at->GetComponent<Runtime::Slider>()) {
            const auto* handle = slider->HandleRect().Get();
            return handle != nullptr && &handle->Object() == &object;
        }
    }
    return false;
}

// Moves a quad's point along its own axes (local offsets in its unrotated frame).
Quad Shifted(const Quad& quad, Vector2 local) {
    Quad moved = quad;
    moved.Center = quad.Point(local);
    return moved;
}

void DrawButton(Painter& painter, const Quad& quad, Color color, bool pressed, bool on, bool interactable) {
    if (!interactable) {
        const float grey = color.r * 0.3f + color.g * 0.59f + color.b * 0.11f;
        color = Color::Lerp(color, Color(grey, grey, grey, color.a), 0.6f);
        color.a *= 0.6f;
    }
    const float radius = std::min(44.0f, quad.Size.y * 0.5f);
    const float lip = pressed ? LipDepth - PressDepth : LipDepth;
    // The lip and the shadow lie under the body: a fading button lets them go much faster than
    // itself, or they would show through it.
    const float under = color.a * color.a * color.a * color.a;
    painter.RoundedRect(Shifted(quad, {0, lip + 8}), Color(0, 0, 0, 0.28f * under), radius, 14);
    painter.RoundedRect(Shifted(quad, {0, lip}), WithAlpha(Shade(color, -0.28f), under), radius);
    if (on) {
        // Switched on (the track that plays): a white ring around it and a stop mark in its corner.
        Quad ring = quad;
        ring.Size = {quad.Size.x + 2 * RingWidth, quad.Size.y + 2 * RingWidth};
        painter.RoundedRect(ring, Color(1, 1, 1, 0.95f * color.a), radius + RingWidth);
    }
    painter.RoundedRect(quad, pressed ? Shade(color, -0.10f) : color, radius);
    // A soft sheen on the upper part reads as a raised surface.
    Quad sheen = Shifted(quad, {0, -quad.Size.y * 0.22f});
    sheen.Size = {quad.Size.x - radius * 0.8f, quad.Size.y * 0.36f};
    painter.RoundedRect(sheen, Color(1, 1, 1, 0.10f * color.a), std::min(radius, sheen.Size.y * 0.5f));
    if (on) {
        const Quad badge{
            quad.Point({quad.Size.x * 0.5f - 34, -quad.Size.y * 0.5f + 34}), {40, 40}, quad.Rotation};
        painter.RoundedRect(badge, Color(1, 1, 1, color.a), 20);
        painter.RoundedRect(Quad{badge.Center, {16, 16}, quad.Rotation}, Shade(color, -0.35f), 3);
    }
}

// A disc as wide as the handle's longer side, centred on it.
void DrawKnob(Painter& painter, const Quad& quad, Color color) {
    const float radius = std::max(quad.Size.x, quad.Size.y) * 0.5f;
    Quad disc = quad;
    disc.Size = {radius * 2, radius * 2};
    painter.RoundedRect(Shifted(disc, {0, 6}), Color(0, 0, 0, 0.30f * color.a * color.a * color.a), radius,
                        10);
    painter.RoundedRect(disc, color, radius);
    painter.RoundedRect(Quad{disc.Center, {disc.Size.x * 0.42f, disc.Size.y * 0.42f}, 0},
                        Shade(color, -0.18f), radius * 0.42f);
}

Vector2 TextBoxPosition(Runtime::TextAnchor anchor, TextAlign& align) {
    // Horizontal alignment and vertical placement (-1 top, 0 middle, 1 bottom).
    using A = Runtime::TextAnchor;
    switch (anchor) {
    case A::UpperLeft:
        align = TextAlign::Left;
        return {0, -1};
    case A::UpperCenter:
        align = TextAlign::Center;
        return {0, -1};
    case A::UpperRight:
        align = TextAlign::Right;
        return {0, -1};
    case A::MiddleLeft:
        align = TextAlign::Left;
        return {0, 0};
    case A::MiddleCenter:
        align = TextAlign::Center;
        return {0, 0};
    case A::MiddleRight:
        align = TextAlign::Right;
        return {0, 0};
    case A::LowerLeft:
        align = TextAlign::Left;
        return {0, 1};
    case A::LowerCenter:
        align = TextAlign::Center;
        return {0, 1};
    case A::LowerRight:
        align = TextAlign::Right;
        return {0, 1};
    }
    align = TextAlign::Center;
    return {0, 0};
}

void DrawText(Painter& painter, const Runtime::Text& text, const Quad& quad, float alpha) {
    const std::string& content = text.GetText();
    if (content.empty() || alpha <= 0.0f) {
        return;
    }
    const float scale =
        quad.Size.y > 0 && text.CanvasRect().height > 0 ? quad.Size.y / text.CanvasRect().height : 1.0f;
    float size = static_cast<float>(text.FontSize()) * scale;
    // Authored bold or italic wins; plain labels of buttons and large titles are set in bold.
    using Style = Runtime::FontStyle;
    const Style style = text.Style();
    const bool italic = style == Style::Italic || style == Style::BoldAndItalic;
    const bool bold = style == Style::Bold || style == Style::BoldAndItalic ||
                      (style == Style::Normal && (OnButton(text.Object()) || text.FontSize() >= 60));
    TextAlign align = TextAlign::Center;
    const Vector2 placement = TextBoxPosition(text.Alignment(), align);
    Vector2 line = painter.MeasureText(content, size, bold, 0.0f, align, italic);
    const float room = quad.Size.x - 2 * std::min(LabelMargin * scale, quad.Size.x * 0.1f);
    if (line.x > room && room > 0) {
        size *= std::max(MinFit, room / line.x);
        line = painter.MeasureText(content, size, bold, 0.0f, align, italic);
    }
    const bool wrap = line.x > quad.Size.x;
    const Vector2 drawn = wrap ? painter.MeasureText(content, size, bold, quad.Size.x, align, italic) : line;
    // Place the text's box vertically inside the rectangle, then let the painter centre it.
    const float offset = placement.y * (quad.Size.y - drawn.y) * 0.5f;
    Quad box = Shifted(quad, {0, offset});
    box.Size.y = drawn.y;
    painter.Text(box, content, size, bold, WithAlpha(text.GetColor(), alpha), align, wrap, italic);
}

} // namespace

Quad GraphicQuad(const Runtime::Graphic& graphic) {
    const Rect rect = graphic.CanvasRect();
    return QuadOf(graphic, rect, Runtime::Canvas::DefaultReferenceResolution);
}

void SceneRenderer::Draw(Painter& painter, Runtime::Engine& engine) {
    painter.BeginFrame(BackgroundBottom, Letterbox);
    painter.Gradient(Quad{{CanvasWidth / 2, CanvasHeight / 2}, {CanvasWidth, CanvasHeight}, 0}, BackgroundTop,
                     BackgroundBottom);
    for (const Runtime::UiElement& element : Runtime::UiRaycaster::Collect(engine)) {
        const Runtime::Graphic* graphic = element.Target.Get();
        if (graphic == nullptr || element.Alpha <= 0.0f) {
            continue;
        }
        const Quad quad = QuadOf(*graphic, element.CanvasRect, element.CanvasSize);
        if (const auto* text = dynamic_cast<const Runtime::Text*>(graphic)) {
            DrawText(painter, *text, quad, element.Alpha);
            continue;
        }
        const Color color = WithAlpha(graphic->GetColor(), element.Alpha);
        const SceneObject& object = graphic->Object();
        if (auto button = object.GetComponent<Runtime::Button>()) {
            DrawButton(painter, quad, color, button->IsPressed(), button->IsOn(),
                       button->IsInteractable() && element.Interactable);
            continue;
        }
        const Rect& r = element.CanvasRect;
        if (IsSliderHandle(object)) {
            DrawKnob(painter, quad, color);
            continue;
        }
        if (r.width >= element.CanvasSize.x * 0.98f && r.height >= element.CanvasSize.y * 0.98f) {
            // A full-screen image is the backdrop: a gentle vertical gradient of its colour.
            painter.Gradient(quad, Shade(color, 0.06f), Shade(color, -0.12f));
            continue;
        }
        Quad shape = quad;
        const auto* image = dynamic_cast<const Runtime::Image*>(graphic);
        if (image != nullptr && image->FillAmount() < 1.0f) {
            // Filled from the left: the rest of the bar is simply not drawn.
            const float fill = image->FillAmount();
            if (fill <= 0.0f) {
                continue;
            }
            shape = Shifted(quad, {-(1.0f - fill) * quad.Size.x * 0.5f, 0});
            shape.Size.x = quad.Size.x * fill;
        }
        const float radius = std::min(40.0f, std::min(quad.Size.x, quad.Size.y) * 0.5f);
        const bool card = graphic->GetColor().a >= 0.9f && std::min(quad.Size.x, quad.Size.y) >= 160.0f;
        if (card) {
            painter.RoundedRect(Shifted(shape, {0, 12}), Color(0, 0, 0, 0.22f * std::pow(color.a, 4.0f)),
                                radius, 24);
        }
        painter.RoundedRect(shape, color, std::min(radius, std::min(shape.Size.x, shape.Size.y) * 0.5f));
    }
}

} // namespace Platform::Draw
