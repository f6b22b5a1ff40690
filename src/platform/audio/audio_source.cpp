/*
 * Forwards a source's play, stop and pause requests to the current audio system, which owns the
 * voices, so the source keeps no playback state of its own. The system is looked up on each
 * request, and without one nothing happens.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"

namespace juggle {

void AudioSource::Play() {
  const AudioClip* c = clip.get();
  if (!c) return;
  if (AudioSystem* system = AudioSystem::Current()) system->PlayMain(*this, *c);
}

void AudioSource::Stop() {
  if (AudioSystem* system = AudioSystem::Current()) system->StopSource(*this);
}

void AudioSource::Pause() {
  if (AudioSystem* system = AudioSystem::Current()) system->PauseSource(*this, true);
}

void AudioSource::UnPause() {
  if (AudioSystem* system = AudioSystem::Current()) system->PauseSource(*this, false);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
  if (!oneShot) return;
  if (AudioSystem* system = AudioSystem::Current()) system->PlayOneShot(*this, *oneShot, volumeScale);
}

bool AudioSource::isPlaying() const {
  const AudioSystem* system = AudioSystem::Current();
  return system && system->IsSourcePlaying(*this);
}

// Stop, called from OnDisable, gives the voices back, so enabling the source again starts its clip
// from the beginning.
void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace juggle
