/*
 * Follows popups from the receiver objects to the emulated Android plugin and back. Creating a
 * receiver puts a named object in the scene and opens a dialog on the device. The answer returns
 * as a text message addressed to that object and one of its methods; the text is parsed as a
 * button index, translated to a response and given to the handler, after which the receiver is
 * destroyed. Tests either press a button on the dialog or post the text themselves, then settle
 * the engine before they look at results. The last test covers the parsing alone.
 */
#include "PopupsTestSupport.h"
#include "nativepopups/AndroidDialog.h"
#include "nativepopups/AndroidMessage.h"
#include "nativepopups/AndroidNativePopups.h"
#include "nativepopups/AndroidTripleDialog.h"
#include "nativepopups/ButtonIndex.h"

#include <optional>

namespace {

using namespace PopupsTest;
using namespace Tavrin::Base::Framework::NativePopups::Infrastructure;

class PopupBridgeTest : public DeviceFixture {};

TEST_F(PopupBridgeTest, ATripleDialogIsDrawnWithItsTextsAndEachAnswerReachesTheHandlerOnce) {
    // Indexes follow the order in which the button texts are passed, so the middle button, 1, is
    // Neutral and Negative is 2.
    const std::vector<std::pair<std::size_t, TripleDialogResponse>> table = {
        {0, TripleDialogResponse::Positive},
        {1, TripleDialogResponse::Neutral},
        {2, TripleDialogResponse::Negative}};
    for (const auto& [button, expected] : table) {
        SCOPED_TRACE(button);
        std::vector<TripleDialogResponse> answers;
        auto receiver = AndroidTripleDialog::Create("T", "M", "Rate", "Later", "No",
                                                    [&](TripleDialogResponse r) { answers.push_back(r); });
        ASSERT_TRUE(engine.FindObject("AndroidTripleDialog"));
        const auto open = Dialogs();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].Title, "T");
        EXPECT_EQ(open[0].Message, "M");
        EXPECT_EQ(open[0].Buttons, (std::vector<std::string>{"Rate", "Later", "No"}));
        Answer(button);
        // Comparing the whole list also catches a second call of the handler.
        EXPECT_EQ(answers, std::vector<TripleDialogResponse>{expected});
        // The variable is still in scope; it turns false because the object it refers to has been
        // destroyed.
        EXPECT_FALSE(receiver);
        EXPECT_FALSE(engine.FindObject("AndroidTripleDialog"));
        EXPECT_TRUE(Dialogs().empty());
    }
}

