#pragma once

#include "platform/engine/FieldCodec.h"

#include <cstddef>
#include <vector>

namespace Platform::Runtime {

struct Keyframe {
    float Time = 0.0f;
    float Value = 0.0f;
    float InTangent = 0.0f;  // slope arriving at the key
    float OutTangent = 0.0f; // slope leaving the key

    Keyframe() = default;
    Keyframe(float time, float value, float inTangent = 0.0f, float outTangent = 0.0f)
        : Time(time), Value(value), InTangent(inTangent), OutTangent(outTangent) {}
    bool operator==(const Keyframe&) const = default;
};

// A curve through keys in time order, evaluated by cubic Hermite interpolation between neighbours
// and held at the first or last value outside them. An infinite tangent on either side of a
// segment makes it a step that keeps the left key's value.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; of keys sharing a time (or with a non-finite time) only the first stays.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // S-shaped curve with flat ends between the two keys.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // The curve's value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;

    // Inserts a key in time order; -1 (and nothing added) when a key already sits at that time
    // or the time is not finite.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    void RemoveKey(int index);
    const std::vector<Keyframe>& Keys() const { return keyList; }
    std::size_t Length() const { return keyList.size(); }
    const Keyframe& operator[](std::size_t index) const { return keyList.at(index); }

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keyList;
};

// Scene and asset fields of type AnimationCurve. Forms:
//   [[time, value], [time, value, inTangent, outTangent], {"time": .., "value": .., "inTangent": ..,
//    "outTangent": ..}, ...]      keys (tangents default to 0)
//   {"keys": [ ...as above... ]}
//   {"linear": [timeStart, valueStart, timeEnd, valueEnd]}, {"easeInOut": [...same...]}
template <>
struct FieldCodec<AnimationCurve> {
    static bool Read(const nlohmann::json& value, AnimationCurve& out, FieldContext& context);
};

} // namespace Platform::Runtime
