/*
 * Reads an animation curve from JSON, either a bare list of keys or an object holding that list
 * under "keys". ReadCurve finds the list, ReadKey turns each entry into a keyframe and ReadNumber
 * checks each number. The first bad entry stops the read with an error reported to the context.
 */
#include "reactive/TweenFields.h"

#include <cmath>
#include <string>
#include <vector>

namespace Tavrin::Base::Utils::RxTweener::TweenFields {

using Platform::Runtime::AnimationCurve;
using Platform::Runtime::FieldContext;
using Platform::Runtime::Keyframe;

namespace {

bool ReadNumber(const nlohmann::json& value, float& out) {
    if (!value.is_number()) {
        return false;
    }
    // The check comes after narrowing to float, so a number too large for float, such as 1e300, is
    // refused as infinite. out has been written by then, so callers must not use it on false.
    out = value.get<float>();
    return std::isfinite(out);
}

bool ReadKey(const nlohmann::json& value, Keyframe& key) {
    // Tangents left out stay 0: [0.5, 2] becomes Keyframe(0.5, 2, 0, 0).
    float parts[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (value.is_array()) {
        if (value.size() < 2 || value.size() > 4) {
            return false;
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!ReadNumber(value[i], parts[i])) {
                return false;
            }
        }
    } else if (value.is_object()) {
        const char* names[4] = {"time", "value", "inTangent", "outTangent"};
        for (int i = 0; i < 4; ++i) {
            const auto it = value.find(names[i]);
            if (it == value.end()) {
                // Only time and value, the first two names, are required.
                if (i < 2) {
                    return false;
                }
                continue;
            }
            if (!ReadNumber(*it, parts[i])) {
                return false;
            }
        }
    } else {
        return false;
    }
    key = Keyframe(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

} // namespace

bool ReadCurve(const nlohmann::json& value, AnimationCurve& out, FieldContext& context) {
    const nlohmann::json* keys = &value;
    if (value.is_object()) {
        const auto it = value.find("keys");
        if (it == value.end()) {
            context.Error("an animation curve needs \"keys\"");
            return false;
        }
        keys = &*it;
    }
    if (!keys->is_array()) {
        context.Error("an animation curve is a list of keys, got " +
                      Platform::Runtime::FieldCodecDetail::Describe(*keys));
        return false;
    }
    // Keys are collected aside so that out keeps its previous curve when a later key fails. An
    // empty list passes and gives a curve without keys, which TweenPlays::CurveToFunction refuses
    // with an exception.
    std::vector<Keyframe> read;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        Keyframe key;
        if (!ReadKey((*keys)[i], key)) {
            context.Error(
                "key " + std::to_string(i) +
                " of the animation curve must be [time, value, inTangent, outTangent] with finite numbers");
            return false;
        }
        read.push_back(key);
    }
    out = AnimationCurve(std::move(read));
    return true;
}

} // namespace Tavrin::Base::Utils::RxTweener::TweenFields
