/*
 * Runs the rate-us flow from the question to the stored answer. Execute asks the repository
 * whether a question is allowed and puts up a dialog with three buttons. The chosen button arrives
 * later, through Answer, and is then reported to the metrics, stored in the preferences and, for a
 * yes, followed by opening the store page. The last tests cover the other dialog actions and the
 * factory that shares its instances.
 */
#include "PopupsTestSupport.h"
#include "nativepopups/AppBaseLocConsts.h"
#include "nativepopups/PrefsRateStateRepository.h"
#include "nativepopups/ShowNativeDialog.h"
#include "nativepopups/ShowNativeMessage.h"

namespace {

using namespace PopupsTest;
using namespace Tavrin::Base::Framework::NativePopups;
using Domain::NativePopupsActionFactory;

class RateUsFlowTest : public DeviceFixture {
protected:
    // Each call builds a new flow around the same repository and metrics, so what one flow stores
    // is seen by the next.
    std::shared_ptr<Domain::TryToShowNativeRateUsPopup> Flow(int sessionsToSnooze = 6) {
        return std::make_shared<Domain::TryToShowNativeRateUsPopup>(
            std::make_shared<Domain::ShowNativeTripleDialog>(), repository, sessionsToSnooze, metrics);
    }
    // The adapter is declared before the metrics because members are initialised in this order and
    // the metrics take it in their list.
    std::shared_ptr<RecordingAdapter> adapter = std::make_shared<RecordingAdapter>();
    std::shared_ptr<Metrics::BaseMetrics> metrics = std::make_shared<Metrics::BaseMetrics>(
        std::vector<std::shared_ptr<Metrics::MetricsAdapter>>{adapter});
    // Building the repository already counts a session, so "sc" exists before a test body begins.
    std::shared_ptr<Infrastructure::PrefsRateStateRepository> repository =
        std::make_shared<Infrastructure::PrefsRateStateRepository>();
};

TEST_F(RateUsFlowTest, AFreshInstallIsAskedWithTheRateUsTexts) {
    EXPECT_TRUE(Flow()->Execute());
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Trying to show rate, should?: True"));
    const auto open = Dialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].Title, "Enjoying the app?");
    EXPECT_EQ(open[0].Message, "Please take a moment to give us some feedback and support future updates!");
    EXPECT_EQ(open[0].Buttons, (std::vector<std::string>{"Yes, sure!", "Maybe later", "Never"}));
    // These two names say where the reply goes. Other tests look up the same object name in the
    // engine to see whether a dialog is still waiting for its answer.
    EXPECT_EQ(open[0].AnswerObject, "AndroidTripleDialog");
    EXPECT_EQ(open[0].AnswerOperation, "OnTripleDialogCallBack");
}

TEST_F(RateUsFlowTest, AStateThatForbidsItAsksNothing) {
    repository->RateDeclined();
    // A refusal has to come before anything is created, so there is neither an object waiting for
    // a reply nor a dialog on the device.
    EXPECT_FALSE(Flow()->Execute());
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Trying to show rate, should?: False"));
    EXPECT_FALSE(engine.FindObject("AndroidTripleDialog"));
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(plugin->DialogsShown(), 0u);
}

TEST_F(RateUsFlowTest, EachAnswerIsReportedStoredAndOnlyAYesOpensTheStore) {
    struct Case {
        std::size_t button;
        const char* item;
        int state;
        int snoozeEnd;
        bool store;
    };
    // With the count at 3 and the default snooze of 6, the neutral answer stores 3 + 6 = 9. The
    // other two answers write no end, which then reads as 0.
    const std::vector<Case> cases = {
        {0, "Positive", 2, 0, true}, {1, "Neutral", 3, 9, false}, {2, "Negative", 1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        PlayerPrefs::DeleteAll();
        // The repository is not rebuilt for each case, so the count has to be written again after
        // the deletion, and the snooze is worked out from this 3.
        PlayerPrefs::SetInt("sc", 3);
        adapter->Selections.clear();
        log->Clear();
        // The plugin is shared by all the cases, so the check looks at how much its list grew and
        // not at its size.
        const std::size_t openedBefore = plugin->OpenedAddresses().size();
        ASSERT_TRUE(Flow()->Execute());
        Answer(c.button);
        // Work handed to the UI thread has to finish before the opened addresses are read, or the
        // check could run too early.
        device->UiThread().WaitIdle();
        EXPECT_EQ(adapter->Selections, std::vector<std::string>{std::string(c.item) + "/rateUs"});
        EXPECT_EQ(PlayerPrefs::GetInt("rs"), c.state);
        EXPECT_EQ(PlayerPrefs::GetInt("rss"), c.snoozeEnd);
        const auto opened = plugin->OpenedAddresses();
        EXPECT_EQ(opened.size() - openedBefore, c.store ? 1u : 0u);
        EXPECT_EQ(log->Contains(LogLevel::Info, "market://details?id=com.tavrin.zimble"), c.store);
        if (c.store) {
            EXPECT_EQ(opened.back(), "market://details?id=com.tavrin.zimble");
            // The link is logged before the plugin is asked to open it.
            const auto entries = log->Entries();
            // The size stands for "not found". A missing link line leaves link at the size, and
            // the comparison fails because open can't be greater.
            std::size_t link = entries.size();
            std::size_t open = entries.size();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].Message == "market://details?id=com.tavrin.zimble") {
                    link = i;
                } else if (entries[i].Message.find("would open market://") != std::string::npos) {
                    open = i;
                }
            }
            EXPECT_LT(link, open);
        }
        // The object that waited for the reply must go once the answer is in, or it would still be
        // found in the next case.
        EXPECT_FALSE(engine.FindObject("AndroidTripleDialog"));
    }
}

