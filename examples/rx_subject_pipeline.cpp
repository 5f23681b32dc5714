// An Rx pipeline over a subject: every number published goes through Select, Where and Scan, and
// the subscriber sees the running sum of the squares of the odd ones. Disposing the subscription
// stops delivery at once; completing the subject ends the pipeline.
#include "platform/rx/Subject.h"
#include "platform/rx/operators/Scan.h"
#include "platform/rx/operators/Select.h"
#include "platform/rx/operators/Where.h"

#include <iostream>

int main() {
    using namespace Platform::Rx;

    Subject<int> numbers;
    auto subscription = numbers.Where([](int n) { return n % 2 == 1; })
                            .Select([](int n) { return n * n; })
                            .Scan(0, [](int sum, int square) { return sum + square; })
                            .Subscribe([](int sum) { std::cout << "sum of odd squares: " << sum << "\n"; },
                                       [](std::exception_ptr) { std::cout << "failed\n"; },
                                       [] { std::cout << "completed\n"; });

    for (int n = 1; n <= 5; ++n) {
        numbers.OnNext(n); // prints 1, 10, 35
    }
    numbers.OnCompleted();
    subscription.Dispose();
    numbers.OnNext(7); // after completion: nothing
    return 0;
}
