#pragma once
// A sound emitter on a game object. It plays its clip (Play, Stop, Pause, UnPause) and any number of
// overlapping one-shots (PlayOneShot) through the voices of the audio system, at
//   volume × one-shot scale × the output group's gain (0 when muted), and pitch (clamped to
//   kMinPitch..kMaxPitch).
// Changes to the fields take effect while the sound plays (at the latest before the next mixed samples).
// With no audio system, or one without a device, every call is a no-op and isPlaying() is false.
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace juggle {

class AudioClip;
class AudioMixerGroup;

class AudioSource final : public Behaviour {
 public:
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 3.0f;

  Ref<const AudioClip> clip;
  float pitch = 1.0f;
  float volume = 1.0f;  // 0..1
  bool loop = false;
  bool playOnAwake = true;  // plays the clip each time the source becomes enabled
  bool mute = false;
  // The mixer group the source plays through; none plays outside the mixer at the source's own volume.
  Ref<AudioMixerGroup> outputAudioMixerGroup;

  // Plays the clip from the start, cutting what the clip was playing (one-shots go on). No clip: nothing.
  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  // Pauses the clip and the one-shots; UnPause resumes them where they were, Play starts the clip over.
  void Pause();
  void UnPause();
  // Plays a clip once, on top of whatever this source plays; volumeScale multiplies the source's volume.
  void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1.0f);
  // True while the clip or a one-shot of this source is playing (not paused).
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace juggle
