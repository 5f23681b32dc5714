#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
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

namespace FieldCodecDetail {
std::string Describe(const nlohmann::json& value);
bool ReadFloats(const nlohmann::json& value, float* out, const char* const* names, int count,
                FieldContext& context, std::string_view what);
} // namespace FieldCodecDetail

template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& value, bool& out, FieldContext& context) {
        if (!value.is_boolean()) {
            context.Error("expected true or false, found " + FieldCodecDetail::Describe(value));
            return false;
        }
        out = value.get<bool>();
        return true;
    }
};

// Integers must be whole JSON numbers within the range of the field.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const nlohmann::json& value, T& out, FieldContext& context) {
        if (value.is_number_integer()) {
            if (value.is_number_unsigned()) {
                auto v = value.get<std::uint64_t>();
                if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                    out = static_cast<T>(v);
                    return true;
                }
            } else {
                auto v = value.get<std::int64_t>();
                if (std::in_range<T>(v)) {
                    out = static_cast<T>(v);
                    return true;
                }
            }
            context.Error("integer " + value.dump() + " is out of range");
            return false;
        }
        context.Error("expected an integer, found " + FieldCodecDetail::Describe(value));
        return false;
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(const nlohmann::json& value, T& out, FieldContext& context) {
        if (!value.is_number()) {
            context.Error("expected a number, found " + FieldCodecDetail::Describe(value));
            return false;
        }
        out = static_cast<T>(value.get<double>());
        return true;
    }
};

// Text; null reads as the empty text.
template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& value, std::string& out, FieldContext& context) {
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
};

// [x, y] or {"x": .., "y": ..}
template <>
struct FieldCodec<Vector2> {
    static bool Read(const nlohmann::json& value, Vector2& out, FieldContext& context) {
        static const char* const names[] = {"x", "y"};
        float v[2] = {out.x, out.y};
        if (!FieldCodecDetail::ReadFloats(value, v, names, 2, context, "a Vector2")) {
            return false;
        }
        out = {v[0], v[1]};
        return true;
    }
};

// [x, y, z] or {"x": .., "y": .., "z": ..}
template <>
struct FieldCodec<Vector3> {
    static bool Read(const nlohmann::json& value, Vector3& out, FieldContext& context) {
        static const char* const names[] = {"x", "y", "z"};
        float v[3] = {out.x, out.y, out.z};
        if (!FieldCodecDetail::ReadFloats(value, v, names, 3, context, "a Vector3")) {
            return false;
        }
        out = {v[0], v[1], v[2]};
        return true;
    }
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
        if (!value.is_array()) {
            context.Error("expected an array, found " + FieldCodecDetail::Describe(value));
            return false;
        }
        // Sized first: deferred reference steps write into the elements in place.
        out.clear();
        out.resize(value.size());
        bool ok = true;
        for (std::size_t i = 0; i < value.size(); ++i) {
            ok = FieldCodec<T>::Read(value[i], out[i], context) && ok;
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
} // namespace FieldCodecDetail

// A reference to another object of the same scene, or to a component on it. Resolved after the
// whole scene is created. Forms: "id", "Path/To/Object", "UniqueName", {"ref": one of those,
// "component": "TypeName"}; null leaves it empty.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(const nlohmann::json& value, Ref<T>& out, FieldContext& context) {
        if (value.is_null()) {
            out.Reset();
            return true;
        }
        if (!context.InScene()) {
            context.Error("references to scene objects are only possible in scene files");
            return false;
        }
        if (!FieldCodecDetail::IsReference(value)) {
            context.Error("expected a reference (\"name\" or {\"ref\": \"name\"}), found " +
                          FieldCodecDetail::Describe(value));
            return false;
        }
        context.Defer([&out, value](FieldContext& deferred) {
            ReferenceTarget target = deferred.Resolve(value);
            if (!target.Object) {
                return;
            }
            if constexpr (std::is_same_v<T, SceneObject>) {
                out = Ref<SceneObject>(target.Object);
            } else {
                if (T* picked = FieldCodecDetail::PickComponent<T>(target)) {
                    out = Ref<T>(picked);
                } else {
                    FieldCodecDetail::ReportMissingComponent(deferred, target, value);
                }
            }
        });
        return true;
    }
};

// Helper for enum fields written as names: ReadEnum(value, out, context, {{"A", E::A}, ...}).
template <class E>
bool ReadEnum(const nlohmann::json& value, E& out, FieldContext& context,
              std::initializer_list<std::pair<std::string_view, E>> names) {
    if (value.is_string()) {
        for (const auto& [name, e] : names) {
            if (value.get<std::string>() == name) {
                out = e;
                return true;
            }
        }
    }
    std::string known;
    for (const auto& [name, e] : names) {
        known += (known.empty() ? "" : ", ") + std::string(name);
    }
    context.Error("expected one of " + known + ", found " + FieldCodecDetail::Describe(value));
    return false;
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
