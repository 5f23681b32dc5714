/*
 * Deactivates the receiver's object on construction and asks for its destruction on leaving the
 * scope, unless the object is already gone.
 */
#include "nativepopups/AnswerScope.h"

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

AnswerScope::AnswerScope(Platform::Runtime::Component& receiver) : object(receiver.Object()) {
    receiver.Object().SetActive(false);
}

AnswerScope::~AnswerScope() {
    if (auto* target = object.Get()) {
        target->Destroy();
    }
}

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
