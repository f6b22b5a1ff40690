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
#include <string_view>

#include "platform/camera/video_module/video_module_api.h"
#include "platform/engine/format.h"
#include "platform/storage/safe_file.h"

namespace juggle {
namespace {

// 64u << 20 is 67,108,864 bytes. The limit also keeps a file's size within int, which
// FolderReader::Next relies on when it hands the bytes to SDL.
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

// Lists the candidates in order of preference, the environment variable first. A program at
// /opt/j/bin/juggle adds the folders /opt/j/bin, /opt/j/lib/juggle and /opt/j, in that order.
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

// Loads the module on the first call and keeps the result for the whole run, a failure included.
// call_once makes threads that arrive together wait for one load. The first place that exists
// decides: if that file is rejected, the later places are not tried.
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
      // RTLD_NOW resolves the functions at load, so a missing symbol is reported here and not in
      // the middle of playing.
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
      // The version is compared before any other function is called, and one missing function
      // rejects the module as a whole.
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

// Plays a camera or a video file through the module. It takes over the JuggleVideo and closes it
// in the destructor. The size is asked for once, when built, and each picture is expected in it.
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
  // Equal text is walked in step, and where both names have digits the whole runs are compared as
  // numbers. No run is converted to an integer, so a long one cannot overflow.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t i2 = i, j2 = j;
      while (i2 < a.size() && a[i2] == '0') ++i2;
      while (j2 < b.size() && b[j2] == '0') ++j2;
      std::size_t ie = i2, je = j2;
      while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
      while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
      // With leading zeros skipped, the longer run is the larger number: "2" against "10" has
      // lengths 1 and 2, so 2 comes first. Runs of equal length compare digit by digit, and "007"
      // equals "7", so the text after them decides.
      if (ie - i2 != je - j2) return ie - i2 < je - j2;
      const int c = a.compare(i2, ie - i2, b, j2, je - j2);
      if (c != 0) return c < 0;
      i = ie, j = je;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i, ++j;
  }
  // At least one name is used up here, so the one with nothing left sorts first: "shot" before
  // "shot2".
  return a.size() - i < b.size() - j;
}

// Reads a regular file (no link, device or pipe) of at most kMaxPictureBytes.
bool ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  // O_NOFOLLOW makes the open fail if the last part of the path is a link, and O_NONBLOCK keeps it
  // from waiting for a writer when the name belongs to a pipe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = Format("'{0}' could not be opened: {1}", path, std::strerror(errno));
    return false;
  }
  struct stat st {};
  // The check uses the open descriptor, so it describes the very file that is read below, even if
  // the name passes to another file in between.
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
  // read may return fewer bytes than asked for, so the loop goes on up to the size from fstat. A
  // result of 0 means the file shrank since then, which counts as a failure.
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

// ------------------------------------------------------------ picture headers

std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }
std::uint32_t Le16(const std::uint8_t* p) { return (std::uint32_t{p[1]} << 8) | p[0]; }
std::uint32_t Le32(const std::uint8_t* p) { return (Le16(p + 2) << 16) | Le16(p); }

bool FromPng(const std::uint8_t* d, std::size_t n, PictureHeader& h) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n < 8 || std::memcmp(d, kSignature, 8) != 0) return false;
  h.format = "PNG";
  // The first chunk is IHDR: length 13, then width and height, big-endian.
  if (n < 24 || Be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return true;
  h.width = static_cast<std::int64_t>(Be32(d + 16));
  h.height = static_cast<std::int64_t>(Be32(d + 20));
  return true;
}

bool FromJpeg(const std::uint8_t* d, std::size_t n, PictureHeader& h) {
  if (n < 3 || d[0] != 0xFF || d[1] != 0xD8 || d[2] != 0xFF) return false;
  h.format = "JPEG";
  // Segments up to the first frame header (SOF0..SOF15 but DHT, JPG and DAC); each names its length.
  std::size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return true;  // not a marker where one must be: size unknown
    const std::uint8_t marker = d[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return true;  // end or scan before any frame header
    const std::size_t length = Be16(d + i + 2);
    if (length < 2) return true;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > n || length < 7) return true;
      h.height = static_cast<std::int64_t>(Be16(d + i + 5));
      h.width = static_cast<std::int64_t>(Be16(d + i + 7));
      return true;
    }
    i += 2 + length;
  }
  return true;
}

