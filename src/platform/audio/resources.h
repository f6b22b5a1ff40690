#pragma once
// The game's resources loaded by name: the audio mixer "AudioMixer" and the sound clips of the asset library.
// Clips are made on first load and cached for the whole process; the mixer is the audio system's. An unknown
// name gives nullptr and an error line that names the resource.
#include <string_view>

namespace juggle {

class AudioClip;
class AudioMixer;
class AudioSystem;

// When a clip's samples are made and uploaded.
enum class ClipLoad {
  Now,          // at load, so that playing it allocates nothing
  OnFirstPlay,  // when first played (or preloaded): for long sounds of which a run plays few, such as music
};

class Resources {
 public:
  // Resources::Load<AudioMixer>("AudioMixer"), Resources::Load<AudioClip>("kick").
  template <typename T>
  static T* Load(std::string_view /*name*/) {
    static_assert(!sizeof(T*), "Resources::Load knows AudioMixer and AudioClip");
    return nullptr;
  }
  // The game's mixer, while an audio system runs; nullptr otherwise.
  static AudioMixer* LoadAudioMixer(std::string_view name);
  // The clip made from the asset library's sound of that name. OnFirstPlay checks the name now (when the
  // provider can tell names) and leaves making the samples to the clip's first play; loading the same name
  // again with Now makes them at once.
  static AudioClip* LoadClip(std::string_view name, ClipLoad when = ClipLoad::Now);

  // Uploads every cached clip whose samples are made to the system (done when a system opens its device).
  static void PreloadClips(AudioSystem& system);
};

template <>
AudioMixer* Resources::Load<AudioMixer>(std::string_view name);
template <>
AudioClip* Resources::Load<AudioClip>(std::string_view name);

}  // namespace juggle
