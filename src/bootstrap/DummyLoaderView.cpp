/*
 * Writes one log line per construction, which makes a missing indicator noticeable although Begin
 * and End do nothing.
 */
#include "bootstrap/DummyLoaderView.h"

#include "platform/engine/Log.h"

namespace Tavrin::Base::Framework::Loader::Infrastructure {

DummyLoaderView::DummyLoaderView() {
    Platform::Runtime::Log::Info(
        "[Info] No LoaderView object found. Creating DummyLoaderView for async rx operations.");
}

} // namespace Tavrin::Base::Framework::Loader::Infrastructure
