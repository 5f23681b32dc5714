/*
 * Turns the callback of the three-button dialog into a stream. The positive, neutral and negative
 * texts go to the receiver as its rate, remind and decline texts, in that order, which must match
 * the order of the answers 0, 1 and 2.
 */
#include "nativepopups/ShowNativeTripleDialog.h"

#include "nativepopups/AndroidTripleDialog.h"
#include "platform/rx/Subject.h"

namespace Tavrin::Base::Framework::NativePopups::Domain {

namespace Rx = Platform::Rx;
using Infrastructure::DialogResponse;
using Infrastructure::TripleDialogResponse;

Rx::Observable<TripleDialogResponse> ShowNativeTripleDialog::Execute(const std::string& title,
                                                                     const std::string& message,
                                                                     const std::string& positiveText,
                                                                     const std::string& neutralText,
                                                                     const std::string& negativeText) {
    Rx::Subject<TripleDialogResponse> subject;
    // The captured subject lives as long as the receiver's handler, past the end of this call.
    // Swapping two texts here would compile, since all are strings, but would put a label on the
    // wrong answer.
    Infrastructure::AndroidTripleDialog::Create(title, message, positiveText, neutralText, negativeText,
                                                [subject](TripleDialogResponse response) mutable {
                                                    subject.OnNext(response);
                                                    subject.OnCompleted();
                                                });
    return subject.AsObservable();
}

} // namespace Tavrin::Base::Framework::NativePopups::Domain
