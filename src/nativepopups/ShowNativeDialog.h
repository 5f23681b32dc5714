#pragma once

#include "nativepopups/DialogResponse.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"

#include <string>

namespace Tavrin::Base::Framework::NativePopups::Domain {

// Puts up a two-button dialog; the stream delivers the pressed button once and completes.
class ShowNativeDialog {
public:
    virtual ~ShowNativeDialog() = default;
    virtual Platform::Rx::Observable<Infrastructure::DialogResponse> Execute(const std::string& title,
                                                                             const std::string& message,
                                                                             const std::string& yesText,
                                                                             const std::string& noText);
};

} // namespace Tavrin::Base::Framework::NativePopups::Domain
