#include "platform/engine/audio/ClipCache.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform::Runtime;

namespace {

struct Recorder {
    std::vector<std::string> made;
    std::vector<std::string> forgotten;

    auto Make() {
        return [this](const std::shared_ptr<const AudioClip>& clip) {
            made.push_back(clip->Name());
            return clip->Name();
        };
    }
    auto Forget() {
        return [this](const AudioClip*, const std::string& value) { forgotten.push_back(value); };
    }
};

} // namespace

TEST(ClipCache, AnEntryIsMadeOnceAndFreedWhenNobodyHoldsTheClip) {
    ClipCache<std::string> cache;
    Recorder recorder;
    auto bell = AudioClip::CreateSilent("bell", 0.1f, 1000);
    EXPECT_EQ(cache.Get(bell, recorder.Make(), recorder.Forget()), "bell");
    EXPECT_EQ(cache.Get(bell, recorder.Make(), recorder.Forget()), "bell");
    EXPECT_EQ(recorder.made, std::vector<std::string>{"bell"});

    cache.Sweep(recorder.Forget());
    EXPECT_EQ(cache.Size(), 1u) << "held clips keep their entry";
    bell.reset();
    cache.Sweep(recorder.Forget());
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(recorder.forgotten, std::vector<std::string>{"bell"});
}

TEST(ClipCache, ANewClipAtADeadClipsAddressGetsItsOwnEntry) {
    ClipCache<std::string> cache;
    Recorder recorder;
    // Keep the old clip's control block and storage apart from its address: a clip whose owner is
    // gone but whose address comes back, as the allocator does for same-sized blocks.
    std::weak_ptr<const AudioClip> old;
    const AudioClip* address = nullptr;
    {
        auto drum = AudioClip::CreateSilent("drum", 0.1f, 1000);
        old = drum;
        address = drum.get();
        cache.Get(drum, recorder.Make(), recorder.Forget());
    }
    ASSERT_TRUE(old.expired());
    // An aliasing pointer stands for "another clip at the same address".
    auto clap = AudioClip::CreateSilent("clap", 0.1f, 1000);
    const std::shared_ptr<const AudioClip> atOldAddress(clap, address);
    EXPECT_EQ(cache.Get(
                  atOldAddress, [](const auto&) { return std::string("clap"); }, recorder.Forget()),
              "clap");
    EXPECT_EQ(recorder.forgotten, std::vector<std::string>{"drum"})
        << "the dead clip's entry is released first";
    EXPECT_EQ(cache.Size(), 1u);
}
