// zimble-ios: the same player built for iOS (no Android device to reach: the native popups warn).
#include "app/PlayerMain.h"

int main(int argc, char** argv) {
    return Tavrin::Zimble::App::PlayerMain(argc, argv, Platform::Runtime::RuntimePlatform::IPhonePlayer);
}
