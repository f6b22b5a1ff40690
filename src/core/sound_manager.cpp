/*
 * Plays the clips the screens ask for on three sources, chosen by how sounds may overlap:
 * one-shots mix, while a pitched clip or a music track takes over its own source. The named
 * methods only pick a clip and pass it to PlayOneShot or PlayMusic. Init joins the sources to the
 * mixer groups that the volume settings act on.
 */
#include "core/sound_manager.h"

#include "core/audio_volumes.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"

namespace juggle {

void SoundManager::Init() {
  gameObject().DontDestroyOnLoad();
  AudioVolumes::Initialize();
  RouteSources();
}

void SoundManager::RouteSources() {
  AudioMixer* mixer = AudioVolumes::Mixer();
  if (!mixer) return;  // no audio: the sources play nothing anyway
  auto route = [](const Ref<AudioSource>& source, AudioMixerGroup& group) {
    if (AudioSource* s = source.get(); s && !s->outputAudioMixerGroup) s->outputAudioMixerGroup = &group;
  };
  route(musicSource, mixer->music());
  route(sfxSource, mixer->sfx());
  // Both effect sources share one group, so a single effects volume governs them.
  route(pitchedSfxSource, mixer->sfx());
}

void SoundManager::PlayOneShot(const AudioClip* clip) {
  if (AudioSource* source = sfxSource.get()) source->PlayOneShot(clip);
}

void SoundManager::PlayButtonDown() { PlayOneShot(buttonDown.get()); }

void SoundManager::PlayButtonUp() { PlayOneShot(buttonUp.get()); }

void SoundManager::PlayItemDisappear() { PlayOneShot(itemDisappear.get()); }

// The pitch stays on the source between calls, so 1 is passed explicitly: after a clip at 1.5, the
// next plain clip would otherwise keep 1.5.
void SoundManager::PlayClip(const AudioClip* clip) { PlayPitchedClip(clip, 1.0f); }

void SoundManager::PlayPitchedClip(const AudioClip* clip, float pitch) {
  AudioSource* source = pitchedSfxSource.get();
  if (!source) return;
  source->pitch = pitch;
  source->clip = clip;
  source->Play();
}

// There is no check for the track already playing, so asking for the same one again starts it
// over.
void SoundManager::PlayMusic(const Ref<const AudioClip>& track) {
  AudioSource* source = musicSource.get();
  if (!source) return;
  source->clip = track;
  source->Play();
}

void SoundManager::PlayInGameMusic() { PlayMusic(inGameMusic); }

void SoundManager::PlayBonusLoop() { PlayMusic(bonusLoop); }

void SoundManager::PlayBonusMusic() { PlayMusic(bonusMusic); }

void SoundManager::PlayMenuMusic() { PlayMusic(menuMusic); }

}  // namespace juggle