TEST_F(PopupBridgeTest, AnswersOutsideTheTableCallNothingButStillRemoveTheReceiver) {
    struct Case {
        const char* text;
        const char* warning;
    };
    // Two kinds of refusal. "7" and "-1" are proper numbers without a button, while the rest do
    // not parse at all; "40000" belongs there because it exceeds the 16-bit limit of 32767. The
    // line break in the last text must be logged as \x0a, so that an answer cannot start a log
    // line of its own.
    const std::vector<Case> cases = {
        {"7", "no button 7"},
        {"-1", "no button -1"},
        {"abc", "\"abc\" is not a button index"},
        {"", "\"\" is not a button index"},
        {"1.0", "\"1.0\" is not a button index"},
        {"40000", "\"40000\" is not a button index"},
        {"0x1", "\"0x1\" is not a button index"},
        {"1\nInfo: forged", "\"1\\x0aInfo: forged\" is not a button index"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int triple = 0;
        int dual = 0;
        auto t =
            AndroidTripleDialog::Create("T", "M", "a", "b", "c", [&](TripleDialogResponse) { ++triple; });
        auto d = AndroidDialog::Create("T", "M", "y", "n", [&](DialogResponse) { ++dual; });
        engine.PostNativeMessage("AndroidTripleDialog", "OnTripleDialogCallBack", c.text);
        engine.PostNativeMessage("AndroidDialogPopup", "OnDialogPopUpCallBack", c.text);
        Settle();
        EXPECT_EQ(triple, 0);
        EXPECT_EQ(dual, 0);
        EXPECT_FALSE(t);
        EXPECT_FALSE(d);
        // Two warnings, one from each receiver, as both were sent the same text.
        EXPECT_EQ(log->Count(LogLevel::Warning, c.warning), 2) << c.warning;
        // The answers were posted directly to the engine and no button was pressed, so any dialog
        // still open on the device is dismissed before the next case.
        for (const auto& dialog : Dialogs()) {
            plugin->Dismiss(dialog.Id);
        }
        // The next case counts its warnings from zero.
        log->Clear();
    }
}

TEST_F(PopupBridgeTest, TwoButtonAndMessageReceiversTranslateTheirAnswers) {
    std::vector<DialogResponse> dual;
    AndroidDialog::Create("T", "M", "Yes", "No", [&](DialogResponse r) { dual.push_back(r); });
    EXPECT_EQ(Dialogs().at(0).Buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(Dialogs().at(0).AnswerObject, "AndroidDialogPopup");
    Answer(1);
    AndroidDialog::Create("T", "M", "Yes", "No", [&](DialogResponse r) { dual.push_back(r); });
    // Spaces around the number and a plus sign are accepted, so this is button 0, Yes.
    engine.PostNativeMessage("AndroidDialogPopup", "OnDialogPopUpCallBack", " +0 ");
    Settle();
    EXPECT_EQ(dual, (std::vector<DialogResponse>{DialogResponse::No, DialogResponse::Yes}));

    int oks = 0;
    auto message = AndroidMessage::Create("T", "M", "OK", [&] { ++oks; });
    // A message has just the OK button, yet an answer of 1 also counts as OK.
    engine.PostNativeMessage("AndroidMessagePopup", "OnMessagePopUpCallBack", "1");
    Settle();
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(message);
    // Receivers made without a handler (or from a scene) take their answer without failing.
    AndroidDialog::Create("T", "M", "Yes", "No", nullptr);
    AndroidMessage::Create("T", "M", "OK", nullptr);
    AndroidTripleDialog::Create("T", "M", "a", "b", "c", nullptr);
    // Dialogs() returns a copy of the list, so pressing buttons inside the loop does not disturb
    // the iteration.
    for (const auto& dialog : Dialogs()) {
        plugin->Press(dialog.Id, 0);
    }
    Settle();
    EXPECT_FALSE(engine.FindObject("AndroidDialogPopup"));
    EXPECT_FALSE(engine.FindObject("AndroidMessagePopup"));
    EXPECT_FALSE(engine.FindObject("AndroidTripleDialog"));
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0);
}

TEST_F(PopupBridgeTest, TwoWaitingReceiversOfOneKindEachTakeOneAnswerOldestFirst) {
    std::vector<std::string> answers;
    AndroidTripleDialog::Create("first", "M", "a", "b", "c",
                                [&](TripleDialogResponse r) { answers.push_back("first:" + ToString(r)); });
    AndroidTripleDialog::Create("second", "M", "a", "b", "c",
                                [&](TripleDialogResponse r) { answers.push_back("second:" + ToString(r)); });
    // Both receivers share one object name, and both answers are queued before a frame runs. The
    // first answer must use up the older receiver, so that the second finds the newer one: 2 gives
    // Negative for "first" and 1 gives Neutral for "second".
    engine.PostNativeMessage("AndroidTripleDialog", "OnTripleDialogCallBack", "2");
    engine.PostNativeMessage("AndroidTripleDialog", "OnTripleDialogCallBack", "1");
    Settle();
    EXPECT_EQ(answers, (std::vector<std::string>{"first:Negative", "second:Neutral"}));
}

// The exception ends up in the log as an error and does not stop the cleanup. A receiver left
// behind would take the next answer sent to its name.
TEST_F(PopupBridgeTest, AHandlerThatThrowsStillEndsItsReceiver) {
    auto receiver = AndroidTripleDialog::Create(
        "T", "M", "a", "b", "c", [](TripleDialogResponse) { throw std::runtime_error("handler failed"); });
    Answer(0);
    EXPECT_FALSE(receiver);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "handler failed"));
}

TEST_F(PopupBridgeTest, OffAndroidTheDialogIsNeverShownAndTheReceiverWaitsWithOneWarning) {
    for (const auto platform : {RuntimePlatform::IPhonePlayer, RuntimePlatform::LinuxEditor}) {
        Application::SetPlatform(platform);
        int calls = 0;
        auto receiver =
            AndroidTripleDialog::Create("T", "M", "a", "b", "c", [&](TripleDialogResponse) { ++calls; });
        // Several rounds, so that a late answer or a warning repeated each frame would show up in
        // the counts below.
        for (int i = 0; i < 5; ++i) {
            Settle();
        }
        EXPECT_TRUE(receiver);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(Dialogs().empty());
        EXPECT_EQ(log->Count(LogLevel::Warning, ""), 1);
        EXPECT_TRUE(log->Contains(LogLevel::Warning, std::string(RuntimePlatformName(platform))));
        // No answer will ever end this receiver, so it is removed by hand before the next platform
        // is tried.
        receiver->Object().Destroy();
        Settle();
        log->Clear();
    }
}

