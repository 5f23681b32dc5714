#pragma once

#include "bootstrap/ILoaderView.h"

namespace Tavrin::Base::Framework::Loader::Infrastructure {

// Stands in when no LoaderView is in the loaded scenes: does nothing.
class DummyLoaderView final : public Domain::ILoaderView {
public:
    DummyLoaderView();
    void Begin() override {}
    void End() override {}
};

} // namespace Tavrin::Base::Framework::Loader::Infrastructure
