#pragma once

#include "platform/engine/Color.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Draw {

// What a stand-in SDK shows on top of the game (the popup plugin's native dialogs, the ad
// network's banner and interstitial). The front end knows nothing of those SDKs: the player asks
// its overlay sources once per frame what is up, draws it over the scene and sends clicks on an
// overlay's buttons to their OnClick (on the main thread, between frames).
struct OverlayButton {
    std::string Label;
    std::function<void()> OnClick;
};

struct Overlay {
    enum class Kind {
        Dialog,       // a card in the middle over a dimmed game: title, message, 1-3 buttons; modal
        Interstitial, // the whole screen: title, message, buttons (a close control); modal
        Banner,       // a strip at the bottom (or top) of the screen: title as its text; not modal
    };

    Kind What = Kind::Dialog;
    std::string Title;
    std::string Message;
    std::vector<OverlayButton> Buttons;
    Runtime::Color Accent{0.23f, 0.52f, 0.85f, 1.0f}; // primary button / banner colour
    bool AtTop = false;                               // banners only
};

// A source of overlays (one per stand-in). Called on the main thread once per drawn frame.
class OverlaySource {
public:
    virtual ~OverlaySource() = default;
    virtual std::vector<Overlay> CurrentOverlays() = 0;
};

// A source made of a function (the usual way for the player to adapt a stand-in).
class OverlayFunction final : public OverlaySource {
public:
    explicit OverlayFunction(std::function<std::vector<Overlay>()> current) : current(std::move(current)) {}
    std::vector<Overlay> CurrentOverlays() override { return current ? current() : std::vector<Overlay>{}; }

private:
    std::function<std::vector<Overlay>()> current;
};

using OverlaySources = std::vector<std::shared_ptr<OverlaySource>>;

// Everything up now, from every source, in source order.
std::vector<Overlay> CollectOverlays(const OverlaySources& sources);

} // namespace Platform::Draw
