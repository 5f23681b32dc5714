#pragma once

#include "platform/engine/CheckedNarrow.h"
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform::Runtime {

class Component;
class SceneObject;

// What a reference in a scene file resolved to: the object, and the component when the reference
// named one (by its id or by "component": "<type name>").
struct ReferenceTarget {
    SceneObject* Object = nullptr;
    Component* Target = nullptr;
};

// Given to field codecs while a scene or asset file is read. Errors are logged by the engine with
// the file name and the place (object path, component, field) in front.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual void Error(std::string_view message) = 0;
    // Runs the step after every object of the file has been created and every field set (before
    // any OnCreate). Errors from the step still name the place where Defer was called.
    virtual void Defer(std::function<void(FieldContext&)> step) = 0;
    // Only in deferred steps of scene files. Logs and returns an empty target when nothing matches.
    virtual ReferenceTarget Resolve(const nlohmann::json& reference) = 0;
    // True when the file is a scene (references to objects are possible).
    virtual bool InScene() const = 0;
};

// How a field type is read from JSON. Specialise it (in your own header, next to the type) to
// make a new kind of field available to scene and asset files:
//
//   template <> struct FieldCodec<MyType> {
//       static bool Read(const nlohmann::json& value, MyType& out, FieldContext& context);
//   };
//
// Read returns false after calling context.Error(...) when the value does not fit; out is then left
// as it was. The second parameter lets a partial specialisation select a family of types.
template <class T, class Enable = void>
struct FieldCodec;

// The JSON value stays behind these helpers, so that a header declaring a codec needs only the
// forward declaration; a codec's own .cpp includes <nlohmann/json.hpp>.
namespace FieldCodecDetail {
std::string Describe(const nlohmann::json& value);
bool IsNull(const nlohmann::json& value);
bool ReadFloats(const nlohmann::json& value, float* out, const char* const* names, int count,
                FieldContext& context, std::string_view what);
// A whole JSON number within [min, max]; reports and returns false otherwise.
bool ReadSigned(const nlohmann::json& value, std::int64_t min, std::int64_t max, std::int64_t& out,
                FieldContext& context);
bool ReadUnsigned(const nlohmann::json& value, std::uint64_t max, std::uint64_t& out, FieldContext& context);
bool ReadNumber(const nlohmann::json& value, double& out, FieldContext& context);
void ReportOutOfRange(const nlohmann::json& value, FieldContext& context);
// Checks for an array and reports otherwise.
bool IsArray(const nlohmann::json& value, FieldContext& context);
std::size_t Size(const nlohmann::json& array);
const nlohmann::json& Element(const nlohmann::json& array, std::size_t index);
// The index of the text among names; reports and returns -1 when it is none of them.
int ReadName(const nlohmann::json& value, const std::vector<std::string_view>& names, FieldContext& context);
} // namespace FieldCodecDetail

template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& value, bool& out, FieldContext& context);
};

// Integers must be whole JSON numbers within the range of the field.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const nlohmann::json& value, T& out, FieldContext& context) {
        if constexpr (std::is_signed_v<T>) {
            std::int64_t v = 0;
            if (!FieldCodecDetail::ReadSigned(value, std::numeric_limits<T>::min(),
                                              std::numeric_limits<T>::max(), v, context)) {
                return false;
            }
            out = static_cast<T>(v);
        } else {
            std::uint64_t v = 0;
            if (!FieldCodecDetail::ReadUnsigned(value, std::numeric_limits<T>::max(), v, context)) {
                return false;
            }
            out = static_cast<T>(v);
        }
        return true;
    }
};

// Numbers within the range of the field (see CheckedNarrow).
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(const nlohmann::json& value, T& out, FieldContext& context) {
        double v = 0;
        if (!FieldCodecDetail::ReadNumber(value, v, context)) {
            return false;
        }
        const auto narrowed = CheckedNarrow<T>(v);
        if (!narrowed) {
            FieldCodecDetail::ReportOutOfRange(value, context);
            return false;
        }
        out = *narrowed;
        return true;
    }
};

// Text; null reads as the empty text.
template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& value, std::string& out, FieldContext& context);
};

