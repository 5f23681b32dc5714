/*
 * Turns the callback of the two-button dialog into a stream: the callback feeds a subject, and the
 * caller gets only its observable side.
 */
#include "nativepopups/ShowNativeDialog.h"

#include "nativepopups/AndroidDialog.h"
#include "platform/rx/Subject.h"

namespace Tavrin::Base::Framework::NativePopups::Domain {

namespace Rx = Platform::Rx;
using Infrastructure::DialogResponse;
using Infrastructure::TripleDialogResponse;

Rx::Observable<DialogResponse> ShowNativeDialog::Execute(const std::string& title, const std::string& message,
                                                         const std::string& yesText,
                                                         const std::string& noText) {
    Rx::Subject<DialogResponse> subject;
    // The handler holds the subject by value, since the local one ends with this call. The value
    // must go out before the completion, after which a stream delivers nothing.
    Infrastructure::AndroidDialog::Create(title, message, yesText, noText,
                                          [subject](DialogResponse response) mutable {
                                              subject.OnNext(response);
                                              subject.OnCompleted();
                                          });
    return subject.AsObservable();
}

} // namespace Tavrin::Base::Framework::NativePopups::Domain
