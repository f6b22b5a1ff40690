/*
 * Compares the generated image and sound library with hand-written name lists, with freshly built
 * sets and with itself across threads. Whole sets are boiled down to one number by Hash, so that
 * two builds, or the merged output of the groups and a full build, can be compared in a single
 * check. Lookups go through the cached library, while BuildAssetSet and the groups' generate calls
 * make new data, and several tests hold the two against each other.
 */
#include "assets/asset_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "assets/asset_set.h"

namespace juggle::assets {
namespace {

// Grouped by kind, not sorted: the comparison goes through sets, so the order here is free. Adding
// or removing an image in the library means changing this list too, since the match is exact in
// both directions.
const std::vector<std::string> kImageNames = {"ball_soccer",
                                              "ball_football",
                                              "ball_basketball",
                                              "ball_bomb",
                                              "finder_arrow",
                                              "finder_ring",
                                              "shoe_default_left",
                                              "shoe_default_right",
                                              "shoe_fish_left",
                                              "shoe_fish_right",
                                              "shoe_penguin_left",
                                              "shoe_penguin_right",
                                              "shoe_snowboots_left",
                                              "shoe_snowboots_right",
                                              "shoe_glow",
                                              "coin",
                                              "fish",
                                              "block",
                                              "block_piece_0",
                                              "block_piece_1",
                                              "block_piece_2",
                                              "block_piece_3",
                                              "block_strong",
                                              "item_basketball",
                                              "item_bomb",
                                              "item_fish",
                                              "item_football",
                                              "item_sizedown",
                                              "item_sizeup",
                                              "item_soccerball",
                                              "mascot",
                                              "mascot_hi",
                                              "mascot_win",
                                              "mascot_lose",
                                              "button",
                                              "button_round",
                                              "slider_track",
                                              "slider_fill",
                                              "slider_knob",
                                              "panel",
                                              "panel_solid",
                                              "particle",
                                              "star",
                                              "floor",
                                              "white"};

const std::vector<std::string> kSoundNames = {
    "kick",        "wall",        "coin",       "bomb",       "item_collect",
    "item_vanish", "button_down", "button_up",  "win",        "lose",
    "level_start", "block_break", "music_game", "music_menu", "music_bonus_loop",
    "music_bonus"};

TEST(AssetLibrary, ListsExactlyTheGamesAssetsSorted) {
  const std::vector<std::string> images = ImageNames();
  const std::vector<std::string> sounds = SoundNames();
  // Turning both sides into sets makes a missing name and an extra name fail alike. The order is
  // checked further down, on the vectors as the library returned them.
  EXPECT_EQ(std::set<std::string>(images.begin(), images.end()),
            std::set<std::string>(kImageNames.begin(), kImageNames.end()));
  EXPECT_EQ(std::set<std::string>(sounds.begin(), sounds.end()),
            std::set<std::string>(kSoundNames.begin(), kSoundNames.end()));
  EXPECT_TRUE(std::is_sorted(images.begin(), images.end()));
  EXPECT_TRUE(std::is_sorted(sounds.begin(), sounds.end()));
  // Being listed is not enough: each expected name must also lead to an asset when it is looked
  // up.
  for (const std::string& name : kImageNames) EXPECT_NE(GetImage(name), nullptr) << name;
  for (const std::string& name : kSoundNames) EXPECT_NE(GetSound(name), nullptr) << name;
}

TEST(AssetLibrary, UnknownNamesGiveNull) {
  EXPECT_EQ(GetImage("ball_rugby"), nullptr);
  EXPECT_EQ(GetImage(""), nullptr);
  // Four sound names begin with "music", so this fails if the lookup ever accepts a prefix instead
  // of the full name.
  EXPECT_EQ(GetSound("music"), nullptr);
  EXPECT_EQ(GetSound("Kick"), nullptr);  // names are case-sensitive
  EXPECT_FALSE(HasSound("Kick"));
  EXPECT_FALSE(HasSound("ball_soccer"));  // an image is no sound
  EXPECT_TRUE(HasSound("music_menu"));
}

// FNV-1a over every name, size and byte of a set.
std::uint64_t Hash(const AssetSet& set) {
  std::uint64_t h = 1469598103934665603ULL;
  // The running value h is captured by reference and carries over from call to call, so the order
  // of the calls counts as much as the bytes. Two sets get equal hashes only if their maps are
  // walked in the same order. The multiplication wraps around, which is well defined for an
  // unsigned type.
  const auto add = [&h](const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  };
  for (const auto& [name, image] : set.images) {
    add(name.data(), name.size());
    // The sizes go in as well as the pixels: a 2x8 and a 4x4 image with the same bytes must not
    // look equal. They are read as they lie in memory, so the hash depends on the machine's byte
    // order and is only good for comparing within one run.
    add(&image.width, sizeof image.width);
    add(&image.height, sizeof image.height);
    add(image.rgba.data(), image.rgba.size());
  }
  for (const auto& [name, sound] : set.sounds) {
    add(name.data(), name.size());
    add(&sound.sampleRate, sizeof sound.sampleRate);
    add(&sound.loop, sizeof sound.loop);
    // The size is counted in bytes, so 4 samples give 16. Bit patterns are hashed, which makes
    // this stricter than comparing floats: 0.0 and -0.0 differ here.
    add(sound.samples.data(), sound.samples.size() * sizeof(float));
  }
  return h;
}

TEST(AssetLibrary, GenerationIsDeterministic) {
  // Building twice in one process catches state that leaks from one build into the next, such as a
  // random sequence that is not restarted.
  const AssetSet first = BuildAssetSet();
  const AssetSet second = BuildAssetSet();
  EXPECT_EQ(Hash(first), Hash(second));
  // The cached set is the same as a fresh one.
  for (const auto& [name, image] : first.images) {
    // The null check has to be an ASSERT, because the next line dereferences the pointer.
    // Comparing inside EXPECT_TRUE keeps a failure message down to the name, without a dump of
    // pixel values.
    const Image* cached = GetImage(name);
    ASSERT_NE(cached, nullptr) << name;
    EXPECT_TRUE(cached->rgba == image.rgba) << name;
  }
  for (const auto& [name, sound] : first.sounds) {
    const Sound* cached = GetSound(name);
    ASSERT_NE(cached, nullptr) << name;
    EXPECT_TRUE(cached->samples == sound.samples) << name;
  }
}

// The library finds an asset's group by the names the group declares: a group must make exactly those.
std::set<std::string> Declared(std::span<const std::string_view> names) {
  // The braces select the set's range constructor, which makes a std::string from each view, so
  // that the result has the same type as that of Made.
  return {names.begin(), names.end()};
}
// A template because the image and sound maps hold different value types; only the keys are read.
template <class Map>
std::set<std::string> Made(const Map& map) {
  std::set<std::string> names;
  for (const auto& entry : map) names.insert(entry.first);
  return names;
}

TEST(AssetLibrary, GroupsTogetherMakeTheWholeSetWithoutOverlap) {
  AssetSet merged;
  for (const AssetGroup& group : AssetGroups()) {
    // Each group writes into its own empty set, so the names found afterwards are its own and
    // cannot come from a group that ran earlier.
    AssetSet part;
    group.generate(part);
    // A group may make only images or only sounds, but not nothing at all.
    EXPECT_FALSE(part.images.empty() && part.sounds.empty()) << group.name;
    EXPECT_EQ(Made(part.images), Declared(group.images))
        << "the group \"" << group.name << "\" makes other images than it declares in asset_set.cpp";
    EXPECT_EQ(Made(part.sounds), Declared(group.sounds))
        << "the group \"" << group.name << "\" makes other sounds than it declares in asset_set.cpp";
    // emplace leaves an existing entry alone and returns false in second, so if two groups both
    // made "coin", the later one would be reported here by name.
    for (auto& [name, image] : part.images) EXPECT_TRUE(merged.images.emplace(name, image).second) << name;
    for (auto& [name, sound] : part.sounds) EXPECT_TRUE(merged.sounds.emplace(name, sound).second) << name;
  }
  // As every group started from an empty set, equal hashes also show that none of them needs the
  // output of another.
  EXPECT_EQ(Hash(merged), Hash(BuildAssetSet()));
}

// Earlier tests in the same process already use the library, so the threads compete for the very
// first use when this test runs by itself.
TEST(AssetLibrary, ConcurrentFirstUseSeesOneCache) {
  constexpr int kThreads = 8;
  // The vectors get their full size before the threads start and each thread writes only its own
  // element, so no lock is needed. Growing them while threads run would break that.
  std::vector<const Image*> images(kThreads, nullptr);
  std::vector<const Sound*> sounds(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is copied because the loop variable moves on while the thread runs. The vectors
    // can be captured by reference, as all threads are joined before they go out of scope.
    threads.emplace_back([i, &images, &sounds] {
      GenerateAll();
      images[static_cast<std::size_t>(i)] = GetImage("mascot");
      sounds[static_cast<std::size_t>(i)] = GetSound("music_game");
    });
  }
  // Joining comes before any read of the results: it is what makes the threads' writes visible
  // here.
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    // Addresses are compared, not contents: a second cache with identical pixels would still fail.
    EXPECT_EQ(images[static_cast<std::size_t>(i)], GetImage("mascot"));
    EXPECT_EQ(sounds[static_cast<std::size_t>(i)], GetSound("music_game"));
  }
  // Without this, a lookup that gave null everywhere would pass the comparisons above.
  EXPECT_NE(GetImage("mascot"), nullptr);
}

}  // namespace
}  // namespace juggle::assets
