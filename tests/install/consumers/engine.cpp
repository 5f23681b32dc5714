// Zimble::engine / zimble-engine: a timer on the main-thread scheduler fires on a stepped frame.
#include "platform/engine/Engine.h"

int main() {
    Platform::Runtime::Engine engine;
    int frames = 0;
    engine.AddFrameCallback([&frames] { ++frames; });
    engine.Step(0.5);
    engine.Step(0.5);
    return frames == 2 ? 0 : 1;
}
