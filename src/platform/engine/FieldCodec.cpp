/*
 * Turns parsed JSON values into field values, and reports what does not fit through
 * FieldContext::Error. The FieldCodec specialisations at the end pick the accepted forms and lean
 * on the FieldCodecDetail helpers, which check the JSON type before taking the value out. A
 * rejected value leaves the target field as it was, because results go through locals or are
 * assigned after the last check. References take two passes: their shape is checked at once, while
 * the lookup and assignment run in a deferred step.
 */
#include "platform/engine/FieldCodec.h"

#include "platform/ascii/AsciiText.h"
#include "platform/engine/ComponentRegistry.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace Platform::Runtime {

namespace FieldCodecDetail {

// Words for the "found ..." half of error messages. Text is cut after 40 bytes, so a 50-byte
// string shows its first 40 and "...", which keeps a log line short. The default case takes the
// remaining JSON kinds, such as binary.
std::string Describe(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return "the number " + value.dump();
    case nlohmann::json::value_t::string: {
        std::string text = value.get<std::string>();
        if (text.size() > 40) {
            text = text.substr(0, 40) + "...";
        }
        return "the text \"" + text + "\"";
    }
    case nlohmann::json::value_t::array:
        return "an array";
    case nlohmann::json::value_t::object:
        return "an object";
    default:
        return "an unsupported value";
    }
}

bool IsNull(const nlohmann::json& value) {
    return value.is_null();
}

// A number written with a fraction or exponent is stored as a float, so 1.0 is refused here even
// though its value is whole. The unsigned branch does not test min, so callers must pass a min of
// zero or less and a max that is not negative; the limits of a signed type satisfy both.
bool ReadSigned(const nlohmann::json& value, std::int64_t min, std::int64_t max, std::int64_t& out,
                FieldContext& context) {
    if (!value.is_number_integer()) {
        context.Error("expected an integer, found " + Describe(value));
        return false;
    }
    // Non-negative whole numbers are stored unsigned, so the ones beyond int64 are compared there.
    if (value.is_number_unsigned() ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max)
                                   : value.get<std::int64_t>() >= min && value.get<std::int64_t>() <= max) {
        // Converting before the range test would let huge values through: 18446744073709551615
        // becomes -1 as int64, which lies within any signed field's range.
        out = value.get<std::int64_t>();
        return true;
    }
    context.Error("integer " + value.dump() + " is out of range");
    return false;
}

bool ReadUnsigned(const nlohmann::json& value, std::uint64_t max, std::uint64_t& out, FieldContext& context) {
    if (!value.is_number_integer()) {
        context.Error("expected an integer, found " + Describe(value));
        return false;
    }
    // The sign is tested before the cast, since -1 cast to uint64 is the largest value there is
    // and would pass when max is the uint64 limit.
    const bool fits =
        value.is_number_unsigned()
            ? value.get<std::uint64_t>() <= max
            : value.get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(value.get<std::int64_t>()) <= max;
    if (fits) {
        out = value.get<std::uint64_t>();
        return true;
    }
    context.Error("integer " + value.dump() + " is out of range");
    return false;
}

// Takes whole numbers as well as fractions, so 3 is fine for a float field. It checks no range:
// the caller narrows the double to its own type and calls ReportOutOfRange when that fails.
bool ReadNumber(const nlohmann::json& value, double& out, FieldContext& context) {
    if (!value.is_number()) {
        context.Error("expected a number, found " + Describe(value));
        return false;
    }
    out = value.get<double>();
    return true;
}

void ReportOutOfRange(const nlohmann::json& value, FieldContext& context) {
    context.Error("number " + value.dump() + " is out of range");
}

bool IsArray(const nlohmann::json& value, FieldContext& context) {
    if (!value.is_array()) {
        context.Error("expected an array, found " + Describe(value));
        return false;
    }
    return true;
}

std::size_t Size(const nlohmann::json& array) {
    return array.size();
}

// The const operator[] does not check bounds, so the caller must have passed IsArray and keep
// index below Size.
const nlohmann::json& Element(const nlohmann::json& array, std::size_t index) {
    return array[index];
}

// The match is exact, including case, and the first equal name wins. The position returned is what
// ReadEnum uses to pick the enum value, so names must be in the same order as its pairs. Values
// that are not text end in the same error as unknown names.
int ReadName(const nlohmann::json& value, const std::vector<std::string_view>& names, FieldContext& context) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (text == names[i]) {
                return static_cast<int>(i);
            }
        }
    }
    // Builds the accepted names for the message, for example "A, B, C"; the separator is left out
    // while the list is still empty.
    std::string known;
    for (const auto name : names) {
        known += (known.empty() ? "" : ", ") + std::string(name);
    }
    context.Error("expected one of " + known + ", found " + Describe(value));
    return -1;
}

