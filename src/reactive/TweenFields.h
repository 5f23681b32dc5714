#pragma once

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/animation/AnimationCurve.h"

#include <nlohmann/json.hpp>

namespace Tavrin::Base::Utils::RxTweener::TweenFields {

// Reads a curve: {"keys": [...]} or the list of keys itself; each key is [time, value, inTangent,
// outTangent] (tangents optional, 0) or {"time", "value", "inTangent", "outTangent"}.
bool ReadCurve(const nlohmann::json& value, Platform::Runtime::AnimationCurve& out,
               Platform::Runtime::FieldContext& context);

// The serialised fields every tweener base has, in declaration order.
template <class T>
void Register(Platform::Runtime::TypeBuilder<Platform::Runtime::Component, T> builder) {
    builder.Field("from", &T::from).Field("to", &T::to);
    builder.Entry().Fields.push_back(
        {"curve", [](Platform::Runtime::Component& object, const nlohmann::json& value,
                     Platform::Runtime::FieldContext& context) {
             return ReadCurve(value, static_cast<T&>(object).curve, context);
         }});
    builder.Field("pingPong", &T::pingPong)
        .Field("loop", &T::loop)
        .Field("startDelay", &T::startDelay)
        .Field("duration", &T::duration)
        .Field("playOnAwake", &T::playOnAwake)
        .Field("playNow", &T::playNow);
}

} // namespace Tavrin::Base::Utils::RxTweener::TweenFields
