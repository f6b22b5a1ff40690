/*
 * Turns slider positions into decibels and writes them to one shared mixer, which Initialize loads
 * and fills from the stored preferences. While there is no mixer, SetVolume drops its value.
 */
#include "core/audio_volumes.h"

#include "platform/audio/audio_mixer.h"
#include "platform/audio/resources.h"
#include "platform/engine/math.h"
#include "platform/storage/player_prefs.h"

namespace juggle {

float AudioVolumes::ToDecibels(float value) {
  // Linear in decibels: 0.5 gives -40 + 30 * 0.5 = -25.
  return VOLUME_MININUM + (VOLUME_MAXIMUM - VOLUME_MININUM) * Clamp01(value);
}

void AudioVolumes::SetVolume(std::string_view parameter, float value) {
  if (AudioMixer* mixer = s_AudioMixer.get()) mixer->SetFloat(parameter, ToDecibels(value));
}

AudioMixer* AudioVolumes::Mixer() { return s_AudioMixer.get(); }

void AudioVolumes::Initialize() {
  if (s_AudioMixer) return;  // this mixer has its stored volumes already
  // Must precede the SetVolume calls, which reach the mixer through s_AudioMixer.
  s_AudioMixer = Resources::LoadAudioMixer(AUDIOMIXER_RESOURCE);
  SetVolume(AUDIOPARAM_MUSICVOLUME,
            PlayerPrefs::GetFloatClamped(PLAYERPREF_MUSICVOLUME, DEFAULT_VOLUME, 0.0f, 1.0f));
  SetVolume(AUDIOPARAM_SFXVOLUME,
            PlayerPrefs::GetFloatClamped(PLAYERPREF_SFXVOLUME, DEFAULT_VOLUME, 0.0f, 1.0f));
}

}  // namespace juggle
