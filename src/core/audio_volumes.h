#pragma once
// The two volumes on the mixer: the mixer's exposed "MusicVolume" and "SFXVolume" parameters, set from slider
// positions (decibels = -40 + 30 * v, v clamped to 0..1; there is no mute). Initialize loads the mixer and
// applies the stored positions ("SettingsManager_MusicVolume", "SettingsManager_SFXVolume", 1 when absent),
// once per mixer; the sound player runs it when it registers, the settings screen when it comes up.
#include <string_view>

#include "platform/engine/object.h"

namespace juggle {

class AudioMixer;

class AudioVolumes {
 public:
  static constexpr float VOLUME_MININUM = -40.f;
  static constexpr float VOLUME_MAXIMUM = -10.f;
  static constexpr const char* PLAYERPREF_MUSICVOLUME = "SettingsManager_MusicVolume";
  static constexpr const char* PLAYERPREF_SFXVOLUME = "SettingsManager_SFXVolume";
  static constexpr const char* AUDIOPARAM_MUSICVOLUME = "MusicVolume";
  static constexpr const char* AUDIOPARAM_SFXVOLUME = "SFXVolume";
  static constexpr const char* AUDIOMIXER_RESOURCE = "AudioMixer";
  static constexpr float DEFAULT_VOLUME = 1.f;

  // A slider position (clamped to 0..1) in decibels.
  static float ToDecibels(float value);
  // Loads the mixer and applies the stored volumes, once per mixer: a later call does nothing while the mixer
  // it loaded is alive.
  static void Initialize();
  // The mixer Initialize loaded (null before, or once it is gone).
  static AudioMixer* Mixer();
  // Sets one exposed parameter from a slider position (nothing without a mixer).
  static void SetVolume(std::string_view parameter, float value);

 private:
  inline static Ref<AudioMixer> s_AudioMixer;
};

}  // namespace juggle
