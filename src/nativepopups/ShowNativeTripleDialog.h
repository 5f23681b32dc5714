#pragma once

#include "nativepopups/DialogResponse.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"

#include <string>

namespace Tavrin::Base::Framework::NativePopups::Domain {

// Puts up a three-button dialog; the stream delivers the pressed button once and completes. It
// does not replay: subscribe before the answer, which always comes on a later frame. Where no
// answer can come (no plugin), the stream stays silent.
class ShowNativeTripleDialog {
public:
    virtual ~ShowNativeTripleDialog() = default;
    virtual Platform::Rx::Observable<Infrastructure::TripleDialogResponse>
    Execute(const std::string& title, const std::string& message, const std::string& positiveText,
            const std::string& neutralText, const std::string& negativeText);
};

} // namespace Tavrin::Base::Framework::NativePopups::Domain
