/*
 * Checks what belongs to one engine and how long it lives: objects in its context, registered
 * component types, and the frames it steps. Objects made before an engine exists are taken over by
 * the next one and end with it. The RunUntil tests drive frames from the test itself, with a time
 * limit that stops a condition or stream that would not end.
 */
#include "platform/engine/EngineContext.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Frames.h"
#include "platform/rx/Factories.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Platform::Runtime::Engine;
using Platform::Runtime::EngineContext;

namespace {

// Writes its name to a shared list when it ends.
struct Ends {
    std::string name;
    std::shared_ptr<std::vector<std::string>> ended;
    ~Ends() {
        // The list is absent until a test assigns it, because Get makes the object with default
        // members; such an object ends without a record.
        if (ended) {
            ended->push_back(name);
        }
    }
};
// The context finds objects by type, so two distinct types are needed to hold two entries.
struct First : Ends {};
struct Second : Ends {};

TEST(EngineContextTest, WhatIsSetUpBeforeTheEngineIsItsAndEndsWithItNewestFirst) {
    auto ended = std::make_shared<std::vector<std::string>>();
    auto& first = EngineContext::Current().Get<First>();
    first.name = "first";
    first.ended = ended;
    auto engine = std::make_unique<Engine>();
    EXPECT_EQ(&engine->Context(), &EngineContext::Current());
    ASSERT_NE(engine->Context().Find<First>(), nullptr) << "the engine took over what waited for it";
    EXPECT_EQ(engine->Context().Find<First>()->name, "first");
    auto& second = engine->Context().Get<Second>();
    second.name = "second";
    second.ended = ended;

    engine.reset();
    // First was made before Second, so the reverse order here shows that a later object may still
    // use an earlier one while it ends.
    EXPECT_EQ(*ended, (std::vector<std::string>{"second", "first"}));
    engine = std::make_unique<Engine>();
    EXPECT_EQ(engine->Context().Find<First>(), nullptr) << "a later engine starts from nothing";
}

TEST(EngineContextTest, EachEngineRegistersItsOwnTypes) {
    struct Marker : Platform::Runtime::Component {};
    {
        Engine engine;
        Platform::Runtime::ComponentRegistry::Global().Register<Marker>("Marker");
        EXPECT_NE(Platform::Runtime::ComponentRegistry::Global().Find("Marker"), nullptr);
    }
    Engine engine;
    EXPECT_EQ(Platform::Runtime::ComponentRegistry::Global().Find("Marker"), nullptr);
    // This test never registers Transform, so finding it shows that a new engine brings its own
    // types while Marker went with the old one.
    EXPECT_NE(Platform::Runtime::ComponentRegistry::Global().Find("Transform"), nullptr);
}

TEST(EngineRunUntilTest, StepsFramesUntilDoneOrTheTimeIsUp) {
    Engine engine;
    EXPECT_TRUE(engine.RunUntil([&] { return engine.Clock().FrameCount() == 3; }, 60.0, 1000.0));
    EXPECT_EQ(engine.Clock().FrameCount(), 3);
    EXPECT_FALSE(engine.RunUntil([] { return false; }, 0.0));
    EXPECT_EQ(engine.Clock().FrameCount(), 3) << "no time, no frame";
}

TEST(EngineRunUntilTest, RunsAStreamToItsEndAndGivesItsValuesOrItsError) {
    Engine engine;
    EXPECT_EQ(engine.RunUntilComplete<long long>(Platform::Runtime::Frames::EveryUpdate().Take(3), 60.0),
              (std::vector<long long>{0, 1, 2}));
    EXPECT_THROW(engine.RunUntilComplete<int>(Platform::Rx::Throw<int>(std::invalid_argument("bad")), 60.0),
                 std::invalid_argument);
    // Without Take the stream has no end, so running out of time must throw rather than return the
    // values so far.
    EXPECT_THROW(engine.RunUntilComplete<long long>(Platform::Runtime::Frames::EveryUpdate(), 0.0),
                 std::runtime_error);
}

} // namespace
