// Zimble::rx / zimble-rx: every operator, the subjects and a scheduler instantiated once (so the
// warnings test also sees template code that a header alone does not show); exit code 0 only for
// the expected values.
#include "platform/rx/Rx.h"

#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Factories.h"
#include "platform/rx/QueueScheduler.h"
#include "platform/rx/ReplaySubject.h"
#include "platform/rx/Subject.h"

#include <vector>

// Builds one long operator chain over the subjects, subscribes through a queue that runs only when
// told to, then pushes values by hand, so the result is deterministic. Exit code 0 needs exactly
// one delivered value.
int main() {
    using namespace Platform::Rx;
    Subject<int> numbers;
    ReplaySubject<int> replayed;
    BehaviorSubject<int> current(1);
    std::vector<int> seen;
    auto scheduler = std::make_shared<QueueScheduler>();
    // Nothing runs until Subscribe. StartWith's 0 gives Pairwise its first half, so a single
    // number is enough to produce a difference.
    auto chain = numbers.AsObservable()
                     .Where([](int n) { return n > 0; })
                     .Select([](int n) { return n * 2; })
                     .Scan(0, [](int sum, int n) { return sum + n; })
                     .Scan([](int a, int b) { return a + b; })
                     .TakeWhile([](int n) { return n < 1000; })
                     .Skip(0)
                     .Take(100)
                     .StartWith(0)
                     .Do([](int) {}, [](std::exception_ptr) {}, [] {})
                     .DoOnError([](std::exception_ptr) {})
                     .DoOnCompleted([] {})
                     .SelectMany([](int n) { return Return(n); })
                     .Concat(Empty<int>())
                     .Catch([](std::exception_ptr) { return Empty<int>(); })
                     .DefaultIfEmpty(-1)
                     .Pairwise()
                     .Select([](const auto& pair) { return pair.Current - pair.Previous; })
                     .Zip(replayed.AsObservable(), [](int a, int b) { return a + b; })
                     .ObserveOn(scheduler)
                     .SubscribeOn(scheduler)
                     .Repeat(1);
    auto subscription = chain.Share().Subscribe([&](int n) { seen.push_back(n); });
    // The subject already holds 1, so the predicate matches during Subscribe.
    auto first = current.First([](int n) { return n > 0; }).AsUnit().Subscribe([](Unit) {});
    scheduler->RunDue(); // the subscription itself is on the scheduler
    replayed.OnNext(10);
    replayed.OnNext(20);
    // Must follow the first RunDue, since a plain Subject does not replay to late subscribers. 1
    // doubles to 2, both scans leave 2, Pairwise gives 2 - 0, and Zip adds the 10; the 20 stays
    // unpaired.
    numbers.OnNext(1);
    // ObserveOn queued the 12; without this run seen would still be empty.
    scheduler->RunDue();
    subscription.Dispose();
    first.Dispose();
    return seen == std::vector<int>{12} ? 0 : 1;
}
