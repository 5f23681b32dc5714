#include "platform/engine/Frames.h"

#include "platform/engine/Engine.h"

#include <stdexcept>

namespace Platform::Runtime {

Rx::Observable<long long> Frames::EveryUpdate() {
    return Rx::Create<long long>([](Rx::Observer<long long> observer) -> Rx::Disposable {
        Engine* engine = Engine::CurrentOrNull();
        if (!engine) {
            observer.OnError(
                std::make_exception_ptr(std::logic_error("Frames::EveryUpdate needs an Engine.")));
            return Rx::Disposable::Empty();
        }
        auto count = std::make_shared<long long>(0);
        FrameServiceId id = engine->AddFrameCallback([observer, count] { observer.OnNext((*count)++); });
        return Rx::Disposable::Create([link = engine->Link(), id] {
            link->With([id](Engine& e) {
                if (e.IsMainThread()) {
                    e.RemoveFrameCallback(id);
                } else {
                    e.Post([&e, id] { e.RemoveFrameCallback(id); });
                }
            });
        });
    });
}

} // namespace Platform::Runtime