TEST_F(PopupBridgeTest, PluginFailuresBecomeWarningsWhereverTheyHappen) {
    // A device without the plugin class, then a method the plugin does not have (fails on its thread).
    Sdk::NativePopupPlugin::Uninstall();
    // With the class name gone from the device's table, the call fails at the lookup, and the
    // warning can be checked without waiting for the UI thread.
    device->Classes().Unregister(AndroidNativePopups::PluginClass);
    AndroidNativePopups::ShowMessage("T", "M", "OK");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "com.tavrin.nativepopups.PopupManager"));
    plugin = Sdk::NativePopupPlugin::Install(device);
    AndroidNativePopups::CallStatic("ShowFancyDialog", {std::string("x")});
    // The method exists but takes a text, so passing an integer finds no match; the warning
    // therefore names the number of arguments as well.
    AndroidNativePopups::CallStatic("OpenWebPage", {std::int32_t{3}});
    // These two calls fail on the UI thread, so their warnings are sure to be in the log only once
    // that thread is idle.
    device->UiThread().WaitIdle();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "ShowFancyDialog"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "OpenWebPage taking 1 argument"));
    device->SetActivityAvailable(false);
    AndroidNativePopups::ShowMessage("T", "M", "OK");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "no current activity"));
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(PopupBridgeTest, TheOpenersPassTheAddressAloneAndOnlyLogIt) {
    AndroidNativePopups::RedirectToAppStoreRatingPage("market://details?id=com.tavrin.zimble");
    AndroidNativePopups::RedirectToWebPage("https://example.org/a b");
    device->UiThread().WaitIdle();
    // The addresses arrive unchanged and in call order; the space in the second one is not
    // escaped.
    EXPECT_EQ(plugin->OpenedAddresses(),
              (std::vector<std::string>{"market://details?id=com.tavrin.zimble", "https://example.org/a b"}));
    EXPECT_TRUE(
        log->Contains(LogLevel::Info, "OpenAppRatingPage: would open market://details?id=com.tavrin.zimble"));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "OpenWebPage: would open https://example.org/a b"));
}

TEST_F(PopupBridgeTest, PluginMethodsCalledOffTheUiThreadAreRefused) {
    // Takes the method from the device's class table and calls it on the test's own thread, going
    // round the wrapper that would have moved it to the UI thread. With no wrapper to turn the
    // failure into a warning, the exception reaches the caller.
    const auto definition = device->Classes().Find(Sdk::NativePopupPlugin::ClassName);
    ASSERT_TRUE(definition);
    EXPECT_THROW(definition->StaticMethods.at("ShowMessagePopup")(
                     {std::string("T"), std::string("M"), std::string("OK")}),
                 NativeInteropException);
    EXPECT_TRUE(plugin->OpenDialogs().empty());
}

// Parsing checks only the form and the 16-bit range, -32768 to 32767; whether a popup has such a
// button is decided later by the receiver. Leading zeros stay decimal, so "0002" is 2. The last
// entry is built with an explicit length of 2 so that the null character belongs to the text; code
// that stopped at it would wrongly accept 1.
TEST(ButtonIndexTest, OnlyDecimal16BitNumbersAreIndices) {
    const std::vector<std::pair<std::string, std::optional<std::int16_t>>> table = {
        {"0", 0},
        {"2", 2},
        {" 1\t", 1},
        {"+1", 1},
        {"-0", 0},
        {"-32768", -32768},
        {"32767", 32767},
        {"0002", 2},
        {"32768", std::nullopt},
        {"-32769", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"1 2", std::nullopt},
        {"1e0", std::nullopt},
        {"١", std::nullopt},
        {std::string("1\0", 2), std::nullopt}};
    for (const auto& [text, expected] : table) {
        EXPECT_EQ(ParseButtonIndex(text), expected) << QuoteAnswer(text);
    }
}

} // namespace