// Shared by the vector, quaternion and colour codecs. The array form must have exactly count
// numbers; the object form may name some of the components. At most 4 components fit the local
// buffer, and names must hold at least count entries.
bool ReadFloats(const nlohmann::json& value, float* out, const char* const* names, int count,
                FieldContext& context, std::string_view what) {
    // Starting from the current values lets an object give just part of them: {"y": 5} read over
    // (1, 2, 3) yields (1, 5, 3), and an empty object changes nothing.
    float read[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        read[i] = out[i];
    }
    if (value.is_array()) {
        if (static_cast<int>(value.size()) != count) {
            context.Error("expected " + std::string(what) + " of " + std::to_string(count) +
                          " numbers, found " + std::to_string(value.size()));
            return false;
        }
        for (int i = 0; i < count; ++i) {
            if (!value[i].is_number()) {
                context.Error("expected " + std::string(what) + ", element " + std::to_string(i) + " is " +
                              Describe(value[i]));
                return false;
            }
            const auto narrowed = CheckedNarrow<float>(value[i].get<double>());
            if (!narrowed) {
                context.Error("expected " + std::string(what) + ", element " + std::to_string(i) +
                              ": number " + value[i].dump() + " is out of range");
                return false;
            }
            read[i] = *narrowed;
        }
    } else if (value.is_object()) {
        for (const auto& [key, v] : value.items()) {
            int index = -1;
            for (int i = 0; i < count; ++i) {
                if (key == names[i]) {
                    index = i;
                }
            }
            // An unknown key, a value that is not a number and a number too large for float all
            // end up as an empty optional. The return below therefore also keeps index -1 from
            // reaching the write into read.
            const auto narrowed =
                index >= 0 && v.is_number() ? CheckedNarrow<float>(v.get<double>()) : std::nullopt;
            if (!narrowed) {
                context.Error("expected " + std::string(what) + ", key \"" + key + "\" does not fit");
                return false;
            }
            read[index] = *narrowed;
        }
    } else {
        context.Error("expected " + std::string(what) + ", found " + Describe(value));
        return false;
    }
    // Copied once everything has passed, so an error in the third element does not leave the first
    // two changed.
    for (int i = 0; i < count; ++i) {
        out[i] = read[i];
    }
    return true;
}

// Checks shape alone, not whether the target exists. Empty names are refused, and so is null,
// which the Ref codec handles before coming here. Each type test precedes its get, which would
// throw on another type.
bool IsReference(const nlohmann::json& value) {
    if (value.is_string()) {
        return !value.get<std::string>().empty();
    }
    if (value.is_object()) {
        auto ref = value.find("ref");
        if (ref == value.end() || !ref->is_string() || ref->get<std::string>().empty()) {
            return false;
        }
        // Unknown keys fail the whole reference, so a misspelt "component" is reported instead of
        // being silently ignored and another component picked.
        for (const auto& [key, v] : value.items()) {
            if (key != "ref" && !(key == "component" && v.is_string())) {
                return false;
            }
        }
        return true;
    }
    return false;
}

// Tells apart the two ways PickComponent comes back empty: the reference named a component that
// has another type, or it named just the object and no component there fits.
void ReportMissingComponent(FieldContext& context, const ReferenceTarget& target,
                            const nlohmann::json& reference) {
    std::string name = target.Object ? target.Object->Name() : std::string("?");
    if (target.Target) {
        context.Error("the component referenced by " + reference.dump() + " is not of the field's type");
    } else {
        context.Error("object '" + name + "' has no component of the field's type");
    }
}

// A true result means the step was queued, not that the target was found; later failures appear as
// logged errors. The assign callback made by the Ref codec holds a reference to the field, so the
// field must stay at its address until the step runs.
bool DeferReference(const nlohmann::json& value, FieldContext& context,
                    std::function<bool(const ReferenceTarget&)> assign) {
    if (!context.InScene()) {
        context.Error("references to scene objects are only possible in scene files");
        return false;
    }
    if (!IsReference(value)) {
        context.Error("expected a reference (\"name\" or {\"ref\": \"name\"}), found " + Describe(value));
        return false;
    }
    // The JSON value is copied into the step, so the step does not depend on the caller's value
    // still existing. Resolve is called on the context handed to the step, as it is meant for
    // deferred steps.
    context.Defer([value, assign = std::move(assign)](FieldContext& deferred) {
        ReferenceTarget target = deferred.Resolve(value);
        // Without an object nothing more is said, because Resolve has already logged the failure.
        if (target.Object && !assign(target)) {
            ReportMissingComponent(deferred, target, value);
        }
    });
    return true;
}

} // namespace FieldCodecDetail

