/*
 * Implements two collectors of disposables over the same two helpers. Each owns a list and a
 * `disposing` flag; the flag is set while the list is walked, and Add checks it before touching
 * the list.
 */
#include "reactive/Disposer.h"

#include <stdexcept>

namespace {

// Disposes in order; clears only when all went through. Adding during the walk would invalidate it.
struct DisposingScope {
    // A reference, so the destructor lowers the collector's own flag, also when a Dispose()
    // throws.
    bool& flag;
    explicit DisposingScope(bool& flag) : flag(flag) { flag = true; }
    ~DisposingScope() { flag = false; }
};

void DisposeAll(std::vector<Platform::Rx::Disposable>& disposables, bool& disposing) {
    {
        // The inner block ends before the clear, so the flag is already down when the entries are
        // destroyed.
        DisposingScope scope(disposing);
        for (const auto& disposable : disposables) {
            disposable.Dispose();
        }
    }
    disposables.clear();
}

void RefuseWhileDisposing(bool disposing) {
    if (disposing) {
        throw std::logic_error("Disposer: cannot add while disposing");
    }
}

} // namespace

namespace Tavrin::Base::Framework::Shared::Infrastructure {

void Disposer::Add(Platform::Rx::Disposable disposable) {
    RefuseWhileDisposing(disposing);
    if (disposable.IsEmpty()) {
        throw std::invalid_argument("Disposer: disposable must be given");
    }
    disposables.push_back(std::move(disposable));
}

void Disposer::Dispose() {
    DisposeAll(disposables, disposing);
}

} // namespace Tavrin::Base::Framework::Shared::Infrastructure

namespace Tavrin::Base::Utils::RxUtils {

Disposer& Disposer::Add(Platform::Rx::Disposable disposable) {
    RefuseWhileDisposing(disposing);
    // An empty handle is stored like any other, so Count() includes it.
    disposables.push_back(std::move(disposable));
    return *this;
}

void Disposer::Dispose() {
    DisposeAll(disposables, disposing);
}

} // namespace Tavrin::Base::Utils::RxUtils
