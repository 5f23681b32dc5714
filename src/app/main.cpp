// zimble: the player built for Android, the device it emulates.
#include "app/PlayerMain.h"

int main(int argc, char** argv) {
    return Tavrin::Zimble::App::PlayerMain(argc, argv, Platform::Runtime::RuntimePlatform::Android);
}
