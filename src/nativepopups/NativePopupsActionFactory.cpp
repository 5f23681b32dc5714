/*
 * Hands out the native popup actions as shared objects, building each one the first time it is
 * asked for and returning that same object afterwards. The objects sit in a set of slots held by
 * the current engine context. The rate-us action and the session count draw on one repository
 * slot, so both work on the same stored state. Asking for either builds the repository if it is
 * not there yet.
 */
#include "nativepopups/NativePopupsActionFactory.h"

#include "bootstrap/BaseInit.h"
#include "nativepopups/PrefsRateStateRepository.h"
#include "platform/engine/EngineContext.h"

namespace Tavrin::Base::Framework::NativePopups::Domain {

namespace {
// An empty pointer means that the object has not been built yet.
struct Slots {
    std::shared_ptr<Domain::ShowNativeMessage> showNativeMessage;
    std::shared_ptr<Domain::ShowNativeDialog> showNativeDialog;
    std::shared_ptr<Domain::ShowNativeTripleDialog> showNativeTripleDialog;
    std::shared_ptr<Domain::TryToShowNativeRateUsPopup> tryToShowNativeRateUsPopup;
    std::shared_ptr<Domain::GetSessionCount> getSessionCount;
    std::shared_ptr<Domain::RateStateRepository> rateStateRepository;
};
Slots& Filled() {
    return Platform::Runtime::EngineContext::Current().Get<Slots>();
}
} // namespace

// Inside the member functions the plain name finds the function, not the class, so the type needs
// its Domain:: qualifier.
std::shared_ptr<ShowNativeMessage> NativePopupsActionFactory::ShowNativeMessage() {
    auto& slot = Filled().showNativeMessage;
    if (!slot) {
        slot = std::make_shared<Domain::ShowNativeMessage>();
    }
    return slot;
}

std::shared_ptr<ShowNativeDialog> NativePopupsActionFactory::ShowNativeDialog() {
    auto& slot = Filled().showNativeDialog;
    if (!slot) {
        slot = std::make_shared<Domain::ShowNativeDialog>();
    }
    return slot;
}

std::shared_ptr<ShowNativeTripleDialog> NativePopupsActionFactory::ShowNativeTripleDialog() {
    auto& slot = Filled().showNativeTripleDialog;
    if (!slot) {
        slot = std::make_shared<Domain::ShowNativeTripleDialog>();
    }
    return slot;
}

// The snooze length and the metrics are fixed when the object is built; later calls return it
// without looking at the config again.
std::shared_ptr<TryToShowNativeRateUsPopup> NativePopupsActionFactory::TryToShowNativeRateUsPopup() {
    auto& slot = Filled().tryToShowNativeRateUsPopup;
    if (!slot) {
        const auto config = Bootstrap::BaseInit::AppBaseConfig();
        // Before the boot scene has built the registry: the configured default.
        const std::int32_t sessionsToSnooze =
            config ? config->SessionsToSnooze : Config::AppBaseConfig{}.SessionsToSnooze;
        slot = std::make_shared<Domain::TryToShowNativeRateUsPopup>(ShowNativeTripleDialog(),
                                                                    RateStateRepository(), sessionsToSnooze,
                                                                    Bootstrap::BaseInit::BaseMetrics());
    }
    return slot;
}

std::shared_ptr<GetSessionCount> NativePopupsActionFactory::GetSessionCount() {
    auto& slot = Filled().getSessionCount;
    if (!slot) {
        // Building the repository counts the session, so the count already includes it when
        // Execute is first called.
        slot = std::make_shared<Domain::GetSessionCount>(RateStateRepository());
    }
    return slot;
}

std::shared_ptr<RateStateRepository> NativePopupsActionFactory::RateStateRepository() {
    auto& slot = Filled().rateStateRepository;
    if (!slot) {
        slot = std::make_shared<Infrastructure::PrefsRateStateRepository>();
    }
    return slot;
}

void NativePopupsActionFactory::Reset() {
    // Callers that still hold an action keep the old object. The next use of the repository builds
    // a new one, which counts another session.
    Filled() = {};
}

} // namespace Tavrin::Base::Framework::NativePopups::Domain
