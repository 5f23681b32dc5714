/*
 * Builds, edits and evaluates keyframe curves and reads them from JSON. Evaluation relies on key
 * times being finite and strictly increasing, which the constructor and AddKey both maintain. The
 * JSON side tells the authored forms apart, turns them into keys or curve parameters, and assigns
 * the result only after the whole input has been read, so a failed read leaves the caller's curve
 * as it was.
 */
#include "platform/engine/animation/AnimationCurve.h"

#include "platform/engine/CheckedNarrow.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>

namespace Platform::Runtime {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    // The sort must be stable: keys with equal times keep their input order, which lets the loop
    // below retain the one given first.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; });
    for (const Keyframe& key : keys) {
        if (!std::isfinite(key.Time) || (!keyList.empty() && keyList.back().Time == key.Time)) {
            continue;
        }
        keyList.push_back(key);
    }
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero in the slope, so the curve collapses to one key and
    // valueEnd is dropped.
    if (timeStart == timeEnd) {
        return AnimationCurve({Keyframe(timeStart, valueStart)});
    }
    // Both tangents facing the segment get the line's own slope, which makes the cubic straight.
    // From (0, 0) to (2, 4) the slope is 2, and Evaluate(0.5) gives 1.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve(
        {Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) {
        return AnimationCurve({Keyframe(timeStart, valueStart)});
    }
    // The tangents default to 0, which flattens both ends. From (0, 0) to (1, 1), Evaluate(0.25)
    // gives 0.15625 rather than 0.25.
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return Linear(timeStart, value, timeEnd, value);
}

float AnimationCurve::Evaluate(float time) const {
    if (keyList.empty()) {
        return 0.0f;
    }
    // NaN has to be caught here: it fails both range checks, and the search below would then
    // return end(), which must not be dereferenced.
    if (std::isnan(time) || time <= keyList.front().Time) {
        return keyList.front().Value;
    }
    if (time >= keyList.back().Time) {
        return keyList.back().Value;
    }
    // First key strictly after `time`; the segment is [next - 1, next].
    const auto next = std::upper_bound(keyList.begin(), keyList.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.Time; });
    // The two early returns leave only times strictly between the first and last key, so both
    // neighbours exist. A curve with a single key never gets this far.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Infinite tangents would make the products below infinite or NaN. The step lasts until b.Time
    // itself, where the search already picks b as the left key.
    if (std::isinf(a.OutTangent) || std::isinf(b.InTangent)) {
        return a.Value;
    }
    // Positive because key times strictly increase, so the division is defined and s lies within
    // the segment's 0 to 1.
    const float dt = b.Time - a.Time;
    const float s = (time - a.Time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, so they are scaled by dt. For
    // keys (0, 0) and (2, 4) with slope 2, time 0.5 gives s = 0.25 and 0.5625 + 0.625 - 0.1875 =
    // 1.
    return h00 * a.Value + h10 * dt * a.OutTangent + h01 * b.Value + h11 * dt * b.InTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    if (!std::isfinite(key.Time)) {
        return -1;
    }
    // Finds the first key not earlier than the new one, which is both the only place a duplicate
    // can sit and the insertion point. With times 0, 1, 3, a key at 2 gets index 2 and the key at
    // 3 moves to index 3.
    const auto at = std::lower_bound(keyList.begin(), keyList.end(), key.Time,
                                     [](const Keyframe& k, float t) { return k.Time < t; });
    if (at != keyList.end() && at->Time == key.Time) {
        return -1;
    }
    const auto index = at - keyList.begin();
    keyList.insert(at, key);
    return static_cast<int>(index);
}

void AnimationCurve::RemoveKey(int index) {
    // An index out of range is ignored. The sign is tested before the cast, as a negative value
    // would turn into a huge unsigned one.
    if (index >= 0 && static_cast<std::size_t>(index) < keyList.size()) {
        keyList.erase(keyList.begin() + index);
    }
}

