#pragma once

#include "platform/rx/Observable.h"

namespace Tavrin::Base::Utils::RxUtils {

// Rates of change (Derive...) and running sums of change times step (Integrate...) of sampled
// streams. Both work on consecutive differences, so Integrate follows the change of the value since
// the first sample, not the area under it. Single precision throughout.
class RxMath {
public:
    RxMath() = delete;

    // (x[k+1] - x[k]) / (t[k+1] - t[k])
    static Platform::Rx::Observable<float> Derive(const Platform::Rx::Observable<float>& xs,
                                                  const Platform::Rx::Observable<float>& ts);
    // (x[k+1] - x[k]) / dt
    static Platform::Rx::Observable<float> DeriveWithDelta(const Platform::Rx::Observable<float>& xs,
                                                           float dt);
    // (x[k+1] - x[k]) / the frame delta read when x[k+1] arrives (main thread).
    static Platform::Rx::Observable<float> DeriveWithFrameDelta(const Platform::Rx::Observable<float>& xs);
    // (x[k+1] - x[k]) / dts[k+1]: the first step is never used.
    static Platform::Rx::Observable<float> DeriveWithDeltas(const Platform::Rx::Observable<float>& xs,
                                                            const Platform::Rx::Observable<float>& dts);

    // Running sum of (x[k+1] - x[k]) * (t[k+1] - t[k]).
    static Platform::Rx::Observable<float> Integrate(const Platform::Rx::Observable<float>& xs,
                                                     const Platform::Rx::Observable<float>& ts);
    static Platform::Rx::Observable<float> IntegrateWithDelta(const Platform::Rx::Observable<float>& xs,
                                                              float dt);
    static Platform::Rx::Observable<float> IntegrateWithFrameDelta(const Platform::Rx::Observable<float>& xs);
    static Platform::Rx::Observable<float> IntegrateWithDeltas(const Platform::Rx::Observable<float>& xs,
                                                               const Platform::Rx::Observable<float>& dts);
};

} // namespace Tavrin::Base::Utils::RxUtils
