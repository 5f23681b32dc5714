#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

// Ends a receiver around the handling of its answer: its object leaves the active objects at once,
// so a further answer in the same frame reaches the next waiting receiver of that name, and it is
// destroyed at the end of the frame even if the handler throws.
class AnswerScope {
public:
    explicit AnswerScope(Platform::Runtime::Component& receiver);
    ~AnswerScope();
    AnswerScope(const AnswerScope&) = delete;
    AnswerScope& operator=(const AnswerScope&) = delete;

private:
    Platform::Runtime::Ref<Platform::Runtime::SceneObject> object;
};

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
