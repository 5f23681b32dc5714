/*
 * Connects the text component to scene data by translating alignment and style names to enum
 * values and registering the fields. One table of anchor names serves both directions, reading in
 * the codec and writing in TextAnchorName, so the two cannot drift apart.
 */
#include "platform/engine/ui/Text.h"

#include "platform/engine/ComponentRegistry.h"

#include <nlohmann/json.hpp>

namespace Platform::Runtime {

namespace {
constexpr std::pair<std::string_view, TextAnchor> AnchorNames[] = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},
};
} // namespace

std::string_view TextAnchorName(TextAnchor anchor) {
    for (const auto& [name, value] : AnchorNames) {
        if (value == anchor) {
            return name;
        }
    }
    // Reached only by a value that is not in the table, such as an integer cast to the enum.
    return "UpperLeft";
}

bool FieldCodec<TextAnchor>::Read(const nlohmann::json& value, TextAnchor& out, FieldContext& context) {
    // The entries are passed one by one, so an anchor added to the table must be added here too
    // before scenes can name it.
    return ReadEnum(value, out, context,
                    {AnchorNames[0], AnchorNames[1], AnchorNames[2], AnchorNames[3], AnchorNames[4],
                     AnchorNames[5], AnchorNames[6], AnchorNames[7], AnchorNames[8]});
}

bool FieldCodec<FontStyle>::Read(const nlohmann::json& value, FontStyle& out, FieldContext& context) {
    return ReadEnum(value, out, context,
                    {{"Normal", FontStyle::Normal},
                     {"Bold", FontStyle::Bold},
                     {"Italic", FontStyle::Italic},
                     {"BoldAndItalic", FontStyle::BoldAndItalic}});
}

// Dark grey, readable on the default white panels.
Text::Text() {
    // The member belongs to Graphic, which starts it white, so it is assigned here in the body and
    // not in an initialiser list.
    color = Color(0.196f, 0.196f, 0.196f, 1.0f);
}

void Text::Register(ComponentRegistry& registry) {
    if (!registry.FindByType(typeid(Graphic))) {
        Graphic::Register(registry);
    }
    // The font size goes through SetFontSize, while the other fields are bound directly to their
    // members.
    registry.Register<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Setter<int>("fontSize", [](Text& t, int v) { t.SetFontSize(v); })
        .Field("alignment", &Text::alignment)
        .Field("fontStyle", &Text::fontStyle);
}

} // namespace Platform::Runtime
