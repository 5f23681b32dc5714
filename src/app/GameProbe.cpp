/*
 * Works the game's interface by object name, for code that plays from outside. The screen is
 * worked out afresh on each call from which content objects are active, so nothing here can go
 * stale. Each input method finds the object, checks that its control can take the action, passes
 * it on and reports the result. A press and its release are separate calls, and the button itself
 * keeps the held state between them.
 */
#include "app/GameProbe.h"

#include "bootstrap/SoundboardInit.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"

namespace Tavrin::Zimble::App {

using Platform::Runtime::Button;
using Platform::Runtime::Ref;
using Platform::Runtime::SceneObject;
using Platform::Runtime::Slider;

const char* ScreenName(Screen screen) {
    switch (screen) {
    case Screen::Loading:
        return "loading";
    case Screen::StartMenu:
        return "start menu";
    case Screen::Game:
        return "game";
    case Screen::TimesUp:
        return "times up";
    }
    return "?";
}

Ref<SceneObject> GameProbe::Find(std::string_view name) const {
    auto& scenes = engine.Scenes();
    // Scenes are searched in index order, so if two hold this name, the lower index wins.
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        if (auto found = scenes.GetSceneAt(i).FindObject(name)) {
            return found;
        }
    }
    return {};
}

Screen GameProbe::Current() {
    const auto menu = Find("MenuContent");
    const auto timesUp = Find("TimesUpContent");
    const auto game = Find("GameContent");
    // The menus count only once the app has loaded (the navigation wires the Play button then).
    if (!menu || !timesUp || !game || !Soundboard::Framework::Bootstrap::SoundboardInit::SoundboardApp()) {
        return Screen::Loading;
    }
    // The times-up content shows together with the menu, so it is tested inside this branch. Menu
    // and game active at once, or neither, count as Loading.
    if (menu->ActiveInHierarchy()) {
        if (timesUp->ActiveInHierarchy()) {
            return Screen::TimesUp;
        }
        return game->ActiveInHierarchy() ? Screen::Loading : Screen::StartMenu;
    }
    return game->ActiveInHierarchy() ? Screen::Game : Screen::Loading;
}

bool GameProbe::Click(std::string_view name) const {
    const auto object = Find(name);
    const auto button = object ? object->GetComponent<Button>() : Ref<Button>();
    if (!button || !button->IsInteractable()) {
        return false;
    }
    button->Click();
    return true;
}

bool GameProbe::Press(std::string_view name) const {
    const auto object = Find(name);
    const auto button = object ? object->GetComponent<Button>() : Ref<Button>();
    if (!button || !button->IsInteractable()) {
        return false;
    }
    button->Press();
    return button->IsPressed();
}

bool GameProbe::Release(std::string_view name) const {
    const auto object = Find(name);
    const auto button = object ? object->GetComponent<Button>() : Ref<Button>();
    // Only the held state is tested, so a button that stopped taking input while held can still be
    // let go.
    if (!button || !button->IsPressed()) {
        return false;
    }
    button->Release();
    return true;
}

bool GameProbe::Slide(std::string_view name, float value) const {
    const auto object = Find(name);
    const auto slider = object ? object->GetComponent<Slider>() : Ref<Slider>();
    if (!slider || !slider->IsInteractable()) {
        return false;
    }
    if (const auto* rect = object->GetComponent<Platform::Runtime::RectTransform>().Get()) {
        const auto area = rect->CanvasRect();
        const float span = slider->MaxValue() - slider->MinValue();
        // For a range of 0.5 to 2.0, the value 1.25 gives t = 0.5, the middle of the rectangle. An
        // empty range gives 0 instead of dividing by zero.
        const float t = span != 0.0f ? (value - slider->MinValue()) / span : 0.0f;
        const Platform::Runtime::Vector2 point{area.x + t * area.width, area.y + area.height * 0.5f};
        if (slider->DragTo(point)) {
            return true;
        }
    }
    // Reached without a rectangle or when the drag was refused; the answer is still true.
    slider->SetValue(value);
    return true;
}

std::optional<float> GameProbe::SliderValue(std::string_view name) const {
    const auto object = Find(name);
    const auto slider = object ? object->GetComponent<Slider>() : Ref<Slider>();
    if (!slider) {
        return std::nullopt;
    }
    return slider->Value();
}

} // namespace Tavrin::Zimble::App
