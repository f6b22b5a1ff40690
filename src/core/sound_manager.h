#pragma once
// The game's one sound player: a pitched effects source (one clip at a time), an effects source (overlapping
// one-shots) and a music source (one track), and the clips every screen uses for buttons, items and music.
//
// The first copy registers as the scene singleton, survives scene loads and applies the stored volumes to
// the mixer (AudioVolumes::Initialize); a copy that a later scene brings is destroyed and its clips are
// never used. At registration the music source is routed to the mixer's music group and both effect sources
// to its effects group, unless the scene routed them already.
//
// Every operation is null-safe: a missing source or clip plays nothing.
#include "foundation/scene_singleton.h"
#include "platform/engine/object.h"

namespace juggle {

class AudioClip;
class AudioSource;

class SoundManager : public SceneSingleton<SoundManager> {
 public:
  Ref<AudioSource> pitchedSfxSource;
  Ref<AudioSource> sfxSource;
  Ref<AudioSource> musicSource;
  Ref<const AudioClip> inGameMusic;
  Ref<const AudioClip> bonusLoop;
  Ref<const AudioClip> bonusMusic;
  Ref<const AudioClip> menuMusic;
  Ref<const AudioClip> buttonDown;
  Ref<const AudioClip> buttonUp;
  Ref<const AudioClip> itemDisappear;

  // Effects source: a one-shot on top of whatever plays.
  void PlayOneShot(const AudioClip* clip);
  void PlayButtonDown();
  void PlayButtonUp();
  void PlayItemDisappear();
  // Pitched source: replaces its clip and plays it from the start, at pitch 1 or the given pitch.
  void PlayClip(const AudioClip* clip);
  void PlayPitchedClip(const AudioClip* clip, float pitch);
  // Music source: replaces the track and plays it from the start.
  void PlayInGameMusic();
  void PlayBonusLoop();
  void PlayBonusMusic();
  void PlayMenuMusic();

 protected:
  void Init() override;

 private:
  void PlayMusic(const Ref<const AudioClip>& track);
  void RouteSources();
};

}  // namespace juggle
