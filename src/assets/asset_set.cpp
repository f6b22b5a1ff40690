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

std::span<const AssetGroup> AssetGroups() {
  // The slower groups first, so that generating side by side finishes early.
  static constexpr std::array<AssetGroup, 12> kGroups{{
      {"mascot", GenerateMascotImages},
      {"pickups", GeneratePickupImages},
      {"shoes", GenerateShoeImages},
      {"music_bonus", GenerateBonusMusic},
      {"music_game", GenerateGameMusic},
      {"music_menu", GenerateMenuMusic},
      {"music_bonus_loop", GenerateBonusLoopMusic},
      {"balls", GenerateBallImages},
      {"ui", GenerateUiImages},
      {"floor", GenerateFloorImage},
      {"effects", GenerateSoundEffects},
      {"jingles", GenerateJingles},
  }};
  return kGroups;
}

AssetSet BuildAssetSet() {
  const std::span<const AssetGroup> groups = AssetGroups();
  // The groups share nothing, so they are generated on several threads, each into a set of its own; the
  // sets are merged in group order, so the result does not depend on the timing of the threads.
  std::vector<AssetSet> parts(groups.size());
  std::vector<std::exception_ptr> failures(groups.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < groups.size(); i = next++) {
      try {
        groups[i].generate(parts[i]);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  const std::size_t helpers =
      std::min<std::size_t>(groups.size(), std::max(1U, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads available: the calling thread does the rest
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);

  AssetSet set;
  for (AssetSet& part : parts) {
    set.images.merge(part.images);
    set.sounds.merge(part.sounds);
  }
  return set;
}

}  // namespace juggle::assets
