#include "SettingsTestSupport.h"
#include "bootstrap/BuildEnv.h"

#include <gtest/gtest.h>
#include <ostream>

namespace Tavrin::Base::Framework::Settings::Tests {
namespace {

using Platform::Runtime::Application;
using Platform::Runtime::RuntimePlatform;

struct ButtonCase {
    const char* Name;
    const char* Fields; // SettingsButton scene fields besides the popup
    RuntimePlatform Target;
    bool Hidden;
};

void PrintTo(const ButtonCase& c, std::ostream* out) {
    *out << c.Name;
}

class SettingsButtonTest : public SettingsSceneTest, public ::testing::WithParamInterface<ButtonCase> {
protected:
    ~SettingsButtonTest() override { Application::Reset(); }
};

// The settings library is built once for every executable: it answers by the platform the running
// executable names (zimble-ios once found the Android answer compiled in).
TEST_P(SettingsButtonTest, IosOnlyButtonGoesAwayOnAndroidOtherwiseOpensThePopup) {
    const auto& param = GetParam();
    Application::SetPlatform(param.Target);
    LoadScene(param.Fields);
    const bool hidden = param.Hidden;
    ASSERT_EQ(Utils::BuildEnv::IsAndroid(), param.Target == RuntimePlatform::Android);
    ASSERT_EQ(Utils::BuildEnv::IsIos(), param.Target == RuntimePlatform::IPhonePlayer);

    EXPECT_EQ(OpenButtonObject()->ActiveSelf(), !hidden);
    ASSERT_FALSE(Popup()->ActiveSelf());

    OpenButton()->Click();
    EXPECT_EQ(Popup()->ActiveSelf(), !hidden);
    engine.Step(FrameDelta);
    EXPECT_EQ(Popup()->ActiveSelf(), !hidden) << "an opened popup stays open";

    if (hidden) {
        // Even a caller that reactivates the object finds no listener on the button.
        OpenButtonObject()->SetActive(true);
        engine.Step(FrameDelta);
        OpenButton()->Click();
        EXPECT_FALSE(Popup()->ActiveSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SettingsButtonTest,
    ::testing::Values(
        ButtonCase{"DefaultOnAndroid", "", RuntimePlatform::Android, true},
        ButtonCase{"DefaultOnIos", "", RuntimePlatform::IPhonePlayer, false},
        ButtonCase{"IosOnlyOnAndroid", R"("iosOnly": true)", RuntimePlatform::Android, true},
        ButtonCase{"IosOnlyOnIos", R"("iosOnly": true)", RuntimePlatform::IPhonePlayer, false},
        ButtonCase{"IosOnlyInTheEditor", R"("iosOnly": true)", RuntimePlatform::LinuxEditor, false},
        ButtonCase{"EverywhereOnAndroid", R"("iosOnly": false)", RuntimePlatform::Android, false}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Tavrin::Base::Framework::Settings::Tests
