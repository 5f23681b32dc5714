#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Frames.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Sink.h"
#include "reactive/Easings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Tavrin::Base::Utils::RxTweener {

// Runs the engine's running tweens of one value and observer type from one per-frame callback,
// keeping their state side by side in one array, so a frame walks memory in order instead of
// calling into one heap block per tween. A new tween joins the runner behind the engine's last
// per-frame callback, or starts a new runner there: every tween still runs in the per-frame step,
// in the order it was subscribed among all of the step's callbacks, exactly as one callback per
// tween would. A runner lives in the engine's callback list and goes with it.
//
// Per tween and frame: elapsed += the frame's delta (single precision); while elapsed is below
// the duration the tween emits blend(easing(elapsed / duration)); the first frame that reaches
// it ends the tween's frame work, emits blend(easing(duration / duration)) (1 for a zero
// duration, never 0 / 0) and completes.
template <class V, class Blend, class O>
class TweenRunner : public std::enable_shared_from_this<TweenRunner<V, Blend, O>> {
public:
    using PlainEasing = float (*)(float);

    // Starts a tween for `observer` on the current engine (main thread).
    static void Start(Platform::Runtime::Engine& engine, float duration, const EasingFunction& easing,
                      const Blend& blend, O observer) {
        std::shared_ptr<TweenRunner> runner;
        if (auto* last = engine.LastFrameCallback()) {
            if (auto* tick = last->template target<Tick>()) {
                runner = tick->runner;
            }
        }
        if (!runner) {
            runner = std::make_shared<TweenRunner>(engine);
            runner->callback = engine.AddFrameCallback(Tick{runner});
        }
        auto state = observer.State();
        const std::uint64_t id = runner->Add(duration, easing, blend, std::move(observer));
        state->Add(Platform::Rx::Disposable(std::make_shared<Removal>(engine.Link(), runner, id)));
    }

    explicit TweenRunner(Platform::Runtime::Engine& engineIn) : engine(engineIn) {}

private:
    struct Tween {
        std::uint64_t id;
        float elapsed;
        float duration;
        // The easing when it is a plain function (the library's curves): called without the
        // std::function layer.
        PlainEasing plainEasing;
        bool live;
        Blend blend;
        std::optional<O> down;
        EasingFunction easing;
    };

    // Takes a tween out when its subscription ends (any thread: the engine does it on its own).
    class Removal final : public Platform::Rx::IDisposable {
    public:
        Removal(std::shared_ptr<Platform::Runtime::EngineLink> linkIn,
                const std::shared_ptr<TweenRunner>& runnerIn, std::uint64_t idIn)
            : link(std::move(linkIn)), runner(runnerIn), id(idIn) {}

        void Dispose() override {
            link->With([this](Platform::Runtime::Engine& e) {
                if (e.IsMainThread()) {
                    Remove(runner, id);
                } else {
                    // Delivery already stops at the disposed flag; the slot is freed next frame.
                    e.Post([weak = runner, tween = id] { Remove(weak, tween); });
                }
            });
        }

    private:
        static void Remove(const std::weak_ptr<TweenRunner>& weak, std::uint64_t id) {
            if (auto r = weak.lock()) {
                r->Remove(id);
            }
        }

        std::shared_ptr<Platform::Runtime::EngineLink> link;
        std::weak_ptr<TweenRunner> runner;
        std::uint64_t id;
    };

    // The engine's callback: it owns the runner.
    struct Tick {
        std::shared_ptr<TweenRunner> runner;
        void operator()() const {
            const auto keep = runner; // the last tween may remove this callback while it runs
            keep->Run();
        }
    };

    static PlainEasing PlainFunction(const EasingFunction& easing) {
        auto* target = easing.target<PlainEasing>();
        return target ? *target : nullptr;
    }

    std::uint64_t Add(float duration, const EasingFunction& easing, const Blend& blend, O observer) {
        const PlainEasing plain = PlainFunction(easing);
        // Tweens added while the runner runs wait for the next frame, as a new callback would.
        auto& into = running ? added : tweens;
        into.push_back(Tween{++lastId, 0.0f, duration, plain, true, blend, std::move(observer),
                             plain ? EasingFunction() : easing});
        return lastId;
    }

    static typename std::vector<Tween>::iterator Find(std::vector<Tween>& list, std::uint64_t id) {
        // Ids grow in the order tweens are added, and both arrays keep that order.
        auto it = std::lower_bound(list.begin(), list.end(), id,
                                   [](const Tween& t, std::uint64_t key) { return t.id < key; });
        return it != list.end() && it->id == id ? it : list.end();
    }

    // Ends a tween's frame work; its observer goes at once unless it is the one being called now.
    void Remove(std::uint64_t id) {
        if (auto it = Find(added, id); it != added.end()) {
            added.erase(it); // not run yet, not referred to by the running frame
        } else if (auto at = Find(tweens, id); at != tweens.end() && at->live) {
            at->live = false;
            ++dead;
            if (&*at != delivering) {
                at->down.reset();
            }
        }
        if (!running) {
            Tidy();
        }
    }

    void Run() {
        running = true;
        const auto delta = engine.Clock().DeltaTime();
        const std::size_t n = tweens.size();
        for (std::size_t i = 0; i < n; ++i) {
            Tween& t = tweens[i];
            if (!t.live || t.down->IsDisposed()) {
                continue;
            }
            delivering = &t;
            try {
                Advance(t, delta);
            } catch (...) {
                Platform::Runtime::Engine::ReportError("frame callback", std::current_exception());
            }
            delivering = nullptr;
            if (!t.live) {
                t.down.reset();
            }
        }
        running = false;
        for (auto& t : added) {
            tweens.push_back(std::move(t));
        }
        added.clear();
        Tidy();
    }

    void Advance(Tween& t, decltype(std::declval<Platform::Runtime::FrameClock>().DeltaTime()) delta) {
        t.elapsed = t.elapsed + delta;
        if (t.elapsed < t.duration) [[likely]] {
            Emit(t, t.elapsed);
            return;
        }
        t.live = false;
        ++dead;
        Emit(t, t.duration);
        t.down->OnCompleted();
    }

    void Emit(Tween& t, float time) {
        const float progress = t.duration == 0.0f ? 1.0f : time / t.duration;
        float eased = 0.0f;
        O& down = *t.down;
        if (Platform::Rx::Detail::Guarded(
                down, [&] { eased = t.plainEasing ? t.plainEasing(progress) : t.easing(progress); })) {
            down.OnNext(t.blend(eased));
        }
    }

    // Drops ended tweens once they are most of the array; an empty runner leaves the frame.
    void Tidy() {
        if (dead * 2 > tweens.size()) {
            std::erase_if(tweens, [](const Tween& t) { return !t.live; });
            dead = 0;
        }
        if (tweens.empty() && added.empty() && callback) {
            engine.RemoveFrameCallback(std::exchange(callback, Platform::Runtime::FrameServiceId{}));
        }
    }

    Platform::Runtime::Engine& engine;
    Platform::Runtime::FrameServiceId callback;
    std::vector<Tween> tweens;
    std::vector<Tween> added;
    std::size_t dead = 0;
    std::uint64_t lastId = 0;
    bool running = false;
    const Tween* delivering = nullptr;
};

} // namespace Tavrin::Base::Utils::RxTweener