bool FromBmp(const std::uint8_t* d, std::size_t n, PictureHeader& h) {
  if (n < 2 || d[0] != 'B' || d[1] != 'M') return false;
  h.format = "BMP";
  if (n < 18) return true;
  const std::uint32_t infoSize = Le32(d + 14);
  if (infoSize == 12) {  // the old OS/2 header: 16-bit sizes
    if (n < 22) return true;
    h.width = static_cast<std::int64_t>(Le16(d + 18));
    h.height = static_cast<std::int64_t>(Le16(d + 20));
    return true;
  }
  if (infoSize < 16 || n < 26) return true;
  // 32-bit signed; a negative height is a picture stored top row first.
  const auto width = static_cast<std::int32_t>(Le32(d + 18));
  const auto height = static_cast<std::int32_t>(Le32(d + 22));
  h.width = width;
  h.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
  return true;
}

// P1 to P6, then width and height as decimal text with # comments between.
bool FromPnm(const std::uint8_t* d, std::size_t n, PictureHeader& h) {
  if (n < 2 || d[0] != 'P' || d[1] < '1' || d[1] > '6') return false;
  h.format = "PNM";
  std::size_t i = 2;
  std::int64_t values[2] = {-1, -1};
  for (std::int64_t& v : values) {
    while (i < n && (std::isspace(d[i]) || d[i] == '#')) {
      if (d[i] == '#')
        while (i < n && d[i] != '\n') ++i;
      else
        ++i;
    }
    if (i >= n || !std::isdigit(d[i])) return true;
    v = 0;
    for (; i < n && std::isdigit(d[i]); ++i)
      if (v < (std::int64_t{1} << 40)) v = v * 10 + (d[i] - '0');  // past that, far beyond any cap
    // Each value ends with white space: the decoder eats the byte after a number, so "419#..." would be
    // read otherwise by it than here.
    if (i >= n || !std::isspace(d[i])) return true;
  }
  h.width = values[0];
  h.height = values[1];
  return true;
}

// TGA has no signature: it is recognised by its name; width and height are 16-bit at 12 and 14.
bool FromTga(const std::uint8_t* d, std::size_t n, bool namedTga, PictureHeader& h) {
  if (!namedTga) return false;
  h.format = "TGA";
  if (n < 18) return true;
  h.width = static_cast<std::int64_t>(Le16(d + 12));
  h.height = static_cast<std::int64_t>(Le16(d + 14));
  return true;
}

bool HasExtension(const std::string& name, std::string_view ext) {
  const std::string e = std::filesystem::path(name).extension().string();
  if (e.size() != ext.size()) return false;
  for (std::size_t i = 0; i < e.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(e[i])) != ext[i]) return false;
  return true;
}

class FolderReader final : public PictureReader {
 public:
  FolderReader(std::string folder, std::vector<std::string> files)
      : m_Folder(std::move(folder)), m_Files(std::move(files)) {
    m_Kind = Kind::Folder;
    m_Name = Format("picture folder '{0}'", m_Folder);
    m_Count = m_Files.size();
    m_Refused.assign(m_Files.size(), 0);
  }

