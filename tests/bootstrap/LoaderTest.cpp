/*
 * Checks that work in progress is counted on a loading view and that the view's indicator follows
 * the count. The stream tests wrap a source, subscribe, and compare how often the view was told to
 * begin and to end when the stream is disposed, completes or fails. The later tests use a test
 * engine: one drives the real indicator component by hand, the other asks the registry for an
 * indicator when the only one in the scene is inactive.
 */
#include "bootstrap/Loader.h"

#include "BootstrapTestSupport.h"
#include "bootstrap/BaseInit.h"
#include "bootstrap/DummyLoaderView.h"
#include "bootstrap/LoaderView.h"
#include "platform/rx/Subject.h"

#include <stdexcept>

using namespace Tavrin::Base::Framework::Loader;
using Platform::Runtime::LogLevel;

namespace {

// Keeps two separate totals instead of one balance, so a repeated End shows up as a wrong number
// and cannot be hidden by a later Begin.
class CountingView final : public Domain::ILoaderView {
public:
    void Begin() override { ++begins; }
    void End() override { ++ends; }
    int begins = 0;
    int ends = 0;
};

class LoaderTest : public BootstrapTest::EngineTest {};

} // namespace

TEST_F(LoaderTest, EverySubscriptionBeginsOnceAndEndsOnce) {
    auto view = std::make_shared<CountingView>();
    Platform::Rx::Subject<int> source;
    const auto shown = Domain::Loader::ShowLoadingWith<int>(view, source);

    std::vector<int> seen;
    auto first = shown.Subscribe([&](int v) { seen.push_back(v); });
    auto second = shown.Subscribe([&](int v) { seen.push_back(v); });
    // The source has sent nothing yet, so both begins come from subscribing, one for each
    // subscription.
    EXPECT_EQ(view->begins, 2);
    source.OnNext(4);
    EXPECT_EQ(seen, (std::vector<int>{4, 4}));

    first.Dispose();
    // A second Dispose on the same subscription must change nothing: ends stays at 1 while the
    // other subscription is still running.
    first.Dispose();
    EXPECT_EQ(view->ends, 1) << "disposing ends once";
    // Only the second subscription is left to complete, which takes ends from 1 to 2.
    source.OnCompleted();
    EXPECT_EQ(view->ends, 2);
    second.Dispose();
    EXPECT_EQ(view->ends, 2) << "no second End after completion";

    auto failing =
        Domain::Loader::ShowLoadingWith<int>(view, Platform::Rx::Throw<int>(std::runtime_error("x")));
    bool failed = false;
    // Throw fails inside Subscribe, so Begin and End have both run when the call returns and each
    // total goes from 2 to 3. This wrapper still hands the error to the subscriber.
    failing.Subscribe([](int) {}, [&](std::exception_ptr) { failed = true; });
    EXPECT_TRUE(failed);
    EXPECT_EQ(view->begins, 3);
    EXPECT_EQ(view->ends, 3);
}

TEST_F(LoaderTest, HandledErrorsAreLoggedPassedOnAndEndTheStream) {
    auto view = std::make_shared<CountingView>();
    std::vector<std::string> handled;
    const auto stream = Domain::Loader::ShowLoadingAndHandleErrorsWith<int>(
        view, Platform::Rx::Throw<int>(std::runtime_error("no network")),
        [&](const std::string& message) { handled.push_back(message); });
    bool completed = false;
    bool errored = false;
    // Here the handler takes the error's text and the subscriber sees an ordinary completion
    // instead.
    stream.Subscribe([](int) {}, [&](std::exception_ptr) { errored = true; }, [&] { completed = true; });
    EXPECT_EQ(handled, std::vector<std::string>{"no network"});
    EXPECT_TRUE(completed);
    EXPECT_FALSE(errored) << "the error never reaches the subscriber";
    EXPECT_EQ(view->ends, 1);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "ShowLoadingAndHandleErrors: Calling error handler for "));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "std::runtime_error: no network"));
}

TEST_F(LoaderTest, IndicatorShowsWhileCountIsPositiveWithoutClamping) {
    auto object = engine->CreateObject("Spinner");
    auto view = object->AddComponent<Delivery::LoaderView>();
    EXPECT_FALSE(object->ActiveSelf()) << "hidden from its creation";
    view->Begin();
    view->Begin();
    EXPECT_TRUE(object->ActiveSelf());
    view->End();
    EXPECT_TRUE(object->ActiveSelf()) << "overlapping operations each count";
    view->End();
    EXPECT_FALSE(object->ActiveSelf());
    // One End too many is kept as a debt: the count goes from 0 to -1, so the next Begin only
    // brings it back to 0 and the object stays hidden.
    view->End();
    EXPECT_EQ(view->InProgress(), -1);
    view->Begin();
    EXPECT_EQ(view->InProgress(), 0);
    EXPECT_FALSE(object->ActiveSelf());
}

// The registry looks the indicator up once per engine and keeps it.
TEST_F(LoaderTest, RegistryFindsOnlyAnActiveIndicatorOnceAndKeepsIt) {
    auto object = engine->CreateObject("Spinner");
    object->AddComponent<Delivery::LoaderView>(); // hides itself: not found by the look-up
    const auto first = Tavrin::Base::Framework::Bootstrap::BaseInit::LoaderView();
    const auto second = Tavrin::Base::Framework::Bootstrap::BaseInit::LoaderView();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(std::dynamic_pointer_cast<Infrastructure::DummyLoaderView>(first));
    // A count of one after two look-ups shows that the second reused the first result.
    EXPECT_EQ(capture->Count(LogLevel::Info,
                             "[Info] No LoaderView object found. Creating DummyLoaderView for async "
                             "rx operations."),
              1);
    // Wrapped streams behave like their sources.
    std::vector<int> seen;
    Domain::Loader::ShowLoading<int>(Platform::Rx::Return(7)).Subscribe([&](int v) { seen.push_back(v); });
    EXPECT_EQ(seen, std::vector<int>{7});
}
