#pragma once

#include "nativepopups/DialogResponse.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"

#include <string>

namespace Tavrin::Base::Framework::NativePopups::Domain {

// Puts up a one-button message; the stream delivers one signal for any answer and completes.
class ShowNativeMessage {
public:
    virtual ~ShowNativeMessage() = default;
    virtual Platform::Rx::Observable<Platform::Rx::Unit>
    Execute(const std::string& title, const std::string& message, const std::string& okText);
};

} // namespace Tavrin::Base::Framework::NativePopups::Domain
