#pragma once
// Where the engine finds images and sounds by name. The engine ships none: the program registers one image
// provider and one sound provider at start-up (before the first texture or clip is asked for by name); with
// none registered every name is unknown, which the texture and clip loaders report as for a wrong name.
//
//   AssetProvider::SetImageProvider(&MyImages);   // bool MyImages(std::string_view name, ImageData& out)
//
// The data a provider hands out must stay valid for the whole process; the engine copies it when it makes a
// texture or a clip. Providers may be called from any thread and must be safe for that.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace juggle {

// 8-bit RGBA with straight alpha, row-major, top row first.
struct ImageData {
  int width = 0;
  int height = 0;
  const std::uint8_t* rgba = nullptr;
  std::size_t size = 0;  // bytes at rgba
};

// Samples from -1 to 1, interleaved when there is more than one channel.
struct SoundData {
  int sampleRate = 44100;
  int channels = 1;
  const float* samples = nullptr;
  std::size_t count = 0;  // samples at samples (all channels)
  bool loop = false;
};

class AssetProvider {
 public:
  using ImageFn = bool (*)(std::string_view name, ImageData& out);
  using SoundFn = bool (*)(std::string_view name, SoundData& out);
  // Whether the provider has a sound of that name, without making it.
  using KnowsFn = bool (*)(std::string_view name);

  static void SetImageProvider(ImageFn provider) { s_Images = provider; }
  // `knows` is optional: with it, clips loaded to be made on first use are checked by name at once and made
  // only when played; without it they are made at load.
  static void SetSoundProvider(SoundFn provider, KnowsFn knows = nullptr) {
    s_Sounds = provider;
    s_KnowsSound = knows;
  }
  static bool HasImageProvider() { return s_Images != nullptr; }
  static bool HasSoundProvider() { return s_Sounds != nullptr; }
  static bool CanTellSounds() { return s_Sounds && s_KnowsSound; }

  // False (and out untouched) for a name the provider does not know, or without a provider.
  static bool FindImage(std::string_view name, ImageData& out) { return s_Images && s_Images(name, out); }
  static bool FindSound(std::string_view name, SoundData& out) { return s_Sounds && s_Sounds(name, out); }
  // Only meaningful when CanTellSounds().
  static bool KnowsSound(std::string_view name) { return s_KnowsSound && s_KnowsSound(name); }

 private:
  inline static ImageFn s_Images = nullptr;
  inline static SoundFn s_Sounds = nullptr;
  inline static KnowsFn s_KnowsSound = nullptr;
};

}  // namespace juggle
