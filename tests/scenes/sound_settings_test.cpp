// The sound player and the volume settings: the mapping to decibels, the stored volumes applied once, the
// settings screen's sliders and the single sound player that lives across scene loads.
#include <gtest/gtest.h>

#include <cmath>

#include <array>
#include <vector>

#include "core/settings_manager.h"
#include "core/sound_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/render/render_system.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_slider.h"
#include "scenes/settings_scene.h"
#include "scenes/sound_player.h"
#include "ui/ui_fixture.h"

namespace juggle::ui_test {
namespace {

// Reads volume levels back from the fixture's own mixer, so a test compares what the mixer holds
// in decibels and not the slider position or the stored number that led to it.
class SoundTest : public UiTest {
 protected:
  // Starts from 999, far outside the -40 to -10 range, so a failed read cannot pass for a real
  // level. The check is an EXPECT because an ASSERT needs a function that returns void.
  float Param(const char* name) const {
    float v = 999;
    EXPECT_TRUE(audio.mixer().GetFloat(name, v)) << name;
    return v;
  }
  float Music() const { return Param(SettingsManager::AUDIOPARAM_MUSICVOLUME); }
  float Effects() const { return Param(SettingsManager::AUDIOPARAM_SFXVOLUME); }
};

// The mapping is linear after the clamp: -40 + 30 * value. So 0.25 gives -40 + 7.5 = -32.5, while
// 1.7 is first cut to 1 and gives -10.
TEST(VolumeMapping, MapsClampedSliderPositionsOntoMinus40ToMinus10Decibels) {
  const struct {
    float value, decibels;
  } cases[] = {{0, -40}, {0.5f, -25}, {1, -10}, {0.25f, -32.5f}, {-0.3f, -40}, {1.7f, -10}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(SettingsManager::ToDecibels(c.value), c.decibels) << c.value;
}

TEST_F(SoundTest, FirstStartWithoutStoredValuesSetsBothParametersToMinus10) {
  CreateSoundPlayer();
  EXPECT_FLOAT_EQ(Music(), -10);
  EXPECT_FLOAT_EQ(Effects(), -10);
}

TEST_F(SoundTest, StoredVolumesAreMappedAndOutOfRangeOnesAreClamped) {
  // Below 0 plays as 0 (-40 dB), above 1 as 1; not a number is the full volume, as on a first start.
  const struct {
    // The NaN row needs its own rule: every ordered comparison with NaN is false, so a plain clamp
    // would hand it through to the mixer.
    float music, effects, musicDb, effectsDb;
  } cases[] = {{0, 0.5f, -40, -25}, {1.7f, -0.3f, -10, -40}, {std::nanf(""), 0.25f, -10, -32.5f}};
  for (const auto& c : cases) {
    // A new audio system stands for a new start of the game: its mixer has not had the volumes yet.
    Engine e;
    // The levels below are read from this mixer and not through Music() and Effects(), which look
    // at the fixture's audio system.
    AudioSystem& a = e.AddSystem(std::make_unique<AudioSystem>(SilentAudio()));
    PlayerPrefs::SetFloat(SettingsManager::PLAYERPREF_MUSICVOLUME, c.music);
    PlayerPrefs::SetFloat(SettingsManager::PLAYERPREF_SFXVOLUME, c.effects);
    CreateSoundPlayer();
    float music = 0, effects = 0;
    ASSERT_TRUE(a.mixer().GetFloat("MusicVolume", music));
    ASSERT_TRUE(a.mixer().GetFloat("SFXVolume", effects));
    EXPECT_FLOAT_EQ(music, c.musicDb);
    EXPECT_FLOAT_EQ(effects, c.effectsDb);
  }
}

// A stored 0 would play at -40 dB. The level staying at -10 shows that the second Initialize left
// a mixer alone that already had its volumes.
TEST_F(SoundTest, InitializeAppliesTheStoredVolumesOncePerMixer) {
  CreateSoundPlayer();
  PlayerPrefs::SetFloat(SettingsManager::PLAYERPREF_MUSICVOLUME, 0);
  SettingsManager::Initialize();
  EXPECT_FLOAT_EQ(Music(), -10);
  EXPECT_EQ(SettingsManager::Mixer(), &audio.mixer());
}

TEST_F(SoundTest, TheSoundPlayerRoutesItsSourcesAndSurvivesSceneLoads) {
  // Both scenes create a player of their own, so the second load puts a newcomer beside the one
  // that survived the first scene.
  SceneManager::AddToBuild("First", [](Scene&) { CreateSoundPlayer(); });
  SceneManager::AddToBuild("Second", [](Scene&) { CreateSoundPlayer(); });
  SceneManager::LoadScene("First");
  Frames(1);
  SoundManager* sound = SoundManager::Instance();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->musicSource->outputAudioMixerGroup.get(), &audio.mixer().music());
  EXPECT_EQ(sound->sfxSource->outputAudioMixerGroup.get(), &audio.mixer().sfx());
  EXPECT_EQ(sound->pitchedSfxSource->outputAudioMixerGroup.get(), &audio.mixer().sfx());
  sound->PlayInGameMusic();
  EXPECT_TRUE(sound->musicSource->isPlaying());

  SceneManager::LoadScene("Second");
  Frames(2);
  EXPECT_EQ(SoundManager::Instance(), sound);
  EXPECT_EQ(FindObjectsOfType<SoundManager>().size(), 1u) << "the newcomer is destroyed";
  EXPECT_TRUE(sound->musicSource->isPlaying()) << "the music goes on through the load";
  EXPECT_TRUE(log.Contains("Sound Player Destroy !!!"));
  sound->PlayMenuMusic();
  EXPECT_EQ(audio.PlayLog().back().clipName(), "music_menu");
  // One start in the whole log: the music was neither restarted by the load nor started a second
  // time by the newcomer.
  EXPECT_EQ(Plays("music_game", "MusicSource"), 1);
}

TEST_F(SoundTest, PitchedSourcePlaysOneClipAtTheGivenPitchAndIsOptional) {
  SoundManager& sound = CreateSoundPlayer();
  const AudioClip* wall = Resources::LoadClip("wall");
  sound.PlayPitchedClip(wall, 1.5f);
  EXPECT_FLOAT_EQ(sound.pitchedSfxSource->pitch, 1.5f);
  EXPECT_FLOAT_EQ(audio.PlayLog().back().pitch, 1.5f);
  // PlayClip uses the same source as PlayPitchedClip, so it has to put the pitch back to 1;
  // otherwise the kick would sound at the 1.5 left by the wall clip.
  sound.PlayClip(Resources::LoadClip("kick"));
  EXPECT_FLOAT_EQ(sound.pitchedSfxSource->pitch, 1.f);
  EXPECT_EQ(audio.PlayLog().back().sourceName(), "PitchedSfxSource");

  // With the reference empty, both calls must do nothing: the play log keeps its length and no
  // error is logged.
  sound.pitchedSfxSource.Reset();
  const std::size_t plays = audio.PlayLog().size();
  sound.PlayClip(wall);
  sound.PlayPitchedClip(wall, 2.f);
  EXPECT_EQ(audio.PlayLog().size(), plays);
  EXPECT_EQ(log.Errors(), 0);
}

// Builds on the level readers with the real settings scene. A test stores its volumes first and
// then calls Open, because the sliders take their start positions while the scene comes up.
class SettingsScreenTest : public SoundTest {
 protected:
  SettingsScreenTest() {
    RegisterSettingsScene();
    // The back button leads to this scene, so an empty one is enough to land on.
    SceneManager::AddToBuild("Splash", [](Scene&) {});
  }
  // Returns void because the ASSERT macros need it; the results go into the members below.
  void Open() {
    ASSERT_TRUE(SceneManager::LoadScene("Settings"));
    Frames(1);
    settings = FindObjectOfType<SettingsManager>();
    ASSERT_NE(settings, nullptr);
    music = settings->_UISlider_MusicVolume.get();
    effects = settings->_UISlider_SFXVolume.get();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(effects, nullptr);
  }
  // These point into the loaded settings scene, which owns the objects; they are null until Open
  // has run and must not be used after the scene is left.
  SettingsManager* settings = nullptr;
  UISlider* music = nullptr;
  UISlider* effects = nullptr;
};

TEST_F(SettingsScreenTest, SlidersStartAtTheStoredValues) {
  PlayerPrefs::SetFloat(SettingsManager::PLAYERPREF_MUSICVOLUME, 0.5f);
  Open();
  EXPECT_FLOAT_EQ(music->value(), 0.5f);
  EXPECT_FLOAT_EQ(effects->value(), 1.f);
  EXPECT_FLOAT_EQ(Music(), -25);
  EXPECT_FLOAT_EQ(Effects(), -10);
  EXPECT_EQ(Plays("coin"), 0) << "an effects slider that did not move plays nothing";
  EXPECT_NE(FindObjectOfType<SoundManager>(), nullptr)
      << "the screen brings the sound player when none exists";
}

TEST_F(SettingsScreenTest, OutOfRangeStoredValuesPutTheKnobsAtTheEnds) {
  // The key holds an integer here, yet the volume is still read as a number: -1 is clamped to 0,
  // which is -40 dB.
  PlayerPrefs::SetInt(SettingsManager::PLAYERPREF_MUSICVOLUME, -1);  // as `--set` stores it
  PlayerPrefs::SetFloat(SettingsManager::PLAYERPREF_SFXVOLUME, 3.5f);
  Open();
  EXPECT_FLOAT_EQ(music->value(), 0.f);
  EXPECT_FLOAT_EQ(effects->value(), 1.f);
  EXPECT_FLOAT_EQ(Music(), -40);
  EXPECT_FLOAT_EQ(Effects(), -10);
}

TEST_F(SettingsScreenTest, EffectsSliderPlaysTheTestClipOncePerChangeMusicSliderPlaysNothing) {
  Open();
  // 0.3 maps to -40 + 9 = -31 dB.
  effects->SetValue(0.3f);
  EXPECT_FLOAT_EQ(Effects(), -31);
  EXPECT_EQ(Plays("coin", "SfxSource"), 1);
  effects->SetValue(0.3f);  // no change
  EXPECT_EQ(Plays("coin"), 1);
  effects->SetValue(0.8f);
  EXPECT_EQ(Plays("coin"), 2);
  // The length of the whole log is compared, not the count of one clip, so a sound of any name
  // from the music slider would fail the test.
  const std::size_t plays = audio.PlayLog().size();
  music->SetValue(0.2f);
  EXPECT_FLOAT_EQ(Music(), -34);
  EXPECT_EQ(audio.PlayLog().size(), plays);
}

TEST_F(SettingsScreenTest, OpeningAfterInitializeDoesNotApplyTheStoredVolumesAgain) {
  CreateSoundPlayer();
  // -30 is neither the -10 of a full volume nor an end of the range, so a second application on
  // opening would show.
  audio.mixer().SetFloat("MusicVolume", -30);  // differs from the stored (absent: full) value
  Open();
  EXPECT_FLOAT_EQ(Music(), -30);
}

TEST_F(SettingsScreenTest, LeavingStoresBothValuesAndGoesBackToTheMenu) {
  Open();
  music->SetValue(0.2f);
  effects->SetValue(0.6f);
  EXPECT_FALSE(PlayerPrefs::HasKey(SettingsManager::PLAYERPREF_MUSICVOLUME)) << "stored only when leaving";
  UIButton* back = nullptr;
  for (UIButton* b : FindObjectsOfType<UIButton>())
    if (b->name() == "BackButton") back = b;
  ASSERT_NE(back, nullptr);
  back->Click();
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Splash");
  // The default of -1 cannot be mistaken for a slider position, so a key that was never written
  // fails here.
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(SettingsManager::PLAYERPREF_MUSICVOLUME, -1), 0.2f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(SettingsManager::PLAYERPREF_SFXVOLUME, -1), 0.6f);
  EXPECT_EQ(Plays("button_down", "SfxSource"), 1);
  EXPECT_FLOAT_EQ(Music(), -34) << "the mixer keeps the levels set on the screen";
}

}  // namespace
}  // namespace juggle::ui_test

