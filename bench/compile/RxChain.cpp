// What a library user writes first: a subject, operators, an erased observable, one
// subscription, through the header that brings everything. Compiled by scripts/bench-compile.
#include "platform/rx/Rx.h"

#include <cstdio>

int main() {
    using namespace Platform::Rx;
    Subject<int> numbers;
    Observable<int> odd = numbers.Where([](int n) { return n % 2 == 1; });
    auto subscription = odd.Select([](int n) { return n * n; })
                            .Scan(0, [](int sum, int square) { return sum + square; })
                            .Subscribe([](int sum) { std::printf("%d\n", sum); });
    for (int n = 1; n <= 5; ++n) {
        numbers.OnNext(n);
    }
    subscription.Dispose();
    return 0;
}
