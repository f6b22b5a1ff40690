#include "scenes/sound_player.h"

#include "core/sound_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/resources.h"
#include "platform/engine/engine.h"

namespace juggle {
namespace {

AudioSource& AddSource(Transform& parent, const char* name, bool loop) {
  GameObject& go = CreateGameObject(name, &parent);
  AudioSource& source = go.AddComponent<AudioSource>();
  source.playOnAwake = false;
  source.loop = loop;
  return source;
}

}  // namespace

SoundManager& CreateSoundPlayer() {
  Engine* engine = Engine::Current();
  // The set-up routes the sources and applies the stored volumes: it must see the finished object.
  if (engine) engine->HoldHooks();
  GameObject& go = CreateGameObject("Sound Player");
  SoundManager& sound = go.AddComponent<SoundManager>();
  sound.pitchedSfxSource = &AddSource(go.transform(), "PitchedSfxSource", false);
  sound.sfxSource = &AddSource(go.transform(), "SfxSource", false);
  sound.musicSource = &AddSource(go.transform(), "MusicSource", true);
  // A piece of music takes long to synthesise and a run plays few of them, one at a time, each starting at a
  // scene change: each is made when first played.
  sound.inGameMusic = Resources::LoadClip("music_game", ClipLoad::OnFirstPlay);
  sound.bonusLoop = Resources::LoadClip("music_bonus_loop", ClipLoad::OnFirstPlay);
  sound.bonusMusic = Resources::LoadClip("music_bonus", ClipLoad::OnFirstPlay);
  sound.menuMusic = Resources::LoadClip("music_menu", ClipLoad::OnFirstPlay);
  sound.buttonDown = Resources::LoadClip("button_down");
  sound.buttonUp = Resources::LoadClip("button_up");
  sound.itemDisappear = Resources::LoadClip("item_vanish");
  if (engine) engine->ReleaseHooks();
  return sound;
}

SoundManager& EnsureSoundPlayer() {
  if (SoundManager* sound = SoundManager::Instance()) return *sound;
  return CreateSoundPlayer();
}

}  // namespace juggle
