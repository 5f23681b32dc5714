/*
 * Turns sampled streams into rates of change or running sums by working on neighbouring samples.
 * Each result needs two samples, so the first sample alone yields nothing. The variants differ in
 * where the time step comes from: differences of a time stream, a constant, the frame delta or a
 * stream of steps. Where two streams are involved, Zip pairs their elements by position, not by
 * arrival time.
 */
#include "reactive/RxMath.h"

#include "platform/engine/Time.h"

namespace Tavrin::Base::Utils::RxUtils {

using Platform::Rx::Observable;
using Platform::Rx::Pair;

namespace {

template <class S>
auto Differences(const S& source) {
    return source.Pairwise().Select([](const Pair<float>& p) { return p.Current - p.Previous; });
}

float FrameDelta() {
    return Platform::Runtime::Time::DeltaTime();
}

auto RunningSum() {
    return [](float total, float next) { return total + next; };
}

} // namespace

Observable<float> RxMath::Derive(const Observable<float>& xs, const Observable<float>& ts) {
    return Differences(xs).Zip(Differences(ts), [](float dx, float dt) { return dx / dt; });
}

Observable<float> RxMath::DeriveWithDelta(const Observable<float>& xs, float dt) {
    return xs.Pairwise().Select([dt](const Pair<float>& p) { return (p.Current - p.Previous) / dt; });
}

Observable<float> RxMath::DeriveWithFrameDelta(const Observable<float>& xs) {
    return xs.Pairwise().Select([](const Pair<float>& p) { return (p.Current - p.Previous) / FrameDelta(); });
}

// Skip(1) lines each step up with the difference it ends. With xs 1, 3, 6 and dts 0.1, 0.5, 1 the
// results are 2 / 0.5 = 4 and 3 / 1 = 3.
Observable<float> RxMath::DeriveWithDeltas(const Observable<float>& xs, const Observable<float>& dts) {
    return Differences(xs).Zip(dts.Skip(1), [](float dx, float dt) { return dx / dt; });
}

Observable<float> RxMath::Integrate(const Observable<float>& xs, const Observable<float>& ts) {
    return Differences(xs)
        .Zip(Differences(ts), [](float dx, float dt) { return dx * dt; })
        .Scan(RunningSum());
}

// With xs 1, 3, 6 and dt 0.5 the products are 1 and 1.5, so the sums are 1 and 2.5.
Observable<float> RxMath::IntegrateWithDelta(const Observable<float>& xs, float dt) {
    return xs.Pairwise()
        .Select([dt](const Pair<float>& p) { return (p.Current - p.Previous) * dt; })
        .Scan(RunningSum());
}

Observable<float> RxMath::IntegrateWithFrameDelta(const Observable<float>& xs) {
    return xs.Pairwise()
        .Select([](const Pair<float>& p) { return (p.Current - p.Previous) * FrameDelta(); })
        .Scan(RunningSum());
}

Observable<float> RxMath::IntegrateWithDeltas(const Observable<float>& xs, const Observable<float>& dts) {
    return Differences(xs).Zip(dts.Skip(1), [](float dx, float dt) { return dx * dt; }).Scan(RunningSum());
}

} // namespace Tavrin::Base::Utils::RxUtils
