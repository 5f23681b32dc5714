#include "SettingsTestSupport.h"
#include "bootstrap/BuildEnv.h"

#include <gtest/gtest.h>
#include <ostream>

namespace Tavrin::Base::Framework::Settings::Tests {
namespace {

struct ButtonCase {
    const char* Name;
    const char* Fields; // SettingsButton scene fields besides the popup
    bool IosOnly;
};

void PrintTo(const ButtonCase& c, std::ostream* out) {
    *out << c.Name;
}

class SettingsButtonTest : public SettingsSceneTest, public ::testing::WithParamInterface<ButtonCase> {};

// This test program is built once per target: the answer comes from the build's BuildEnv.
TEST_P(SettingsButtonTest, IosOnlyButtonGoesAwayOnAndroidOtherwiseOpensThePopup) {
    const auto& param = GetParam();
    LoadScene(param.Fields);
    const bool hidden = param.IosOnly && Utils::BuildEnv::IsAndroid();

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

INSTANTIATE_TEST_SUITE_P(Fields, SettingsButtonTest,
                         ::testing::Values(ButtonCase{"Default", "", true},
                                           ButtonCase{"IosOnly", R"("iosOnly": true)", true},
                                           ButtonCase{"Everywhere", R"("iosOnly": false)", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Tavrin::Base::Framework::Settings::Tests
