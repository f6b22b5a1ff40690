/*
 * Turns resource names into pointers the caller does not own. Clips live in one process-wide list,
 * searched by name, and the lookup runs before any sound is fetched, so a clip is made at most
 * once per name. Making samples and uploading them are separate steps: without a running audio
 * system a clip is still made and cached, and PreloadClips hands it to a system later.
 */
#include "platform/audio/resources.h"

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/asset_provider.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

namespace juggle {
namespace {

struct ClipCache {
  std::vector<std::unique_ptr<AudioClip>> clips;
};

ClipCache& Clips() {
  // The object registry is made first so that it outlives the cached clips at exit.
  (void)Object::LiveCount();
  // Function statics are destroyed in reverse order of construction, so the order of these two
  // statements decides which goes first at exit.
  static ClipCache cache;
  return cache;
}

}  // namespace

template <>
AudioMixer* Resources::Load<AudioMixer>(std::string_view name) {
  return LoadAudioMixer(name);
}

template <>
AudioClip* Resources::Load<AudioClip>(std::string_view name) {
  return LoadClip(name);
}

AudioMixer* Resources::LoadAudioMixer(std::string_view name) {
  AudioSystem* system = AudioSystem::Current();
  if (!system) {
    Debug::LogError(Format(
        "resources: the audio mixer \"{0}\" is not available: no audio system runs; add an AudioSystem "
        "to the engine",
        name));
    return nullptr;
  }
  AudioMixer& mixer = system->mixer();
  if (name != mixer.name()) {
    Debug::LogError(
        Format("resources: no audio mixer named \"{0}\"; the game's mixer is \"{1}\"", name, mixer.name()));
    return nullptr;
  }
  return &mixer;
}

AudioClip* Resources::LoadClip(std::string_view name, ClipLoad when) {
  ClipCache& cache = Clips();
  for (const auto& c : cache.clips) {
    if (c->name() != name) continue;
    // A clip first loaded with OnFirstPlay and now asked for with Now gets its samples here,
    // before the upload; callers holding the earlier pointer see the same object change.
    if (when == ClipLoad::Now && !c->isLoaded()) {
      (void)c->samples();
      if (AudioSystem* system = AudioSystem::Current()) system->Preload(*c);
    }
    return c.get();
  }
  const auto unknown = [&] {
    Debug::LogError(Format(
        AssetProvider::HasSoundProvider()
            ? "resources: no audio clip named \"{0}\"; use one of the sound names of the asset library"
            : "resources: no audio clip named \"{0}\": no sound provider is registered with the engine",
        name));
  };
  std::unique_ptr<AudioClip> clip;
  // When the provider cannot tell names, OnFirstPlay falls through to the full load, so an unknown
  // name is still reported here and not at the first play.
  if (when == ClipLoad::OnFirstPlay && AssetProvider::CanTellSounds()) {
    if (!AssetProvider::KnowsSound(name)) {
      unknown();
      return nullptr;
    }
    clip = AudioClip::OnFirstUse(std::string(name));
  } else {
    SoundData sound;
    if (!AssetProvider::FindSound(name, sound)) {
      unknown();
      return nullptr;
    }
    clip = AudioClip::FromSound(std::string(name), sound);
    if (!clip) {
      Debug::LogError(Format("resources: the sound \"{0}\" could not be made into an audio clip", name));
      return nullptr;
    }
  }
  // The list holds unique_ptrs, so its growth moves only the owners and pointers handed out
  // earlier stay valid.
  AudioClip* result = clip.get();
  cache.clips.push_back(std::move(clip));
  if (result->isLoaded())
    if (AudioSystem* system = AudioSystem::Current()) system->Preload(*result);
  return result;
}

void Resources::PreloadClips(AudioSystem& system) {
  for (const auto& c : Clips().clips)
    if (c->isLoaded()) system.Preload(*c);
}

}  // namespace juggle