  Result Next(CameraPicture& out, std::string& error) override {
    // A picture refused once is skipped without a word on later passes of a looping folder.
    while (m_Next < m_Files.size() && m_Refused[m_Next]) ++m_Next;
    if (m_Next >= m_Files.size()) return Result::End;
    const std::size_t index = m_Next++;
    const std::string& file = m_Files[index];
    const std::string path = (std::filesystem::path(m_Folder) / file).string();
    if (!ReadRegularFile(path, m_Bytes, error)) {
      m_Refused[index] = 1;
      return Result::Failed;
    }
    // The size comes from the header before anything is decoded, so a small file that claims a huge
    // picture costs nothing.
    const bool tga = HasExtension(file, ".tga");
    PictureHeader header;
    if (!CheckPictureHeader(m_Bytes.data(), m_Bytes.size(), tga, path, header, error)) {
      m_Refused[index] = 1;
      return Result::Failed;
    }
    // Decoded as the format whose header was checked, never as one the decoder guesses otherwise (a .tga
    // file that starts like a PNM must not be read with the TGA loader's own idea of its size).
    const char* type = header.format == "JPEG" ? "JPG" : header.format.c_str();
    SDL_RWops* rw = SDL_RWFromConstMem(m_Bytes.data(), static_cast<int>(m_Bytes.size()));
    SDL_Surface* loaded = rw ? IMG_LoadTyped_RW(rw, 1, type) : nullptr;
    if (!loaded) {
      error = Format("'{0}' is not a picture the game can read: {1}", path, IMG_GetError());
      m_Refused[index] = 1;
      return Result::Failed;
    }
    if (loaded->w != header.width || loaded->h != header.height) {
      error = Format("'{0}' decoded to {1} x {2}, not the {3} x {4} its header states", path, loaded->w,
                     loaded->h, header.width, header.height);
      SDL_FreeSurface(loaded);
      m_Refused[index] = 1;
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
  std::vector<char> m_Refused;  // per file: refused once, skipped since
  std::vector<std::uint8_t> m_Bytes;
};

bool IsDeviceNumber(const std::string& s, int& device) {
  // At most three characters are taken as a number, so from_chars cannot overflow. "12" gives 12;
  // "12a" stops early and "-1" is negative, so both are treated as paths.
  if (s.empty() || s.size() > 3) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), device);
  return ec == std::errc() && end == s.data() + s.size() && device >= 0;
}

}  // namespace

bool ReadPictureHeader(const std::uint8_t* data, std::size_t size, bool tga, PictureHeader& out) {
  out = PictureHeader{};
  if (data == nullptr) size = 0;
  return FromPng(data, size, out) || FromJpeg(data, size, out) || FromBmp(data, size, out) ||
         FromPnm(data, size, out) || FromTga(data, size, tga, out);
}

bool CheckPictureHeader(const std::uint8_t* data, std::size_t size, bool tga, const std::string& name,
                        PictureHeader& header, std::string& error) {
  if (!ReadPictureHeader(data, size, tga, header)) {
    error = Format("'{0}' is not a PNG, JPEG, BMP, PNM or TGA picture", name);
    return false;
  }
  if (header.width <= 0 || header.height <= 0) {
    error =
        Format("'{0}' is a {1} picture whose header states no size the game can use", name, header.format);
    return false;
  }
  if (header.width > kMaxPictureSide || header.height > kMaxPictureSide ||
      header.width * header.height > kMaxPicturePixels) {
    error = Format(
        "'{0}' is a {1} picture of {2} x {3} by its header, over the game's cap ({4} pixels a side, {5} "
        "pixels in all); it is not decoded",
        name, header.format, header.width, header.height, kMaxPictureSide, "4096 x 4096");
    return false;
  }
  return true;
}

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

namespace {

// The windows of the box filter along one axis: output pixel i averages the picture's pixels [lo[i], hi[i]].
// The same floating-point edges as the picture path has always used, so that the windows (and so the
// pixels) do not change; only the summing is done differently.
void BoxWindows(double origin, double step, int count, int limit, bool mirror, std::vector<int>& lo,
                std::vector<int>& hi) {
  lo.resize(static_cast<std::size_t>(count));
  hi.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int d = mirror ? count - 1 - i : i;
    const int a = std::clamp(static_cast<int>(std::floor(origin + d * step)), 0, limit - 1);
    const int b = std::clamp(static_cast<int>(std::ceil(origin + (d + 1) * step)) - 1, a, limit - 1);
    lo[static_cast<std::size_t>(i)] = a;
    hi[static_cast<std::size_t>(i)] = b;
  }
}

// Working memory of the conversion, kept per thread so that a picture after the first allocates nothing.
struct DetectionScratch {
  std::vector<int> x0, x1, y0, y1;
  std::vector<std::uint32_t> columns;  // per picture column of the shown range: R, G, B, A sums of a row band
  std::vector<std::uint64_t> reciprocal;  // per pixel count n: floor(2^32 / n) + 1
};