namespace {

// Reads one key in array or object form. On failure it reports the reason and leaves out
// untouched.
bool ReadKey(const nlohmann::json& value, Keyframe& out, FieldContext& context) {
    if (value.is_array()) {
        if (value.size() != 2 && value.size() != 4) {
            context.Error("a key is [time, value] or [time, value, inTangent, outTangent], found " +
                          FieldCodecDetail::Describe(value));
            return false;
        }
        float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) {
                context.Error("a key holds numbers, found " + FieldCodecDetail::Describe(value[i]));
                return false;
            }
            const auto narrowed = CheckedNarrow<float>(value[i].get<double>());
            if (!narrowed) {
                context.Error("a key holds numbers within the float range, found " + value[i].dump());
                return false;
            }
            v[i] = *narrowed;
        }
        out = Keyframe(v[0], v[1], v[2], v[3]);
        return true;
    }
    if (value.is_object()) {
        static const char* const names[] = {"time", "value", "inTangent", "outTangent"};
        // Unknown names are rejected first; otherwise a misspelt optional tangent would silently
        // stay 0.
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (std::find(std::begin(names), std::end(names), it.key()) == std::end(names)) {
                context.Error("unknown key \"" + it.key() + "\" in a curve key");
                return false;
            }
        }
        if (!value.contains("time") || !value.contains("value")) {
            context.Error("a curve key needs \"time\" and \"value\"");
            return false;
        }
        float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // The order of names matches the Keyframe constructor's parameters, so v can be passed on
        // by position.
        for (int i = 0; i < 4; ++i) {
            auto it = value.find(names[i]);
            if (it == value.end()) {
                continue;
            }
            if (!it->is_number()) {
                context.Error(std::string("\"") + names[i] + "\" must be a number, found " +
                              FieldCodecDetail::Describe(*it));
                return false;
            }
            const auto narrowed = CheckedNarrow<float>(it->get<double>());
            if (!narrowed) {
                context.Error(std::string("\"") + names[i] + "\" must be within the float range, found " +
                              it->dump());
                return false;
            }
            v[i] = *narrowed;
        }
        out = Keyframe(v[0], v[1], v[2], v[3]);
        return true;
    }
    context.Error("expected a curve key, found " + FieldCodecDetail::Describe(value));
    return false;
}

bool ReadKeys(const nlohmann::json& keys, AnimationCurve& out, FieldContext& context) {
    std::vector<Keyframe> read;
    for (const auto& key : keys) {
        Keyframe k;
        if (!ReadKey(key, k, context)) {
            return false;
        }
        // The curve constructor would drop such a key silently, so it is reported here instead.
        if (!std::isfinite(k.Time)) {
            context.Error("a curve key needs a finite time");
            return false;
        }
        read.push_back(k);
    }
    // Authored keys may come in any order because the constructor sorts them; later keys with a
    // repeated time vanish without an error. An empty array gives a curve without keys.
    out = AnimationCurve(std::move(read));
    return true;
}

} // namespace

bool FieldCodec<AnimationCurve>::Read(const nlohmann::json& value, AnimationCurve& out,
                                      FieldContext& context) {
    if (value.is_array()) {
        return ReadKeys(value, out, context);
    }
    // Exactly one entry is allowed, so an object that mixes forms, such as "keys" with "linear",
    // ends in the error at the bottom.
    if (value.is_object() && value.size() == 1) {
        const auto entry = value.begin();
        const std::string& name = entry.key();
        const nlohmann::json& body = entry.value();
        if (name == "keys" && body.is_array()) {
            return ReadKeys(body, out, context);
        }
        if (name == "linear" || name == "easeInOut") {
            static const char* const names[] = {"timeStart", "valueStart", "timeEnd", "valueEnd"};
            float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (!FieldCodecDetail::ReadFloats(body, v, names, 4, context,
                                              "[timeStart, valueStart, timeEnd, valueEnd]")) {
                return false;
            }
            out = name == "linear" ? AnimationCurve::Linear(v[0], v[1], v[2], v[3])
                                   : AnimationCurve::EaseInOut(v[0], v[1], v[2], v[3]);
            return true;
        }
    }
    context.Error("expected a curve (an array of keys, {\"keys\": [...]}, {\"linear\": [...]} or "
                  "{\"easeInOut\": [...]}), found " +
                  FieldCodecDetail::Describe(value));
    return false;
}

} // namespace Platform::Runtime
