/*
 * Switches between start menu, game and retry menu by toggling two content objects and telling the
 * app to start or finish. Nothing happens until the app-loaded signal, which fetches the app and
 * connects the start button. A click runs ShowGame, whose timer leads to GameOver and then to the
 * retry menu, from which the next game can start.
 */
#include "soundboard/ScreenNavigation.h"

#include "bootstrap/SoundboardInit.h"
#include "metrics/SoundboardMetrics.h"
#include "platform/engine/ComponentRegistry.h"
#include "reactive/ObservableEx.h"
#include "soundboard/GameLength.h"
#include "soundboard/GameServices.h"
#include "soundboard/Lifetime.h"

namespace Tavrin::Soundboard::Framework::Navigation {

using Bootstrap::SoundboardInit;
using Platform::Runtime::Ref;

void ScreenNavigation::OnCreate() {
    Ref<ScreenNavigation> self(*this);
    AddTo(SoundboardInit::OnAppLoaded().Subscribe([self] {
        if (auto* target = self.Get()) {
            target->OnAppLoaded();
        }
    }),
          *this);
}

void ScreenNavigation::OnAppLoaded() {
    // Fetched before the click listener is added, because ShowGame and ShowRetryMenu call through
    // it.
    app = SoundboardInit::SoundboardApp();
    Ref<ScreenNavigation> self(*this);
    startGameButton->OnClick.AddListener([self] {
        if (auto* target = self.Get()) {
            target->ShowGame();
        }
    });
    ShowStartMenu();
}

void ScreenNavigation::ShowStartMenu() {
    menuContent->SetActive(true);
    timesUpContent->SetActive(false);
    if (const auto metrics = SoundboardInit::SoundboardMetrics()) {
        metrics->ShowStartMenu();
    }
}

void ScreenNavigation::ShowGame() {
    menuContent->SetActive(false);
    timesUpContent->SetActive(false);
    // The app gets the same duration as the timer below: the app uses it for its countdown, while
    // the timer here is what ends the game.
    app->StartGame(GetGameDurationInSeconds());
    if (const auto metrics = SoundboardInit::SoundboardMetrics()) {
        metrics->ShowGame();
    }
    Ref<ScreenNavigation> self(*this);
    AddTo(Base::Utils::RxUtils::ObservableEx::Timer(GetGameDurationInSeconds()).Subscribe([self] {
        if (auto* target = self.Get()) {
            target->GameOver();
        }
    }),
          *this);
}

float ScreenNavigation::GetGameDurationInSeconds() const {
    return CurrentGameLength();
}

void ScreenNavigation::GameOver() {
    // At most one of the two is requested: the interstitial is the fallback when the rate-us call
    // was not made or returned false.
    if (!ShowRateUsPopupIfNeeded()) {
        GameServices::Current().Interstitial();
    }
    ShowRetryMenu();
}

bool ScreenNavigation::ShowRateUsPopupIfNeeded() {
    const auto& services = GameServices::Current();
    const auto sessions = services.SessionCount();
    const auto config = SoundboardInit::SoundboardConfig();
    // An unknown session count or missing config counts as not yet due. With a threshold of 3,
    // session 2 returns false and session 3 goes on to RateUs.
    if (!sessions || !config || *sessions < config->SessionsToShowFirstTime) {
        return false;
    }
    return services.RateUs();
}

void ScreenNavigation::ShowRetryMenu() {
    // Both objects are active here, whereas the start menu shows only menuContent and the game
    // shows neither.
    menuContent->SetActive(true);
    timesUpContent->SetActive(true);
    app->FinishGame();
    if (const auto metrics = SoundboardInit::SoundboardMetrics()) {
        metrics->ShowRetryMenu();
    }
}

void ScreenNavigation::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<ScreenNavigation>("ScreenNavigation")
        .Field("menuContent", &ScreenNavigation::menuContent)
        .Field("timesUpContent", &ScreenNavigation::timesUpContent)
        .Field("startGameButton", &ScreenNavigation::startGameButton);
}

} // namespace Tavrin::Soundboard::Framework::Navigation
