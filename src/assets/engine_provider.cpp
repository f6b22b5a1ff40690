/*
 * Lets the engine fetch images and sounds by name: two adapters look an asset up in the library,
 * describe it in the engine's own structs and return false when there is none.
 */
#include "assets/engine_provider.h"

#include "assets/asset_library.h"
#include "platform/engine/asset_provider.h"

namespace juggle::assets {
namespace {

bool ProvideImage(std::string_view name, ImageData& out) {
  const Image* image = GetImage(name);
  if (!image) return false;
  // Holds a pointer into the library's image, so that image must outlive any use of `out`.
  out = ImageData{
      .width = image->width, .height = image->height, .rgba = image->rgba.data(), .size = image->rgba.size()};
  return true;
}

bool ProvideSound(std::string_view name, SoundData& out) {
  const Sound* sound = GetSound(name);
  if (!sound) return false;
  out = SoundData{.sampleRate = sound->sampleRate,
                  .channels = sound->channels,
                  .samples = sound->samples.data(),
                  .count = sound->samples.size(),
                  .loop = sound->loop};
  return true;
}

}  // namespace

void RegisterWithEngine() {
  AssetProvider::SetImageProvider(&ProvideImage);
  AssetProvider::SetSoundProvider(&ProvideSound, &HasSound);
}

}  // namespace juggle::assets
