#pragma once
// The game's resources loaded by name: the audio mixer "AudioMixer" and the sound clips of the asset library.
// Clips are made on first load and cached for the whole process; the mixer is the audio system's. An unknown
// name gives nullptr and an error line that names the resource.
#include <string_view>

namespace juggle {

class AudioClip;
class AudioMixer;
class AudioSystem;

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
  // The clip made from the asset library's sound of that name.
  static AudioClip* LoadClip(std::string_view name);

  // Uploads every cached clip to the system (done when a system opens its device).
  static void PreloadClips(AudioSystem& system);
};

template <>
AudioMixer* Resources::Load<AudioMixer>(std::string_view name);
template <>
AudioClip* Resources::Load<AudioClip>(std::string_view name);

}  // namespace juggle
