/*
 * Checks the sound layer from volume settings to audible samples. Mixer parameters are set in
 * decibels and compared with the gains of their groups, clips are refused or repaired when they
 * are made, and Resources hands out the mixer and the clips by name. The mixer can be had only
 * while an audio system lives, so those tests create one first. The last test swaps in its own
 * sound provider to count when samples are asked for, and puts the game's back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_library.h"
#include "assets/asset_types.h"
#include "assets/engine_provider.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/resources.h"
#include "platform/engine/asset_provider.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "support/audio_signal.h"

using namespace juggle;

namespace {

// The gain is 10^(dB / 20), so -40 dB gives 0.01. Values are held between -80 and 20: -200 is
// stored as -80, and 35 as 20, a gain of 10.
TEST(AudioMixer, ExposedParametersAreDecibelsOnTheirGroups) {
  AudioMixer mixer;
  LogCapture log;
  struct Case {
    const char* parameter;
    const char* group;
    float set;
    float stored;
  };
  for (Case c : {Case{"MusicVolume", "Music", -25.0f, -25.0f}, Case{"SFXVolume", "SFX", -40.0f, -40.0f},
                 Case{"MasterVolume", "Master", -10.0f, -10.0f}, Case{"SFXVolume", "SFX", -200.0f, -80.0f},
                 Case{"MusicVolume", "Music", 35.0f, 20.0f}}) {
    SCOPED_TRACE(c.parameter);
    EXPECT_TRUE(mixer.SetFloat(c.parameter, c.set));
    // Starts at a value that no case expects, so a read that leaves it untouched is noticed.
    float out = 1.0f;
    ASSERT_TRUE(mixer.GetFloat(c.parameter, out));
    EXPECT_FLOAT_EQ(out, c.stored);
    EXPECT_NEAR(mixer.FindGroup(c.group)->gain(), std::pow(10.0, c.stored / 20.0), 1e-6);
  }
  EXPECT_EQ(log.Errors(), 0);

  mixer.SetFloat("MasterVolume", -6.0f);
  mixer.SetFloat("SFXVolume", -10.0f);
  // A group's effective gain includes its parent's. Gains multiply, so decibels add: -6 and -10
  // make -16 dB, about 0.158.
  EXPECT_NEAR(mixer.sfx().EffectiveGain(), std::pow(10.0, -16.0 / 20.0), 1e-6);
  EXPECT_EQ(mixer.music().parent(), &mixer.master());
  EXPECT_TRUE(mixer.ClearFloat("SFXVolume"));
  // Clearing a parameter brings the group back to a gain of 1, which is 0 dB, whatever was set
  // before.
  EXPECT_FLOAT_EQ(mixer.sfx().gain(), 1.0f);
}

TEST(AudioMixer, UnknownNamesAndNonNumbersAreRefused) {
  AudioMixer mixer;
  LogCapture log;
  mixer.SetFloat("MusicVolume", -25.0f);
  // Differs from the real name only in the case of one letter: names must match exactly.
  EXPECT_FALSE(mixer.SetFloat("Musicvolume", -10.0f));
  EXPECT_EQ(log.Count(LogLevel::Error, "no exposed parameter named \"Musicvolume\""), 1);
  EXPECT_FALSE(mixer.SetFloat("MusicVolume", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(log.Count(LogLevel::Error, "MusicVolume was set to"), 1);
  // A failed read must leave the caller's variable as it was, so the 7 has to survive.
  float out = 7.0f;
  EXPECT_FALSE(mixer.GetFloat("Volume", out));
  EXPECT_FLOAT_EQ(out, 7.0f);
  ASSERT_TRUE(mixer.GetFloat("MusicVolume", out));
  // Neither of the two refused calls has changed the value set at the start.
  EXPECT_FLOAT_EQ(out, -25.0f);
  EXPECT_EQ(mixer.FindGroup("Voices"), nullptr);
}

TEST(AudioClip, RefusesMalformedSamples) {
  LogCapture log;
  struct Case {
    const char* what;
    std::size_t samples;
    int channels;
    int rate;
    const char* line;
  };
  // Each case breaks one rule only. Six samples do make whole frames of three channels, so the
  // channel count alone is at fault, while five samples leave half a frame in stereo.
  for (Case c : {Case{"three channels", 6, 3, 44100, "has 3 channels"},
                 Case{"no sample rate", 4, 1, 0, "has the sample rate 0"},
                 Case{"half a stereo frame", 5, 2, 44100, "not a whole number of 2-channel frames"}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AudioClip::Create("bad", std::vector<float>(c.samples), c.channels, c.rate), nullptr);
    EXPECT_TRUE(log.Contains(c.line));
  }
  // Four samples in two channels are two frames, and at 4 frames a second they last 0.5 seconds.
  auto stereo = AudioClip::Create("stereo", {0.5f, std::numeric_limits<float>::infinity(), 0.1f, 0.2f}, 2, 4);
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(stereo->samples(), 2u);
  EXPECT_FLOAT_EQ(stereo->length(), 0.5f);
  EXPECT_EQ(stereo->data()[1], 0.0f);  // a non-finite sample is silenced, not mixed
}

TEST(AudioResources, TheMixerIsTheAudioSystemsAndLivesWithIt) {
  LogCapture log;
  // Declared outside the block, so that it outlives the audio system and can show what becomes of
  // a reference to its mixer.
  Ref<AudioMixer> kept;
  {
    AudioOptions silent;
    silent.silent = true;
    AudioSystem audio(silent);
    AudioMixer* mixer = Resources::Load<AudioMixer>("AudioMixer");
    EXPECT_EQ(mixer, &audio.mixer());
    EXPECT_EQ(Resources::LoadAudioMixer("AudioMixer"), mixer);
    EXPECT_EQ(Resources::LoadAudioMixer("GameMixer"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "no audio mixer named \"GameMixer\""), 1);
    kept = mixer;
    EXPECT_TRUE(kept);
  }
  EXPECT_FALSE(kept);  // a check of "a live mixer" sees it gone
  // The same name that worked inside the block now fails with another message: the name is known,
  // but no audio system is there to give the mixer.
  EXPECT_EQ(Resources::LoadAudioMixer("AudioMixer"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "the audio mixer \"AudioMixer\" is not available"), 1);
}

TEST(AudioResources, ClipsComeFromTheAssetLibraryByName) {
  LogCapture log;
  EXPECT_EQ(Resources::LoadClip("no-such-sound"), nullptr);
  EXPECT_EQ(Resources::Load<AudioClip>("AudioMixer"), nullptr);  // a name of another kind is no clip
  EXPECT_EQ(log.Count(LogLevel::Error, "no audio clip named \"no-such-sound\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "no audio clip named \"AudioMixer\""), 1);

  const std::vector<std::string> names = assets::SoundNames();
  // Without any sounds there is no name to load. The refusals above have been checked by then.
  if (names.empty()) GTEST_SKIP() << "the asset library has no sounds to load";
  AudioOptions silent;
  silent.silent = true;
  AudioSystem audio(silent);
  AudioClip* clip = Resources::LoadClip(names.front());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), names.front());
  EXPECT_NEAR(clip->length(), assets::GetSound(names.front())->DurationSeconds(), 1e-4);
  EXPECT_EQ(Resources::LoadClip(names.front()), clip);  // cached
  EXPECT_TRUE(audio.Preload(*clip));
}

// A sound provider that counts what it is asked: it knows "lazy_tone" (a 441 Hz tone) and "lazy_broken"
// (which it then cannot give).
struct CountingProvider {
  static inline int finds = 0;
  static inline std::vector<float> tone;
  static bool Find(std::string_view name, SoundData& out) {
    ++finds;
    // Also refuses "lazy_broken", which Knows() accepts. That gap is the case of a sound that is
    // announced but cannot be given.
    if (name != "lazy_tone") return false;
    // Made once and kept, because the data handed out points into this vector. It holds 22050
    // samples, half a second, with 100 samples to each period of the tone.
    if (tone.empty())
      for (int i = 0; i < 44100 / 2; ++i)
        tone.push_back(0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 441 * i / 44100.0)));
    out = SoundData{
        .sampleRate = 44100, .channels = 1, .samples = tone.data(), .count = tone.size(), .loop = false};
    return true;
  }
  // Does not touch the count, so the test can tell a question about a name from a request for
  // samples.
  static bool Knows(std::string_view name) { return name == "lazy_tone" || name == "lazy_broken"; }
};

// Puts the game's providers back when the test ends.
struct ProviderSwap {
  // Done in a destructor, so that the providers come back even when a failed assertion leaves the
  // test early.
  ~ProviderSwap() { assets::RegisterWithEngine(); }
};

TEST(AudioResources, ClipsMadeOnFirstPlayAreCheckedAtLoadAndMadeOnlyWhenPlayed) {
  LogCapture log;
  // Declared before the engine and so destroyed after it: the game's providers return only once
  // the engine and its audio system are gone.
  ProviderSwap restore;
  AssetProvider::SetSoundProvider(&CountingProvider::Find, &CountingProvider::Knows);
  AudioOptions silent;
  silent.silent = true;
  // The test asks for the samples itself through RenderSamples(), so the frames need not render
  // any.
  silent.renderEachFrame = false;
  Engine engine;
  AudioSystem& audio = engine.AddSystem(std::make_unique<AudioSystem>(silent));

  // A wrong name is refused at load, without asking for samples.
  EXPECT_EQ(Resources::LoadClip("lazy_unknown", ClipLoad::OnFirstPlay), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "no audio clip named \"lazy_unknown\""), 1);
  AudioClip* clip = Resources::LoadClip("lazy_tone", ClipLoad::OnFirstPlay);
  ASSERT_NE(clip, nullptr);
  // Still zero after both the refused and the accepted name: Knows() alone has decided.
  EXPECT_EQ(CountingProvider::finds, 0);
  EXPECT_FALSE(clip->isLoaded());

  // The first play makes the samples, once; the tone is heard.
  AudioSource& source = CreateGameObject("source").AddComponent<AudioSource>();
  // Leaves the explicit Play() below as the only thing that can ask for the samples.
  source.playOnAwake = false;
  source.clip = Ref<const AudioClip>(clip);
  source.Play();
  EXPECT_EQ(CountingProvider::finds, 1);
  EXPECT_TRUE(clip->isLoaded());
  EXPECT_NEAR(clip->length(), 0.5f, 1e-4f);
  // A sine of amplitude 0.5 has a level of about 0.35, so 0.05 tells sound from silence with room
  // for any lowered volume.
  EXPECT_GT(test::Rms(audio.RenderSamples(4096), 0, 2048), 0.05);
  // A later ordinary load returns the same clip and, as the count shows, does not make the samples
  // again.
  EXPECT_EQ(Resources::LoadClip("lazy_tone"), clip);
  EXPECT_EQ(CountingProvider::finds, 1);

  // A sound the provider knows but cannot give leaves a silent clip and says so when first needed.
  AudioClip* broken = Resources::LoadClip("lazy_broken", ClipLoad::OnFirstPlay);
  ASSERT_NE(broken, nullptr);
  // Asking for the sample count is itself a need for the sound: it makes the clip try to load, and
  // the failure is logged here, not at LoadClip().
  EXPECT_EQ(broken->samples(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error, "the sound of the clip \"lazy_broken\" is not available"), 1);

  // A provider that cannot tell its names without making them: the clip is made at load.
  AssetProvider::SetSoundProvider(&CountingProvider::Find);
  // Registered without Knows(), so the only way to check a name is to ask for the sound. One
  // request at load is therefore expected, even with OnFirstPlay.
  CountingProvider::finds = 0;
  EXPECT_EQ(Resources::LoadClip("lazy_unknown_too", ClipLoad::OnFirstPlay), nullptr);
  EXPECT_EQ(CountingProvider::finds, 1);
}

}  // namespace
