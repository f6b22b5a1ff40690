// Heap allocations and time per frame of the audio layer on the loopback device: a looping music track, a
// pitched source restarted every 10 frames (wall bounces) and a one-shot every 5 frames (kicks, coins), mixed
// and rendered into memory at the end of each frame. Last lines: "allocations per frame: X" (goal 0) and the
// time.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"
#include "support/alloc_counter.h"

using namespace juggle;

namespace {

// Main synthesizes three clips, hangs three sources and a Player on one object, and lets the
// engine drive them. Player::Update starts the wall and kick sounds, while the music is started
// once before the first frame. Main owns the clips and hands out raw pointers, so they must live
// as long as frames run. Counting begins only after a warm-up.
std::unique_ptr<AudioClip> Tone(const char* name, double hz, double seconds, bool loop) {
  const int rate = 44100;
  std::vector<float> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
  return AudioClip::Create(name, std::move(s), 1, rate, loop);
}

struct Player : Behaviour {
  AudioSource* music = nullptr;
  AudioSource* pitched = nullptr;
  AudioSource* effects = nullptr;
  const AudioClip* wall = nullptr;
  const AudioClip* kick = nullptr;
  int frame = 0, bounces = 0;
  void Update() override {
    ++frame;
    // The counter is raised first, so the first bounce falls on frame 10, which also starts a
    // kick.
    if (frame % 10 == 0) {
      pitched->clip = wall;
      // Ten pitches in turn, from 1.2 up to 2.28 (1.2 + 0.12 * 9), then back to 1.2.
      pitched->pitch = 1.2f + 0.12f * static_cast<float>(bounces++ % 10);
      pitched->Play();
    }
    if (frame % 5 == 0) effects->PlayOneShot(kick, 0.8f);
  }
};

}  // namespace

int main() {
  Engine engine;
  AudioOptions options;
  options.silent = true;
  AudioSystem& audio = engine.AddSystem(std::make_unique<AudioSystem>(options));
  // 220 Hz for 4 s is exactly 880 cycles, so the wave meets itself at the loop point without a
  // jump.
  auto music = Tone("music", 220.0, 4.0, true);
  auto wall = Tone("wall", 660.0, 0.15, false);
  auto kick = Tone("kick", 110.0, 0.3, false);
  audio.Preload(*music);
  audio.Preload(*wall);
  audio.Preload(*kick);

  GameObject& go = CreateGameObject("SoundManager");
  auto& m = go.AddComponent<AudioSource>();
  auto& p = go.AddComponent<AudioSource>();
  auto& e = go.AddComponent<AudioSource>();
  m.outputAudioMixerGroup = &audio.mixer().music();
  p.outputAudioMixerGroup = &audio.mixer().sfx();
  e.outputAudioMixerGroup = &audio.mixer().sfx();
  m.clip = music.get();
  m.loop = true;
  m.Play();
  Player& player = go.AddComponent<Player>();
  // These pointers must be set before the first frame, because Update uses them without a null
  // check.
  player.music = &m;
  player.pitched = &p;
  player.effects = &e;
  player.wall = wall.get();
  player.kick = kick.get();
  audio.mixer().SetFloat("MusicVolume", -25.0f);

  std::printf("audio_frame: warming up (600 frames, play log filled)\n");
  // Gives 60 bounces and 120 kicks, so storage that grows on first use does so before the count.
  engine.RunFrames(600);
  const int frames = 6000;
  std::printf("audio_frame: measuring %d frames (735 samples rendered each)\n", frames);
  // The counter reads enclose the clock reads with no printing between them, so output adds
  // nothing to either figure.
  const std::uint64_t before = bench::AllocationCount();
  const auto t0 = std::chrono::steady_clock::now();
  engine.RunFrames(frames);
  const auto t1 = std::chrono::steady_clock::now();
  const std::uint64_t allocations = bench::AllocationCount() - before;
  const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
  std::printf("plays logged: %zu, voices busy at the end: %zu, dropped plays: %zu\n", audio.PlayLog().size(),
              audio.ActiveVoiceCount(), audio.DroppedPlays());
  // A 60 Hz frame is about 16667 us, so 100 us prints as 0.60 %.
  std::printf("frame time with audio: %.1f us (%.2f %% of a 60 Hz frame)\n", us, us / (1e6 / 60.0) * 100.0);
  // A single allocation in 6000 frames still shows, as 0.000166667, where a fixed two decimals
  // would print zero.
  std::printf("allocations per frame: %g\n", static_cast<double>(allocations) / frames);
  return 0;
}
