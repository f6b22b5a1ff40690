#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "assets/asset_library.h"

namespace juggle::assets {
namespace {

const std::set<std::string> kMusic = {"music_game", "music_menu", "music_bonus_loop", "music_bonus"};
const std::set<std::string> kJingles = {"win", "lose", "level_start"};

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST(Sounds, AreAudibleMonoAndInRange) {
  for (const std::string& name : SoundNames()) {
    const Sound* sound = GetSound(name);
    ASSERT_NE(sound, nullptr) << name;
    EXPECT_EQ(sound->channels, 1) << name;
    EXPECT_TRUE(sound->sampleRate == 22050 || sound->sampleRate == 44100)
        << name << ": " << sound->sampleRate;
    ASSERT_FALSE(sound->samples.empty()) << name;
    float peak = 0.0f;
    for (float v : sound->samples) {
      ASSERT_TRUE(std::isfinite(v)) << name;
      peak = std::max(peak, std::abs(v));
    }
    EXPECT_LE(peak, 1.0f) << name;
    EXPECT_GT(peak, 0.2f) << name;
    EXPECT_GT(Rms(sound->samples, 0, sound->samples.size()), 0.02) << name;
  }
}

TEST(Sounds, EffectsAreShortAndJinglesLonger) {
  for (const std::string& name : SoundNames()) {
    const Sound* sound = GetSound(name);
    const double seconds = sound->DurationSeconds();
    if (kMusic.count(name) != 0) {
      EXPECT_GE(seconds, 4.0) << name;
      EXPECT_LE(seconds, 10.0) << name;
    } else if (kJingles.count(name) != 0) {
      EXPECT_GE(seconds, 0.8) << name;
      EXPECT_LE(seconds, 2.0) << name;
    } else {
      EXPECT_LE(seconds, 0.5) << name;
      EXPECT_GE(seconds, 0.03) << name;
    }
  }
  EXPECT_NEAR(GetSound("win")->DurationSeconds(), 1.5, 0.2);
}

// A one-shot starts and ends at rest and fades in and out: no click when it starts or stops.
TEST(Sounds, OneShotsStartAndEndWithoutAClick) {
  for (const std::string& name : SoundNames()) {
    if (kMusic.count(name) != 0) continue;
    const Sound* sound = GetSound(name);
    const std::vector<float>& s = sound->samples;
    EXPECT_FALSE(sound->loop) << name;
    EXPECT_LT(std::abs(s.front()), 1e-3f) << name;
    EXPECT_LT(std::abs(s.back()), 1e-3f) << name;
    // The first and last quarter millisecond stay close to zero: the sound fades in and out.
    const auto edge = static_cast<std::size_t>(sound->sampleRate / 4000);
    for (std::size_t i = 0; i < edge; ++i) {
      EXPECT_LT(std::abs(s[i]), 0.1f) << name << " at " << i;
      EXPECT_LT(std::abs(s[s.size() - 1 - i]), 0.1f) << name << " at " << s.size() - 1 - i;
    }
  }
}

// Loops: flagged, peaks under 0.9, and the end runs into the start: no step at the join and no silence
// before or after it.
TEST(Sounds, MusicLoopsJoinSeamlessly) {
  for (const std::string& name : kMusic) {
    const Sound* sound = GetSound(name);
    ASSERT_NE(sound, nullptr) << name;
    EXPECT_TRUE(sound->loop) << name;
    const std::vector<float>& s = sound->samples;
    float peak = 0.0f, largestStep = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
      peak = std::max(peak, std::abs(s[i]));
      if (i > 0) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    }
    EXPECT_LT(peak, 0.9f) << name;
    EXPECT_GT(peak, 0.5f) << name;  // normalised, not left quiet
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << name;
    const double overall = Rms(s, 0, s.size());
    const auto tenth = static_cast<std::size_t>(sound->sampleRate / 10);
    EXPECT_GT(Rms(s, 0, tenth), 0.2 * overall) << name;
    EXPECT_GT(Rms(s, s.size() - tenth, s.size()), 0.2 * overall) << name;
  }
}

// The chime is high and bright, the kick and the bomb are low: compare how fast each one swings.
TEST(Sounds, EffectsSitInTheirRegisters) {
  const auto crossingsPerSecond = [](const Sound& sound) {
    int crossings = 0;
    for (std::size_t i = 1; i < sound.samples.size(); ++i)
      if ((sound.samples[i - 1] < 0.0f) != (sound.samples[i] < 0.0f)) ++crossings;
    return crossings / sound.DurationSeconds();
  };
  const double coin = crossingsPerSecond(*GetSound("coin"));
  const double kick = crossingsPerSecond(*GetSound("kick"));
  EXPECT_GT(coin, 1500.0);
  EXPECT_LT(kick, coin / 3.0);
  // The bomb is loud for longer than the knock of a wall.
  const Sound& bomb = *GetSound("bomb");
  const Sound& wall = *GetSound("wall");
  EXPECT_GT(Rms(bomb.samples, 0, bomb.samples.size()), Rms(wall.samples, 0, wall.samples.size()));
}

}  // namespace
}  // namespace juggle::assets
