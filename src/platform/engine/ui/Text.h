#pragma once

#include "platform/engine/FieldCodec.h"
#include "platform/engine/ui/Graphic.h"

#include <string>
#include <string_view>

namespace Platform::Runtime {

// Where a text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

std::string_view TextAnchorName(TextAnchor anchor);

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

template <>
struct FieldCodec<FontStyle> {
    static bool Read(const nlohmann::json& value, FontStyle& out, FieldContext& context);
};

template <>
struct FieldCodec<TextAnchor> {
    static bool Read(const nlohmann::json& value, TextAnchor& out, FieldContext& context);
};

// A line or paragraph of text drawn in its rectangle with the front end's font.
//
// Scene fields: the Graphic's, "text", "fontSize" (canvas units, at least 1), "alignment"
// ("UpperLeft" ... "LowerRight"), "fontStyle" ("Normal", "Bold", "Italic", "BoldAndItalic").
class Text : public Graphic {
public:
    Text();

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    int FontSize() const { return fontSize; }
    // At least 1.
    void SetFontSize(int value) { fontSize = value < 1 ? 1 : value; }
    TextAnchor Alignment() const { return alignment; }
    void SetAlignment(TextAnchor value) { alignment = value; }
    FontStyle Style() const { return fontStyle; }
    void SetStyle(FontStyle value) { fontStyle = value; }

    static void Register(ComponentRegistry& registry);

private:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
};

} // namespace Platform::Runtime
