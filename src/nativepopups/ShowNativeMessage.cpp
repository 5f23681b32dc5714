/*
 * Turns the message's callback, which carries no value, into a stream of one unit signal followed
 * by completion. The handler holds the subject by value, because the local one is gone once
 * Execute returns.
 */
#include "nativepopups/ShowNativeMessage.h"

#include "nativepopups/AndroidMessage.h"
#include "platform/rx/Subject.h"

namespace Tavrin::Base::Framework::NativePopups::Domain {

namespace Rx = Platform::Rx;
using Infrastructure::DialogResponse;
using Infrastructure::TripleDialogResponse;

Rx::Observable<Rx::Unit> ShowNativeMessage::Execute(const std::string& title, const std::string& message,
                                                    const std::string& okText) {
    Rx::Subject<Rx::Unit> subject;
    Infrastructure::AndroidMessage::Create(title, message, okText, [subject]() mutable {
        subject.OnNext(Rx::Unit{});
        subject.OnCompleted();
    });
    return subject.AsObservable();
}

} // namespace Tavrin::Base::Framework::NativePopups::Domain
