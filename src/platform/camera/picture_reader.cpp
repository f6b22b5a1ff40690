#include "platform/camera/picture_reader.h"

#include "platform/camera/browser_camera.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/camera/video_module/video_module_api.h"
#include "platform/engine/format.h"

namespace juggle {
namespace {

constexpr std::size_t kMaxPictureBytes = 64u << 20;
constexpr const char* kModuleName = "libjuggle_videoio.so";

// ------------------------------------------------------------ the video input module

struct VideoModule {
  void* handle = nullptr;
  JuggleVideoOpenFn open = nullptr;
  JuggleVideoInfoFn info = nullptr;
  JuggleVideoReadFn read = nullptr;
  JuggleVideoRewindFn rewind = nullptr;
  JuggleVideoCloseFn close = nullptr;
  std::string error;  // why it could not be loaded
};

std::vector<std::string> ModulePlaces() {
  std::vector<std::string> places;
  if (const char* env = std::getenv("JUGGLE_VIDEOIO_MODULE"); env && *env) places.emplace_back(env);
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n > 0) {
    exe[n] = '\0';
    const std::filesystem::path dir = std::filesystem::path(exe).parent_path();
    places.push_back((dir / kModuleName).string());
    places.push_back((dir.parent_path() / "lib" / "juggle" / kModuleName).string());
    places.push_back((dir.parent_path() / kModuleName).string());  // tools in a folder of the build
  }
  return places;
}

VideoModule& Module() {
  static VideoModule module;
  static std::once_flag once;
  std::call_once(once, [] {
    std::string tried;
    for (const std::string& place : ModulePlaces()) {
      if (!std::filesystem::exists(place)) {
        tried += (tried.empty() ? "" : ", ") + place;
        continue;
      }
      void* h = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!h) {
        module.error = Format("the video input module '{0}' could not be loaded: {1}", place, dlerror());
        return;
      }
      const auto version = reinterpret_cast<JuggleVideoVersionFn>(dlsym(h, "juggle_video_version"));
      module.open = reinterpret_cast<JuggleVideoOpenFn>(dlsym(h, "juggle_video_open"));
      module.info = reinterpret_cast<JuggleVideoInfoFn>(dlsym(h, "juggle_video_info"));
      module.read = reinterpret_cast<JuggleVideoReadFn>(dlsym(h, "juggle_video_read"));
      module.rewind = reinterpret_cast<JuggleVideoRewindFn>(dlsym(h, "juggle_video_rewind"));
      module.close = reinterpret_cast<JuggleVideoCloseFn>(dlsym(h, "juggle_video_close"));
      if (!version || version() != JUGGLE_VIDEO_MODULE_VERSION || !module.open || !module.info ||
          !module.read || !module.rewind || !module.close) {
        module.error =
            Format("the video input module '{0}' is of another version of the game: rebuild it", place);
        module.open = nullptr;
        dlclose(h);
        return;
      }
      module.handle = h;  // kept for the whole run
      return;
    }
    module.error = Format(
        "the video input module ({0}) is not installed (looked at {1}); build it with OpenCV's video input "
        "(libopencv-videoio-dev) installed, or play a folder of pictures instead",
        kModuleName, tried);
  });
  return module;
}

class VideoReader final : public PictureReader {
 public:
  VideoReader(JuggleVideo* video, Kind kind, std::string name) : m_Video(video) {
    m_Kind = kind;
    m_Name = std::move(name);
    Module().info(video, &m_Width, &m_Height, &m_Fps);
  }
  ~VideoReader() override { Module().close(m_Video); }

  Result Next(CameraPicture& out, std::string& error) override {
    out.width = m_Width;
    out.height = m_Height;
    out.name.clear();
    out.rgba.resize(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height) * 4);
    char reason[256] = {};
    const int r = Module().read(m_Video, out.rgba.data(), static_cast<long>(out.rgba.size()), reason,
                                static_cast<int>(sizeof(reason)));
    if (r > 0) return Result::Picture;
    if (r == 0) return Result::End;
    error = Format("{0} gave no picture: {1}", m_Name, reason);
    return Result::Failed;
  }
  bool Rewind() override { return Module().rewind(m_Video) != 0; }

 private:
  JuggleVideo* m_Video;
};

