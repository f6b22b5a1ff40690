#pragma once
// The settings screen: two sliders for the music and effects volumes, mapped onto the mixer's exposed
// "MusicVolume" and "SFXVolume" parameters and kept in the stored settings.
//
// Mapping: decibels = -40 + 30 * v with v clamped to 0..1 (slider 0: -40 dB, 1: -10 dB; there is no mute).
// The stored slider positions ("SettingsManager_MusicVolume", "SettingsManager_SFXVolume", 1 when absent)
// are applied to the mixer once per process by Initialize, which the sound player runs when it registers.
// The screen applies every slider move to the mixer at once and stores the two positions when it goes away.
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace juggle {

class AudioClip;
class AudioMixer;
class UISlider;

class SettingsManager : public Behaviour {
 public:
  static constexpr float VOLUME_MININUM = -40.f;
  static constexpr float VOLUME_MAXIMUM = -10.f;
  static constexpr const char* PLAYERPREF_MUSICVOLUME = "SettingsManager_MusicVolume";
  static constexpr const char* PLAYERPREF_SFXVOLUME = "SettingsManager_SFXVolume";
  static constexpr const char* AUDIOPARAM_MUSICVOLUME = "MusicVolume";
  static constexpr const char* AUDIOPARAM_SFXVOLUME = "SFXVolume";
  static constexpr const char* AUDIOMIXER_RESOURCE = "AudioMixer";
  static constexpr float DEFAULT_VOLUME = 1.f;

  Ref<UISlider> _UISlider_MusicVolume;
  Ref<UISlider> _UISlider_SFXVolume;
  Ref<const AudioClip> sfxTestClip;

  // A slider position (clamped to 0..1) in decibels.
  static float ToDecibels(float value);
  // Loads the mixer and applies the stored volumes, once per mixer: a later call does nothing while the mixer
  // it loaded is alive.
  static void Initialize();
  // The mixer Initialize loaded (null before, or once it is gone).
  static AudioMixer* Mixer();

  void OnMusicVolumeChanged(float val);
  void OnSFXVolumeChanged(float val);
  void OnClickBack();

  void Awake() override;
  void OnDestroy() override;

 private:
  static void SetVolume(std::string_view parameter, float value);

  inline static Ref<AudioMixer> s_AudioMixer;
  // The last positions of the sliders, so they can be stored even when the sliders went first.
  float m_MusicValue = DEFAULT_VOLUME;
  float m_SFXValue = DEFAULT_VOLUME;
};

}  // namespace juggle
