/*
 * Ties the game's surface and countdown to the start and finish calls, and publishes the game's
 * reporter. OnCreate runs the base setup, stores the reporter, arms the rate-offer timer and hides
 * the surface until StartGame. The reporter lives in the engine context, so static callers reach
 * it without an app object.
 */
#include "soundboard/ZimbleApp.h"

#include "bootstrap/BaseInit.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineContext.h"
#include "reactive/ObservableEx.h"
#include "soundboard/GameServices.h"

namespace Tavrin::Zimble::Game {

using Soundboard::Framework::Navigation::GameServices;

namespace {
struct Shared {
    std::shared_ptr<Game::ZimbleMetrics> metrics;
};
std::shared_ptr<Game::ZimbleMetrics>& Metrics() {
    return Platform::Runtime::EngineContext::Current().Get<Shared>().metrics;
}
} // namespace

std::shared_ptr<Game::ZimbleMetrics> ZimbleApp::ZimbleMetrics() {
    return Metrics();
}

void ZimbleApp::OnCreate() {
    SoundboardApp::OnCreate();
    // A null base reporter is accepted here; ZimbleMetrics then drops its reports.
    Metrics() = std::make_shared<Game::ZimbleMetrics>(Base::Framework::Bootstrap::BaseInit::BaseMetrics());
    // Not tied to this object: the offer is made even if the scene is replaced meanwhile.
    Base::Utils::RxUtils::ObservableEx::Timer(RateOfferSeconds).Subscribe([] { TryToShowRate(); });
    gameContent->SetActive(false);
}

void ZimbleApp::TryToShowRate() {
    const auto& services = GameServices::Current();
    const auto sessions = services.SessionCount();
    // An unknown session count makes no offer; a count of 2 is refused and 3 passes.
    if (sessions && *sessions > 2) {
        (void)services.RateUs();
    }
}

void ZimbleApp::StartGame(float secondsToFinish) {
    gameContent->SetActive(true);
    // The countdown's end callback does nothing; hiding the surface is left to FinishGame.
    gameTimeWidget->StartCountdown(secondsToFinish, [] {});
}

void ZimbleApp::FinishGame() {
    gameContent->SetActive(false);
}

void ZimbleApp::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<ZimbleApp>("ZimbleApp")
        .Field("gameTimeWidget", &ZimbleApp::gameTimeWidget)
        .Field("gameContent", &ZimbleApp::gameContent);
}

} // namespace Tavrin::Zimble::Game