namespace juggle::ui_test {
namespace {

TEST_F(SettingsScreenTest, DrawsThePanelTheSlidersAndTheBackButton) {
  RenderOptions o;
  o.width = 540;
  o.height = 960;
  RenderSystem& render = engine.AddSystem(std::make_unique<RenderSystem>(o));
  PlayerPrefs::SetFloat(SettingsManager::PLAYERPREF_MUSICVOLUME, 0.5f);
  Open();
  Frames(1);
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(render.ReadScreenPixels(px));
  auto at = [&](int x, int y) {
    // Four bytes per pixel in rows of 540: pixel (10, 10) starts at (10 * 540 + 10) * 4 = 21640.
    const std::size_t i = (static_cast<std::size_t>(y) * 540 + static_cast<std::size_t>(x)) * 4;
    return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
  };
  auto light = [](std::array<int, 3> c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
  EXPECT_FALSE(light(at(10, 10))) << "the blue background at the corner";
  // Not being light would also hold for a black screen; blue above red rules out black and any
  // grey.
  EXPECT_GT(at(10, 10)[2], at(10, 10)[0]);
  EXPECT_TRUE(light(at(270, 300))) << "the panel in the middle";
  EXPECT_TRUE(light(at(200, 820))) << "the back button face";
}

}  // namespace
}  // namespace juggle::ui_test
