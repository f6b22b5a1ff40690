// A camera picture as a hostile folder may hold it: the input's bytes become one picture file (PNG, JPEG,
// BMP, PPM or TGA by the first byte's choice of name) and the folder is played as the game plays a --camera
// folder. Whatever the header claims, reading must not crash, hang or decode past the cap: a picture that is
// given out is within the cap and holds exactly width x height x 4 bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/camera/picture_reader.h"

namespace {

namespace fs = std::filesystem;

fs::path g_Dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "juggle-fuzz-picture-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_Dir = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {"p.png", "p.jpg", "p.bmp", "p.ppm", "p.tga"};
  if (size < 1) return 0;
  const fs::path file = g_Dir / kNames[data[0] % 5];
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  // The header alone, as the reader checks it first.
  juggle::PictureHeader header;
  std::string error;
  const bool fits = juggle::CheckPictureHeader(data + 1, size - 1, data[0] % 5 == 4, "p", header, error);
  if (fits && (header.width > juggle::kMaxPictureSide || header.height > juggle::kMaxPictureSide))
    std::abort();

  std::unique_ptr<juggle::PictureReader> reader = juggle::PictureReader::Open(g_Dir.string(), {}, error);
  if (reader) {
    juggle::CameraPicture picture;
    if (reader->Next(picture, error) == juggle::PictureReader::Result::Picture) {
      if (!fits || picture.width != header.width || picture.height != header.height) std::abort();
      if (picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) std::abort();
    }
  }
  std::error_code ec;
  fs::remove(file, ec);
  return 0;
}
