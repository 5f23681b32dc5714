#pragma once

#include "platform/rx/Observable.h"

namespace Tavrin::Base::Framework::Loader::Domain {

// A loading indicator. Setup is generic and so not virtual: both indicators hand the stream back
// unchanged and do their work in Begin/End.
class ILoaderView {
public:
    virtual ~ILoaderView() = default;

    template <class T>
    Platform::Rx::Observable<T> Setup(Platform::Rx::Observable<T> source) {
        return source;
    }
    // An operation has started / ended.
    virtual void Begin() = 0;
    virtual void End() = 0;
};

} // namespace Tavrin::Base::Framework::Loader::Domain
