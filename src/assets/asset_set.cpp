/*
 * Holds the table of asset groups, each with its generator and the names it answers for, and the
 * helper that spreads numbered jobs over threads. BuildAssetSet uses both to make the assets of
 * all groups in one go. A generator fills the set it is given, and nothing here keeps the results.
 */
#include "assets/asset_set.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "assets/ball_images.h"
#include "assets/floor_image.h"
#include "assets/mascot_images.h"
#include "assets/music.h"
#include "assets/pickup_images.h"
#include "assets/shoe_images.h"
#include "assets/sound_effects.h"
#include "assets/ui_images.h"

namespace juggle::assets {

namespace {

using Names = std::string_view;

// Lookups search these name lists first: a name that a generator makes but that is not listed is
// never found, and a listed name that is not made comes back as nullptr.
constexpr Names kMascotImages[] = {"mascot", "mascot_hi", "mascot_win", "mascot_lose"};
constexpr Names kPickupImages[] = {
    "coin",          "fish",          "block",           "block_piece_0",   "block_piece_1",
    "block_piece_2", "block_piece_3", "item_basketball", "item_bomb",       "item_fish",
    "item_football", "item_sizedown", "item_sizeup",     "item_soccerball", "block_strong"};
constexpr Names kShoeImages[] = {"shoe_default_left",   "shoe_default_right",   "shoe_fish_left",
                                 "shoe_fish_right",     "shoe_penguin_left",    "shoe_penguin_right",
                                 "shoe_snowboots_left", "shoe_snowboots_right", "shoe_glow"};
constexpr Names kBallImages[] = {"ball_soccer", "ball_football", "ball_basketball", "ball_bomb"};
constexpr Names kUiImages[] = {"button",      "button_round", "slider_track", "slider_fill",
                               "slider_knob", "panel",        "panel_solid",  "particle",
                               "star",        "finder_arrow", "finder_ring",  "white"};
constexpr Names kFloorImages[] = {"floor"};
constexpr Names kBonusMusic[] = {"music_bonus"};
constexpr Names kGameMusic[] = {"music_game"};
constexpr Names kMenuMusic[] = {"music_menu"};
constexpr Names kBonusLoopMusic[] = {"music_bonus_loop"};
constexpr Names kEffectSounds[] = {"kick",        "wall",        "coin",      "bomb",       "item_collect",
                                   "item_vanish", "button_down", "button_up", "block_break"};
constexpr Names kJingleSounds[] = {"win", "lose", "level_start"};

}  // namespace

std::span<const AssetGroup> AssetGroups() {
  // The slower groups first, so that generating side by side finishes early.
  static constexpr std::array<AssetGroup, 12> kGroups{{
      {"mascot", GenerateMascotImages, kMascotImages, {}},
      {"pickups", GeneratePickupImages, kPickupImages, {}},
      {"shoes", GenerateShoeImages, kShoeImages, {}},
      {"music_bonus", GenerateBonusMusic, {}, kBonusMusic},
      {"music_game", GenerateGameMusic, {}, kGameMusic},
      {"music_menu", GenerateMenuMusic, {}, kMenuMusic},
      {"music_bonus_loop", GenerateBonusLoopMusic, {}, kBonusLoopMusic},
      {"balls", GenerateBallImages, kBallImages, {}},
      {"ui", GenerateUiImages, kUiImages, {}},
      {"floor", GenerateFloorImage, kFloorImages, {}},
      {"effects", GenerateSoundEffects, {}, kEffectSounds},
      {"jingles", GenerateJingles, {}, kJingleSounds},
  }};
  // The table is static, so the span stays valid for the whole process and an index keeps meaning
  // the same group.
  return kGroups;
}

// Threads draw the next index from a shared counter, so a quick job frees its thread for another.
// For 12 jobs on 8 hardware threads there are 7 helpers plus the caller; if hardware_concurrency
// reports 0, the caller does it all.
void RunSideBySide(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::vector<std::exception_ptr> failures(count);
  std::atomic<std::size_t> next{0};
  const auto run = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        work(i);
      } catch (...) {
        // An exception leaving a thread's function would end the program, so it is kept here. Each
        // index has its own slot, so no lock is needed, and the other jobs still run.
        failures[i] = std::current_exception();
      }
    }
  };
  const std::size_t helpers =
      count == 0 ? 0 : std::min<std::size_t>(count, std::max(1U, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // no more threads available: the calling thread does the rest
    }
  }
  run();
  // The helpers use this function's locals, and the failures may be read only once all helpers
  // have finished.
  for (std::thread& t : threads) t.join();
  // With several failures, the one with the lowest index is thrown, whatever the timing.
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

AssetSet BuildAssetSet() {
  const std::span<const AssetGroup> groups = AssetGroups();
  // The groups share nothing, so they are generated side by side, each into a set of its own; the sets are
  // merged in group order, so the result does not depend on the timing of the threads.
  std::vector<AssetSet> parts(groups.size());
  RunSideBySide(groups.size(), [&](std::size_t i) { groups[i].generate(parts[i]); });
  AssetSet set;
  for (AssetSet& part : parts) {
    // merge moves entries over without copying them; for a name made twice, the earlier group's
    // entry stays.
    set.images.merge(part.images);
    set.sounds.merge(part.sounds);
  }
  return set;
}

}  // namespace juggle::assets
