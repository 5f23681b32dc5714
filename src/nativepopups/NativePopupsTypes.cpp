/*
 * Registers the receivers of the three-button dialog, the two-button dialog and the message with
 * the given registry, each through its own Register; call it before a popup's answer is expected.
 */
#include "nativepopups/NativePopupsTypes.h"

#include "nativepopups/AndroidDialog.h"
#include "nativepopups/AndroidMessage.h"
#include "nativepopups/AndroidTripleDialog.h"

namespace Tavrin::Base::Framework::NativePopups {

void RegisterNativePopupsTypes(Platform::Runtime::ComponentRegistry& registry) {
    Infrastructure::AndroidTripleDialog::Register(registry);
    Infrastructure::AndroidDialog::Register(registry);
    Infrastructure::AndroidMessage::Register(registry);
}

} // namespace Tavrin::Base::Framework::NativePopups
