#pragma once

namespace Tavrin::Base::Utils {

// Platform questions answered when the app is built. The desktop player is built for Android
// (the device it emulates by default); ZIMBLE_BUILD_IOS builds it for iOS instead, and
// ZIMBLE_BUILD_EDITOR gives the answers of the engine's editor (neither device).
class BuildEnv {
public:
    BuildEnv() = delete;

#if defined(ZIMBLE_BUILD_EDITOR)
    static constexpr bool IsEditor() {
        return true;
    }
    static constexpr bool IsAndroid() {
        return false;
    }
    static constexpr bool IsIos() {
        return false;
    }
#elif defined(ZIMBLE_BUILD_IOS)
    static constexpr bool IsEditor() {
        return false;
    }
    static constexpr bool IsAndroid() {
        return false;
    }
    static constexpr bool IsIos() {
        return true;
    }
#else
    static constexpr bool IsEditor() {
        return false;
    }
    static constexpr bool IsAndroid() {
        return true;
    }
    static constexpr bool IsIos() {
        return false;
    }
#endif
};

} // namespace Tavrin::Base::Utils