// Numbers and text are not converted: 0, 1 and "true" are errors.
bool FieldCodec<bool>::Read(const nlohmann::json& value, bool& out, FieldContext& context) {
    if (!value.is_boolean()) {
        context.Error("expected true or false, found " + FieldCodecDetail::Describe(value));
        return false;
    }
    out = value.get<bool>();
    return true;
}

bool FieldCodec<std::string>::Read(const nlohmann::json& value, std::string& out, FieldContext& context) {
    if (value.is_null()) {
        out.clear();
        return true;
    }
    if (!value.is_string()) {
        context.Error("expected a text, found " + FieldCodecDetail::Describe(value));
        return false;
    }
    out = value.get<std::string>();
    return true;
}

// The current value seeds v, so the object form may leave out a key and keep that component.
bool FieldCodec<Vector2>::Read(const nlohmann::json& value, Vector2& out, FieldContext& context) {
    static const char* const names[] = {"x", "y"};
    float v[2] = {out.x, out.y};
    if (!FieldCodecDetail::ReadFloats(value, v, names, 2, context, "a Vector2")) {
        return false;
    }
    out = {v[0], v[1]};
    return true;
}

bool FieldCodec<Vector3>::Read(const nlohmann::json& value, Vector3& out, FieldContext& context) {
    static const char* const names[] = {"x", "y", "z"};
    float v[3] = {out.x, out.y, out.z};
    if (!FieldCodecDetail::ReadFloats(value, v, names, 3, context, "a Vector3")) {
        return false;
    }
    out = {v[0], v[1], v[2]};
    return true;
}

bool FieldCodec<Quaternion>::Read(const nlohmann::json& value, Quaternion& out, FieldContext& context) {
    // The presence of "euler" decides the form, so mixing it with x, y, z or w is an error rather
    // than a choice between two rotations. Its value goes through the Vector3 codec and may be an
    // array or an object.
    if (value.is_object() && value.contains("euler")) {
        if (value.size() != 1) {
            context.Error("a rotation given by \"euler\" takes no other keys");
            return false;
        }
        Vector3 euler;
        if (!FieldCodec<Vector3>::Read(value["euler"], euler, context)) {
            return false;
        }
        out = Quaternion::Euler(euler);
        return true;
    }
    static const char* const names[] = {"x", "y", "z", "w"};
    float v[4] = {out.x, out.y, out.z, out.w};
    if (!FieldCodecDetail::ReadFloats(value, v, names, 4, context, "a Quaternion")) {
        return false;
    }
    // Normalising follows the merge with the current rotation, so an object that gives one key can
    // change the other stored components too.
    out = Quaternion{v[0], v[1], v[2], v[3]}.Normalized();
    return true;
}

bool FieldCodec<Color>::Read(const nlohmann::json& value, Color& out, FieldContext& context) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            // Alpha starts at 1 for the six-digit form, which fills just the first three channels.
            float channels[4] = {0, 0, 0, 1};
            bool ok = true;
            const std::size_t count = (text.size() - 1) / 2;
            for (std::size_t c = 0; c < count; ++c) {
                // Channel c has its digits at 1 + 2c and 2 + 2c, after the '#'. In "#FF8000",
                // green (c = 1) reads '8' and '0' at positions 3 and 4: 8 * 16 + 0 = 128, and 128
                // / 255 is about 0.502.
                int hi = Platform::Ascii::HexDigitValue(text[1 + 2 * c]);
                int lo = Platform::Ascii::HexDigitValue(text[2 + 2 * c]);
                if (hi < 0 || lo < 0) {
                    ok = false;
                    break;
                }
                channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {channels[0], channels[1], channels[2], channels[3]};
                return true;
            }
        }
        context.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " +
                      FieldCodecDetail::Describe(value));
        return false;
    }
    static const char* const names[] = {"r", "g", "b", "a"};
    float v[4] = {out.r, out.g, out.b, 1.0f};
    // With three elements ReadFloats leaves v[3] alone, so alpha stays 1. Any other array length
    // is checked against 4.
    int count = value.is_array() && value.size() == 3 ? 3 : 4;
    // Unlike the vectors, a colour object does not keep the field's current channels: {"r": 1}
    // gives (1, 0, 0, 1) whatever the colour was before.
    if (value.is_object()) {
        v[0] = v[1] = v[2] = 0.0f;
        v[3] = 1.0f;
    }
    if (!FieldCodecDetail::ReadFloats(value, v, names, count, context, "a Color")) {
        return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

} // namespace Platform::Runtime