// Sets (or adds) a row's bytes into the column sums. In blocks of a fixed size with pointers that cannot
// alias, so that the compiler's cheapest vectoriser takes the loop (the bytes alias anything otherwise, and
// a run-time overlap check is more than that vectoriser will add).
template <bool kAdd>
void SumRow(std::uint32_t* __restrict cols, const std::uint8_t* __restrict row, std::size_t span) {
  constexpr std::size_t kBlock = 32;
  std::size_t i = 0;
  for (; i + kBlock <= span; i += kBlock)
    for (std::size_t k = 0; k < kBlock; ++k) {
      if constexpr (kAdd)
        cols[i + k] += row[i + k];
      else
        cols[i + k] = row[i + k];
    }
  for (; i < span; ++i) {
    if constexpr (kAdd)
      cols[i] += row[i];
    else
      cols[i] = row[i];
  }
}

}  // namespace

void ToDetectionPicture(const CameraPicture& picture, bool mirror, int screenW, int screenH, int detW,
                        int detH, std::vector<std::uint8_t>& rgb) {
  const std::size_t size =
      detW > 0 && detH > 0 ? static_cast<std::size_t>(detW) * static_cast<std::size_t>(detH) * 3 : 0;
  const std::size_t pixels =
      picture.width > 0 && picture.height > 0
          ? static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)
          : 0;
  // Nothing to show (or a picture shorter than its size says): a black detection picture.
  if (size == 0 || pixels == 0 || screenW <= 0 || screenH <= 0 || picture.rgba.size() < pixels * 4) {
    rgb.assign(size, 0);
    return;
  }
  rgb.resize(size);  // every byte is written below
  // The part of the picture the screen shows (aspect fill, centred), then each detection pixel is the
  // rounded mean of the picture's pixels under it.
  const double scale =
      std::max(static_cast<double>(screenW) / picture.width, static_cast<double>(screenH) / picture.height);
  const double shownW = screenW / scale, shownH = screenH / scale;
  const double ox = (picture.width - shownW) / 2, oy = (picture.height - shownH) / 2;
  thread_local DetectionScratch t;
  BoxWindows(ox, shownW / detW, detW, picture.width, mirror, t.x0, t.x1);
  BoxWindows(oy, shownH / detH, detH, picture.height, false, t.y0, t.y1);

  // One pass down the picture: for each output row the band of picture rows under it is summed per column
  // (plain adds over contiguous bytes, which the compiler vectorises), then each output pixel adds the
  // columns of its window and divides by the pixel count with a multiply (exact for counts below 4096).
  const int cx0 = *std::min_element(t.x0.begin(), t.x0.end());
  const int cx1 = *std::max_element(t.x1.begin(), t.x1.end());
  int maxW = 1, maxH = 1;
  for (int x = 0; x < detW; ++x)
    maxW = std::max(maxW, t.x1[static_cast<std::size_t>(x)] - t.x0[static_cast<std::size_t>(x)] + 1);
  for (int y = 0; y < detH; ++y)
    maxH = std::max(maxH, t.y1[static_cast<std::size_t>(y)] - t.y0[static_cast<std::size_t>(y)] + 1);
  const std::size_t maxN = static_cast<std::size_t>(maxW) * static_cast<std::size_t>(maxH);
  constexpr std::size_t kExactBelow = 4096;
  const bool multiply = maxN < kExactBelow;
  if (multiply && t.reciprocal.size() <= maxN) {
    t.reciprocal.resize(maxN + 1);
    t.reciprocal[0] = 0;
    for (std::size_t n = 1; n <= maxN; ++n) t.reciprocal[n] = (std::uint64_t{1} << 32) / n + 1;
  }
  const std::size_t span = static_cast<std::size_t>(cx1 - cx0 + 1) * 4;
  t.columns.resize(span);
  std::uint32_t* const cols = t.columns.data();
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
  const std::uint8_t* const base = picture.rgba.data() + static_cast<std::size_t>(cx0) * 4;
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < detH; ++y) {
    const int py0 = t.y0[static_cast<std::size_t>(y)], py1 = t.y1[static_cast<std::size_t>(y)];
    SumRow<false>(cols, base + static_cast<std::size_t>(py0) * stride, span);
    for (int py = py0 + 1; py <= py1; ++py)
      SumRow<true>(cols, base + static_cast<std::size_t>(py) * stride, span);
    const auto rows = static_cast<std::uint32_t>(py1 - py0 + 1);
    for (int x = 0; x < detW; ++x, out += 3) {
      const int a = t.x0[static_cast<std::size_t>(x)] - cx0, b = t.x1[static_cast<std::size_t>(x)] - cx0;
      std::uint32_t r = 0, g = 0, bl = 0;
      for (int c = a; c <= b; ++c) {
        const std::uint32_t* p = cols + static_cast<std::size_t>(c) * 4;
        r += p[0], g += p[1], bl += p[2];
      }
      const std::uint32_t n = rows * static_cast<std::uint32_t>(b - a + 1);
      const std::uint32_t half = n / 2;
      if (multiply) {
        const std::uint64_t m = t.reciprocal[n];
        out[0] = static_cast<std::uint8_t>(((r + half) * m) >> 32);
        out[1] = static_cast<std::uint8_t>(((g + half) * m) >> 32);
        out[2] = static_cast<std::uint8_t>(((bl + half) * m) >> 32);
      } else {
        out[0] = static_cast<std::uint8_t>((r + half) / n);
        out[1] = static_cast<std::uint8_t>((g + half) / n);
        out[2] = static_cast<std::uint8_t>((bl + half) / n);
      }
    }
  }
}

