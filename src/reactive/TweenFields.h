/*
 * Binds the field names used in serialised data to the members of a tweener base, through one
 * template shared by every base type.
 */
#pragma once

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/animation/AnimationCurve.h"

namespace Tavrin::Base::Utils::RxTweener::TweenFields {

// The serialised fields every tweener base has, in declaration order.
template <class T>
void Register(Platform::Runtime::TypeBuilder<Platform::Runtime::Component, T> builder) {
    // T must expose all these members publicly under the same names, as Tweener does. Renaming a
    // string changes the key that scene data has to use.
    builder.Field("from", &T::from)
        .Field("to", &T::to)
        .Field("curve", &T::curve)
        .Field("pingPong", &T::pingPong)
        .Field("loop", &T::loop)
        .Field("startDelay", &T::startDelay)
        .Field("duration", &T::duration)
        .Field("playOnAwake", &T::playOnAwake)
        .Field("playNow", &T::playNow);
}

} // namespace Tavrin::Base::Utils::RxTweener::TweenFields
