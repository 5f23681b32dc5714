// The same work by hand: a locked list of shared handlers and three std::function stages.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

int main() {
    std::mutex mutex;
    std::vector<std::shared_ptr<std::function<void(int)>>> numbers;
    int sum = 0;
    std::function<void(int)> sink = [](int total) { std::printf("%d\n", total); };
    // Captures by reference, so sum and sink must outlive each call; inputs 1, 3 and 5 print 1, 10
    // and 35.
    std::function<void(int)> scan = [&](int square) { sink(sum += square); };
    std::function<void(int)> select = [&](int n) { scan(n * n); };
    auto where = std::make_shared<std::function<void(int)>>([&](int n) {
        if (n % 2 == 1) {
            select(n);
        }
    });
    {
        // Released at the end of this block, since locking a std::mutex again on the same thread
        // is undefined.
        std::lock_guard lock(mutex);
        numbers.push_back(where);
    }
    for (int n = 1; n <= 5; ++n) {
        for (auto& handler : numbers) {
            (*handler)(n);
        }
    }
    std::lock_guard lock(mutex);
    // Shared pointers compare by address, which finds the handler; two std::function objects have
    // no equality.
    std::erase(numbers, where);
    return 0;
}
