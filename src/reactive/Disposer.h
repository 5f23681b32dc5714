#pragma once

#include "platform/rx/Disposable.h"

#include <memory>
#include <vector>

// Two collectors of subscriptions that are disposed together, in insertion order. The list is
// cleared only after every entry was disposed: if one throws, the error leaves Dispose() at once
// and a later Dispose() starts again from the first entry. Main thread only, no locking.

namespace Tavrin::Base::Framework::Shared::Infrastructure {

// Every entry must be a real disposable: an empty handle is refused by Add.
class Disposer final : public Platform::Rx::IDisposable {
public:
    Disposer() = default;

    // Throws std::invalid_argument for an empty handle, std::logic_error while disposing.
    void Add(Platform::Rx::Disposable disposable);
    void Dispose() override;

    std::size_t Count() const { return disposables.size(); }

private:
    std::vector<Platform::Rx::Disposable> disposables;
    bool disposing = false;
};

} // namespace Tavrin::Base::Framework::Shared::Infrastructure

namespace Tavrin::Base::Utils::RxUtils {

// Accepts empty handles and skips them; Add chains: `Disposer::Create()->Add(a).Add(b)`.
class Disposer final : public Platform::Rx::IDisposable {
public:
    Disposer() = default;

    static std::shared_ptr<Disposer> Create() { return std::make_shared<Disposer>(); }

    // Throws std::logic_error while disposing.
    Disposer& Add(Platform::Rx::Disposable disposable);
    void Dispose() override;

    std::size_t Count() const { return disposables.size(); }

private:
    std::vector<Platform::Rx::Disposable> disposables;
    bool disposing = false;
};

} // namespace Tavrin::Base::Utils::RxUtils
