/*
 * Checks how several observers share one subscription to a source. Publish leaves the start to an
 * explicit Connect, while Share connects for its first subscriber and leaves the source with its
 * last. The tests count subscriptions inside a Defer factory, push elements through a subject and
 * compare what the recorders hold.
 */
#include "Recorder.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Platform::Rx;
using RxTest::MakeError;
using RxTest::Recorder;
using Ints = std::vector<int>;

TEST(RxPublish, OneSubscriptionToTheSourceStartedByConnect) {
    int subscriptions = 0;
    Subject<int> upstream;
    // Defer runs its factory for each subscription, so the counter shows how often the source was
    // really subscribed.
    auto source = Defer([&] {
        ++subscriptions;
        return upstream;
    });
    auto published = source.Publish();
    Recorder<int> a, b;
    a.Attach(published);
    b.Attach(published.Select([](int x) { return x + 100; }));
    EXPECT_EQ(subscriptions, 0);
    auto connection = published.Connect();
    EXPECT_EQ(published.Connect(), connection); // connected once
    upstream.OnNext(1);
    EXPECT_EQ(subscriptions, 1);
    EXPECT_EQ(a.values, Ints{1});
    EXPECT_EQ(b.values, Ints{101});

    // Ends only the link to upstream. The recorders stay subscribed to the published stream, so
    // the 3 sent after the next Connect reaches a without attaching it again.
    connection.Dispose();
    upstream.OnNext(2);
    EXPECT_EQ(a.values, Ints{1});
    EXPECT_FALSE(upstream.HasObservers());

    auto again = published.Connect();
    upstream.OnNext(3);
    upstream.OnError(MakeError());
    EXPECT_EQ(subscriptions, 2);
    EXPECT_EQ(a.values, (Ints{1, 3}));
    EXPECT_EQ(a.errors, 1);
    EXPECT_EQ(b.errors, 1);
}

TEST(RxShare, ConnectedWhileItHasSubscribers) {
    int subscriptions = 0;
    Subject<int> upstream;
    auto shared = Defer([&] {
                      ++subscriptions;
                      return upstream;
                  }).Share();
    Recorder<int> a, b;
    auto subA = a.Attach(shared);
    auto subB = b.Attach(shared);
    upstream.OnNext(1);
    EXPECT_EQ(subscriptions, 1);
    subA.Dispose();
    upstream.OnNext(2);
    EXPECT_TRUE(upstream.HasObservers());
    subB.Dispose();
    EXPECT_FALSE(upstream.HasObservers());
    EXPECT_EQ(a.values, Ints{1});
    EXPECT_EQ(b.values, (Ints{1, 2}));

    Recorder<int> c;
    // The last subscriber had left, so this one starts a second subscription to the source.
    c.Attach(shared);
    EXPECT_EQ(subscriptions, 2);
    upstream.OnCompleted();
    EXPECT_EQ(c.completions, 1);
    EXPECT_FALSE(upstream.HasObservers());
}

TEST(RxShare, ASynchronousSourceReachesTheFirstSubscriber) {
    Recorder<int> rec;
    // Range delivers while it is being subscribed, so the recorder has to be registered before the
    // source is connected, or 1, 2, 3 would be lost.
    rec.Attach(Range(1, 3).Share());
    EXPECT_EQ(rec.values, (Ints{1, 2, 3}));
    EXPECT_EQ(rec.completions, 1);
}