// ------------------------------------------------------------ folders of pictures

bool IsPictureName(const std::string& name) {
  const std::string ext = std::filesystem::path(name).extension().string();
  std::string e;
  for (char c : ext) e.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return e == ".png" || e == ".jpg" || e == ".jpeg" || e == ".bmp" || e == ".ppm" || e == ".pgm" ||
         e == ".pnm" || e == ".tga";
}

// Names in the order of the numbers in them: "frame2" before "frame10".
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t i2 = i, j2 = j;
      while (i2 < a.size() && a[i2] == '0') ++i2;
      while (j2 < b.size() && b[j2] == '0') ++j2;
      std::size_t ie = i2, je = j2;
      while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
      while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
      if (ie - i2 != je - j2) return ie - i2 < je - j2;
      const int c = a.compare(i2, ie - i2, b, j2, je - j2);
      if (c != 0) return c < 0;
      i = ie, j = je;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i, ++j;
  }
  return a.size() - i < b.size() - j;
}

// Reads a regular file (no link, device or pipe) of at most kMaxPictureBytes.
bool ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = Format("'{0}' could not be opened: {1}", path, std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = Format("'{0}' is not a regular file", path);
    ::close(fd);
    return false;
  }
  if (static_cast<std::size_t>(st.st_size) > kMaxPictureBytes) {
    error = Format("'{0}' is larger than 64 MiB", path);
    ::close(fd);
    return false;
  }
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = Format("'{0}' could not be read: {1}", path, n < 0 ? std::strerror(errno) : "it ended early");
      ::close(fd);
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return true;
}

class FolderReader final : public PictureReader {
 public:
  FolderReader(std::string folder, std::vector<std::string> files)
      : m_Folder(std::move(folder)), m_Files(std::move(files)) {
    m_Kind = Kind::Folder;
    m_Name = Format("picture folder '{0}'", m_Folder);
    m_Count = m_Files.size();
  }

  Result Next(CameraPicture& out, std::string& error) override {
    if (m_Next >= m_Files.size()) return Result::End;
    const std::string& file = m_Files[m_Next++];
    const std::string path = (std::filesystem::path(m_Folder) / file).string();
    if (!ReadRegularFile(path, m_Bytes, error)) return Result::Failed;
    SDL_RWops* rw = SDL_RWFromConstMem(m_Bytes.data(), static_cast<int>(m_Bytes.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
      error = Format("'{0}' is not a picture the game can read: {1}", path, IMG_GetError());
      return Result::Failed;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
      error = Format("'{0}' could not be converted: {1}", path, SDL_GetError());
      return Result::Failed;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.name = file;
    out.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(
          out.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
          static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
          static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    m_Width = out.width;
    m_Height = out.height;
    return Result::Picture;
  }
  bool Rewind() override {
    m_Next = 0;
    return true;
  }

 private:
  std::string m_Folder;
  std::vector<std::string> m_Files;
  std::size_t m_Next = 0;
  std::vector<std::uint8_t> m_Bytes;
};

bool IsDeviceNumber(const std::string& s, int& device) {
  if (s.empty() || s.size() > 3) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), device);
  return ec == std::errc() && end == s.data() + s.size() && device >= 0;
}

}  // namespace

bool PictureReader::VideoModuleAvailable(std::string* error) {
  VideoModule& m = Module();
  if (error) *error = m.error;
  return m.open != nullptr;
}