// [x, y] or {"x": .., "y": ..}
template <>
struct FieldCodec<Vector2> {
    static bool Read(const nlohmann::json& value, Vector2& out, FieldContext& context);
};

// [x, y, z] or {"x": .., "y": .., "z": ..}
template <>
struct FieldCodec<Vector3> {
    static bool Read(const nlohmann::json& value, Vector3& out, FieldContext& context);
};

// [x, y, z, w], {"x":..,"y":..,"z":..,"w":..} or {"euler": [x, y, z]} in degrees.
template <>
struct FieldCodec<Quaternion> {
    static bool Read(const nlohmann::json& value, Quaternion& out, FieldContext& context);
};

// [r, g, b] / [r, g, b, a] (0..1), {"r":..,"g":..,"b":..,"a":..} (a defaults to 1) or "#RRGGBB" /
// "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static bool Read(const nlohmann::json& value, Color& out, FieldContext& context);
};

// A JSON array; every element read with its own codec.
template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const nlohmann::json& value, std::vector<T>& out, FieldContext& context) {
        if (!FieldCodecDetail::IsArray(value, context)) {
            return false;
        }
        // Sized first: deferred reference steps write into the elements in place.
        const std::size_t size = FieldCodecDetail::Size(value);
        out.clear();
        out.resize(size);
        bool ok = true;
        for (std::size_t i = 0; i < size; ++i) {
            ok = FieldCodec<T>::Read(FieldCodecDetail::Element(value, i), out[i], context) && ok;
        }
        return ok;
    }
};

namespace FieldCodecDetail {
// Checks the shape of a reference: "name-or-id-or-path" or {"ref": "...", "component": "Type"}.
bool IsReference(const nlohmann::json& value);
// The named component if it is a T; without one, the first T on the object.
template <class T>
T* PickComponent(const ReferenceTarget& target);
void ReportMissingComponent(FieldContext& context, const ReferenceTarget& target,
                            const nlohmann::json& reference);
// Checks a non-null reference and, once the scene is built, hands what it names to assign, which
// answers false when the target has no component of the field's type (that is then reported).
bool DeferReference(const nlohmann::json& value, FieldContext& context,
                    std::function<bool(const ReferenceTarget&)> assign);
} // namespace FieldCodecDetail

// A reference to another object of the same scene, or to a component on it. Resolved after the
// whole scene is created. Forms: "id", "Path/To/Object", "UniqueName", {"ref": one of those,
// "component": "TypeName"}; null leaves it empty.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(const nlohmann::json& value, Ref<T>& out, FieldContext& context) {
        if (FieldCodecDetail::IsNull(value)) {
            out.Reset();
            return true;
        }
        return FieldCodecDetail::DeferReference(value, context, [&out](const ReferenceTarget& target) {
            if constexpr (std::is_same_v<T, SceneObject>) {
                out = Ref<SceneObject>(target.Object);
            } else {
                T* picked = FieldCodecDetail::PickComponent<T>(target);
                if (!picked) {
                    return false;
                }
                out = Ref<T>(picked);
            }
            return true;
        });
    }
};

// Helper for enum fields written as names: ReadEnum(value, out, context, {{"A", E::A}, ...}).
template <class E>
bool ReadEnum(const nlohmann::json& value, E& out, FieldContext& context,
              std::initializer_list<std::pair<std::string_view, E>> names) {
    std::vector<std::string_view> texts;
    texts.reserve(names.size());
    for (const auto& [name, e] : names) {
        texts.push_back(name);
    }
    const int index = FieldCodecDetail::ReadName(value, texts, context);
    if (index < 0) {
        return false;
    }
    out = names.begin()[index].second;
    return true;
}

} // namespace Platform::Runtime

#include "platform/engine/SceneObject.h"

namespace Platform::Runtime::FieldCodecDetail {
template <class T>
T* PickComponent(const ReferenceTarget& target) {
    if (target.Target) {
        return dynamic_cast<T*>(target.Target);
    }
    if (target.Object) {
        if (auto found = target.Object->GetComponent<T>()) {
            return found.Get();
        }
    }
    return nullptr;
}
} // namespace Platform::Runtime::FieldCodecDetail
