#pragma once
// The settings screen: two sliders for the music and effects volumes, mapped onto the mixer's exposed
// "MusicVolume" and "SFXVolume" parameters and kept in the stored settings.
//
// Mapping: decibels = -40 + 30 * v with v clamped to 0..1 (slider 0: -40 dB, 1: -10 dB; there is no mute).
// The stored slider positions ("SettingsManager_MusicVolume", "SettingsManager_SFXVolume", 1 when absent)
// are applied to the mixer once per process by Initialize (AudioVolumes), which the sound player runs when it
// registers.
// The screen applies every slider move to the mixer at once and stores the two positions when it goes away.
#include "core/audio_volumes.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace juggle {

class AudioClip;
class AudioMixer;
class UISlider;

class SettingsManager : public Behaviour {
 public:
  static constexpr float VOLUME_MININUM = AudioVolumes::VOLUME_MININUM;
  static constexpr float VOLUME_MAXIMUM = AudioVolumes::VOLUME_MAXIMUM;
  static constexpr const char* PLAYERPREF_MUSICVOLUME = AudioVolumes::PLAYERPREF_MUSICVOLUME;
  static constexpr const char* PLAYERPREF_SFXVOLUME = AudioVolumes::PLAYERPREF_SFXVOLUME;
  static constexpr const char* AUDIOPARAM_MUSICVOLUME = AudioVolumes::AUDIOPARAM_MUSICVOLUME;
  static constexpr const char* AUDIOPARAM_SFXVOLUME = AudioVolumes::AUDIOPARAM_SFXVOLUME;
  static constexpr const char* AUDIOMIXER_RESOURCE = AudioVolumes::AUDIOMIXER_RESOURCE;
  static constexpr float DEFAULT_VOLUME = AudioVolumes::DEFAULT_VOLUME;

  Ref<UISlider> _UISlider_MusicVolume;
  Ref<UISlider> _UISlider_SFXVolume;
  Ref<const AudioClip> sfxTestClip;

  // The mixer's volumes (audio_volumes.h).
  static float ToDecibels(float value) { return AudioVolumes::ToDecibels(value); }
  static void Initialize() { AudioVolumes::Initialize(); }
  static AudioMixer* Mixer() { return AudioVolumes::Mixer(); }

  void OnMusicVolumeChanged(float val);
  void OnSFXVolumeChanged(float val);
  void OnClickBack();

  void Awake() override;
  void OnDestroy() override;

 private:
  // The last positions of the sliders, so they can be stored even when the sliders went first.
  float m_MusicValue = DEFAULT_VOLUME;
  float m_SFXValue = DEFAULT_VOLUME;
};

}  // namespace juggle