std::unique_ptr<PictureReader> PictureReader::Open(const std::string& source, const CameraWish& wish,
                                                   std::string& error) {
  int device = -1;
#ifdef __EMSCRIPTEN__
  // In a browser the only camera is the one the page opened.
  if (IsDeviceNumber(source, device)) return OpenBrowserCamera(error);
#endif
  if (IsDeviceNumber(source, device)) {
    std::string why;
    if (!VideoModuleAvailable(&why)) {
      error = Format("camera {0} could not be opened: {1}", device, why);
      return nullptr;
    }
    char reason[256] = {};
    JuggleVideo* v = Module().open(nullptr, device, wish.width, wish.height, wish.fps, reason,
                                   static_cast<int>(sizeof(reason)));
    if (!v) {
      error = Format(
          "camera {0} (/dev/video{0}) could not be opened: {1}. Check that a webcam is connected and not in "
          "use by another program, or try another number with --camera N",
          device, reason);
      return nullptr;
    }
    return std::make_unique<VideoReader>(v, Kind::Device, Format("camera {0}", device));
  }
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(source, ec);
  if (ec || !std::filesystem::exists(st)) {
    error = Format("'{0}' is neither a camera number, a folder nor a file: {1}", source,
                   ec ? ec.message() : std::string("no such file or folder"));
    return nullptr;
  }
  if (std::filesystem::is_directory(st)) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(source, ec)) {
      const std::string name = entry.path().filename().string();
      std::error_code e2;
      if (IsPictureName(name) && entry.symlink_status(e2).type() == std::filesystem::file_type::regular)
        files.push_back(name);
    }
    if (ec) {
      error = Format("picture folder '{0}' could not be read: {1}", source, ec.message());
      return nullptr;
    }
    if (files.empty()) {
      error = Format(
          "picture folder '{0}' holds no pictures (PNG, JPEG, BMP, PPM, PGM, PNM or TGA files, numbered in "
          "their names)",
          source);
      return nullptr;
    }
    std::sort(files.begin(), files.end(), NaturalLess);
    return std::make_unique<FolderReader>(source, std::move(files));
  }
  if (!std::filesystem::is_regular_file(st)) {
    error = Format("'{0}' is not a regular file, a folder or a camera number", source);
    return nullptr;
  }
  std::string why;
  if (!VideoModuleAvailable(&why)) {
    error = Format("video file '{0}' could not be played: {1}", source, why);
    return nullptr;
  }
  char reason[256] = {};
  JuggleVideo* v = Module().open(source.c_str(), -1, 0, 0, 0, reason, static_cast<int>(sizeof(reason)));
  if (!v) {
    error = Format("video file '{0}' could not be played: {1}", source, reason);
    return nullptr;
  }
  return std::make_unique<VideoReader>(v, Kind::VideoFile, Format("video file '{0}'", source));
}

void ToDetectionPicture(const CameraPicture& picture, bool mirror, int screenW, int screenH, int detW,
                        int detH, std::vector<std::uint8_t>& rgb) {
  rgb.assign(static_cast<std::size_t>(detW) * static_cast<std::size_t>(detH) * 3, 0);
  if (picture.width <= 0 || picture.height <= 0 || screenW <= 0 || screenH <= 0 || detW <= 0 || detH <= 0)
    return;
  // The part of the picture the screen shows (aspect fill, centred), then each detection pixel is the mean
  // of the picture's pixels under it.
  const double scale =
      std::max(static_cast<double>(screenW) / picture.width, static_cast<double>(screenH) / picture.height);
  const double shownW = screenW / scale, shownH = screenH / scale;
  const double x0 = (picture.width - shownW) / 2, y0 = (picture.height - shownH) / 2;
  const double sx = shownW / detW, sy = shownH / detH;
  for (int y = 0; y < detH; ++y) {
    const int py0 = std::clamp(static_cast<int>(std::floor(y0 + y * sy)), 0, picture.height - 1);
    const int py1 = std::clamp(static_cast<int>(std::ceil(y0 + (y + 1) * sy)) - 1, py0, picture.height - 1);
    for (int x = 0; x < detW; ++x) {
      const int dx = mirror ? detW - 1 - x : x;
      const int px0 = std::clamp(static_cast<int>(std::floor(x0 + dx * sx)), 0, picture.width - 1);
      const int px1 = std::clamp(static_cast<int>(std::ceil(x0 + (dx + 1) * sx)) - 1, px0, picture.width - 1);
      unsigned acc[3] = {0, 0, 0};
      unsigned n = 0;
      for (int py = py0; py <= py1; ++py)
        for (int px = px0; px <= px1; ++px) {
          const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(py) * picture.width + px) * 4];
          acc[0] += p[0], acc[1] += p[1], acc[2] += p[2];
          ++n;
        }
      std::uint8_t* o = &rgb[(static_cast<std::size_t>(y) * detW + x) * 3];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>((acc[c] + n / 2) / n);
    }
  }
}

bool WritePng(const std::string& path, const std::uint8_t* rgba, int width, int height, std::string& error) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) error = Format("'{0}' could not be written: {1}", path, IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace juggle