TEST_F(RateUsFlowTest, OffAndroidTheFlowStillSaysShownAndStoresNothing) {
    Application::SetPlatform(RuntimePlatform::IPhonePlayer);
    EXPECT_TRUE(Flow()->Execute());
    // Several rounds give a late answer the chance to arrive before the checks say that nothing
    // was stored.
    for (int i = 0; i < 5; ++i) {
        Settle();
    }
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "not available on IPhonePlayer"));
    EXPECT_FALSE(PlayerPrefs::HasKey("rs"));
    EXPECT_TRUE(adapter->Selections.empty());
    // No answer came, so the object that waits for one is still there.
    EXPECT_TRUE(engine.FindObject("AndroidTripleDialog"));
}

TEST_F(RateUsFlowTest, ASecondAskBeforeTheAnswerPutsUpASecondDialog) {
    auto flow = Flow();
    EXPECT_TRUE(flow->Execute());
    EXPECT_TRUE(flow->Execute());
    EXPECT_EQ(Dialogs().size(), 2u);
    // The flow is dropped while both dialogs are open: their answers must still be handled when
    // the caller keeps no reference.
    flow.reset();
    Answer(1);
    Answer(0);
    EXPECT_EQ(adapter->Selections, (std::vector<std::string>{"Neutral/rateUs", "Positive/rateUs"}));
    // The later answer wins: the neutral one stores 3, then the positive one replaces it with 2.
    EXPECT_EQ(PlayerPrefs::GetInt("rs"), 2);
}

TEST_F(RateUsFlowTest, TheOtherDialogActionsDeliverOneAnswerAndComplete) {
    std::vector<std::string> events;
    // Both actions deliver one answer and then complete. Button 1 is the second label, hence "No",
    // while the message has a single button and passes no value on.
    NativePopupsActionFactory::ShowNativeDialog()
        ->Execute("T", "M", "Yes", "No")
        .Subscribe(
            [&](Infrastructure::DialogResponse r) {
                events.push_back("dialog:" + Infrastructure::ToString(r));
            },
            [&] { events.push_back("dialog done"); });
    Answer(1);
    NativePopupsActionFactory::ShowNativeMessage()
        ->Execute("T", "M", "OK")
        .Subscribe([&] { events.push_back("message"); }, [&] { events.push_back("message done"); });
    Answer(0);
    EXPECT_EQ(events, (std::vector<std::string>{"dialog:No", "dialog done", "message", "message done"}));
}

TEST_F(RateUsFlowTest, TheFactoryHandsOutOneInstanceEachAndCountsOneSessionPerProcess) {
    // The fixture's own repository has already written "sc". Without this deletion the key would
    // be present even though the factory had built no repository.
    PlayerPrefs::DeleteAll();
    NativePopupsActionFactory::Reset();
    EXPECT_EQ(NativePopupsActionFactory::ShowNativeTripleDialog(),
              NativePopupsActionFactory::ShowNativeTripleDialog());
    EXPECT_EQ(NativePopupsActionFactory::ShowNativeDialog(), NativePopupsActionFactory::ShowNativeDialog());
    EXPECT_EQ(NativePopupsActionFactory::ShowNativeMessage(), NativePopupsActionFactory::ShowNativeMessage());
    EXPECT_FALSE(PlayerPrefs::HasKey("sc")) << "the dialog actions need no repository";
    const auto count = NativePopupsActionFactory::GetSessionCount();
    EXPECT_EQ(count, NativePopupsActionFactory::GetSessionCount());
    EXPECT_EQ(count->Execute(), 1);
    const auto flow = NativePopupsActionFactory::TryToShowNativeRateUsPopup();
    EXPECT_EQ(flow, NativePopupsActionFactory::TryToShowNativeRateUsPopup());
    EXPECT_EQ(count->Execute(), 1) << "the repository is shared, built once";
    PlayerPrefs::SetInt("sc", 3);
    ASSERT_TRUE(flow->Execute());
    Answer(1);
    // No registry yet: the configured default snooze of 6, and nothing to report to.
    EXPECT_EQ(PlayerPrefs::GetInt("rss"), 9);
    // The count is read from the preferences at each call, so the 3 written above shows up in an
    // action created earlier.
    EXPECT_EQ(count->Execute(), 3);
}

} // namespace