namespace {

// An SDL stream into a growing text: the PNG is made in memory and written to its file in one checked step.
struct MemorySink {
  std::string* out;
  std::size_t at;
};

Sint64 SDLCALL SinkSize(SDL_RWops* rw) {
  return static_cast<Sint64>(static_cast<MemorySink*>(rw->hidden.unknown.data1)->out->size());
}

Sint64 SDLCALL SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* sink = static_cast<MemorySink*>(rw->hidden.unknown.data1);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(sink->at)
                                              : static_cast<Sint64>(sink->out->size());
  const Sint64 to = base + offset;
  if (to < 0 || to > static_cast<Sint64>(sink->out->size())) return -1;
  sink->at = static_cast<std::size_t>(to);
  return to;
}

std::size_t SDLCALL SinkRead(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }

std::size_t SDLCALL SinkWrite(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
  auto* sink = static_cast<MemorySink*>(rw->hidden.unknown.data1);
  const std::size_t n = size * count;
  if (sink->at + n > sink->out->size()) sink->out->resize(sink->at + n);
  std::memcpy(sink->out->data() + sink->at, data, n);
  sink->at += n;
  return count;
}

int SDLCALL SinkClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

bool EncodePng(const std::uint8_t* pixels, int width, int height, int channels, std::string& png,
               std::string& error) {
  png.clear();
  if (channels != 3 && channels != 4) {
    error = "a PNG is made of 3 or 4 channels";
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(pixels), width, height, channels * 8, width * channels,
      channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  MemorySink sink{&png, 0};
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    SDL_FreeSurface(s);
    error = SDL_GetError();
    return false;
  }
  rw->size = SinkSize;
  rw->seek = SinkSeek;
  rw->read = SinkRead;
  rw->write = SinkWrite;
  rw->close = SinkClose;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &sink;
  const bool ok = IMG_SavePNG_RW(s, rw, 1) == 0;
  SDL_FreeSurface(s);
  if (!ok) error = Format("the PNG could not be made: {0}", IMG_GetError());
  return ok;
}

bool WritePng(const std::string& path, const std::uint8_t* rgba, int width, int height, std::string& error) {
  std::string png;
  if (!EncodePng(rgba, width, height, 4, png, error)) {
    error = Format("'{0}' could not be written: {1}", path, error);
    return false;
  }
  return WriteFileReplacing(path, png, error);
}

}  // namespace juggle
