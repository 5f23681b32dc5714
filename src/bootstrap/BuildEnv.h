#pragma once

#include "platform/engine/Application.h"

namespace Tavrin::Base::Utils {

// Platform questions about the target the app was built for. Each executable names its target
// once at start-up (zimble is the Android build, zimble-ios the iOS one, through the runtime
// platform it sets), so every library built once answers the same as the executable it is in.
class BuildEnv {
public:
    BuildEnv() = delete;

    static bool IsEditor() { return Platform::Runtime::Application::IsEditor(); }
    static bool IsAndroid() {
        return Platform::Runtime::Application::Platform() == Platform::Runtime::RuntimePlatform::Android;
    }
    static bool IsIos() {
        return Platform::Runtime::Application::Platform() == Platform::Runtime::RuntimePlatform::IPhonePlayer;
    }
};

} // namespace Tavrin::Base::Utils
