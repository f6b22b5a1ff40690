/*
 * Runs the shoe detector over recorded pictures and prints, for each one, the result text and the
 * warning that follows from it. Options are parsed first, then settings and label are loaded once
 * and shared by all sources. Each picture is converted to a small RGB detection picture, detected
 * on, written as text and handed to the shared data pool, whose limits and last warning then
 * decide the box colours and the third column. Results go to stdout; problems and the closing
 * timing line go to stderr.
 */
#include "app/detect_tool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "app/data_folder.h"
#include "platform/camera/picture_reader.h"
#include "platform/engine/debug_log.h"
#include "plugins/model_file.h"
#include "plugins/shoe_detector.h"
#include "plugins/webcam_vision.h"
#include "vision/vision_data_pool.h"

namespace juggle {
namespace {

// Boxes are in pixels of this picture: Draw plots them on it without scaling.
constexpr int kDetW = 224, kDetH = 400;

std::string_view WarningText(VisionDataPool::Warning w) {
  switch (w) {
    case VisionDataPool::Warning::TooClose:
      return VisionDataPool::kTooCloseText;
    case VisionDataPool::Warning::TooHigh:
      return VisionDataPool::kTooHighText;
    case VisionDataPool::Warning::TooDark:
      return VisionDataPool::kTooDarkText;
    case VisionDataPool::Warning::None:
      break;
  }
  // Reached for None; the empty view leaves the third column blank.
  return {};
}

// The limits are exclusive, so a box exactly at one of them is refused. They are read from the
// pool at the time of the call.
bool Accepted(const FootBox& b, const VisionDataPool& pool) {
  return b.h > pool.minHeight && b.h < pool.maxHeight && b.w > pool.minWidth && b.w < pool.maxWidth &&
         b.y > pool.topYThreshold && b.score > pool.scoreThreshold;
}

// The detection picture as RGBA with the boxes drawn on it.
void Draw(const std::vector<std::uint8_t>& rgb, const std::vector<FootBox>& boxes, const VisionDataPool& pool,
          std::vector<std::uint8_t>& rgba) {
  // 224 * 400 * 4 = 358400 bytes. The caller passes the same buffer for each picture, so later
  // calls need no new memory; rgb must hold 224 * 400 * 3 = 268800 bytes.
  rgba.resize(static_cast<std::size_t>(kDetW) * kDetH * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(kDetW) * kDetH; ++i) {
    rgba[i * 4] = rgb[i * 3];
    rgba[i * 4 + 1] = rgb[i * 3 + 1];
    rgba[i * 4 + 2] = rgb[i * 3 + 2];
    rgba[i * 4 + 3] = 255;
  }
  for (const FootBox& b : boxes) {
    const bool ok = Accepted(b, pool);
    const std::uint8_t colour[3] = {static_cast<std::uint8_t>(ok ? 40 : 160),
                                    static_cast<std::uint8_t>(ok ? 240 : 160),
                                    static_cast<std::uint8_t>(ok ? 60 : 160)};
    // Corners are truncated to whole pixels and the far edge is inclusive: x 10.6 with w 20.7 ends
    // at 31.3, so the outline runs from column 10 to column 30.
    const int x0 = static_cast<int>(b.x), y0 = static_cast<int>(b.y);
    const int x1 = static_cast<int>(b.x + b.w) - 1, y1 = static_cast<int>(b.y + b.h) - 1;
    const auto put = [&](int x, int y) {
      // A box may reach past the picture; its outline is clipped pixel by pixel here, which keeps
      // the writes inside rgba.
      if (x < 0 || y < 0 || x >= kDetW || y >= kDetH) return;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kDetW + x) * 4];
      p[0] = colour[0], p[1] = colour[1], p[2] = colour[2];
    };
    for (int x = x0; x <= x1; ++x) put(x, y0), put(x, y1);
    for (int y = y0; y <= y1; ++y) put(x0, y), put(x1, y);
  }
}

// Returns 2 so that a caller can report and leave in one statement; --help prints to stdout
// instead and ignores the value.
int Usage(const char* problem, std::FILE* to = stderr) {
  std::fprintf(
      to,
      "juggle detect: %s\n"
      "usage: juggle detect PATH... [--draw DIR] [--settings FILE] [--mirror | --no-mirror] "
      "[--screen WxH]\n"
      "  PATH             a folder of numbered pictures or a video file\n"
      "  --draw DIR       write each detection picture with its boxes as a PNG into DIR\n"
      "  --settings FILE  detector settings (default: de_model.tflite of the shipped data folder)\n"
      "  --mirror         mirror each picture left-right before detecting, as the game shows the\n"
      "                   camera picture (the default)\n"
      "  --no-mirror      detect on the pictures as they were taken; the last of the two given wins\n"
      "  --screen WxH     the screen the picture fills (default 540x960)\n",
      problem);
  return 2;
}

}  // namespace

bool IsDetectCommand(const std::vector<std::string>& args) { return !args.empty() && args[0] == "detect"; }

int RunDetect(const std::vector<std::string>& args) {
  std::vector<std::string> sources;
  std::string drawDir, settingsPath;
  bool mirror = true;  // as the game shows the camera picture
  int screenW = 540, screenH = 960;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument and moves i past it, so the loop does not read it again as an
    // option or a source. It returns false when the option came last.
    const auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (a == "--draw") {
      if (!value(drawDir)) return Usage("--draw needs a folder");
    } else if (a == "--settings") {
      if (!value(settingsPath)) return Usage("--settings needs a file");
    } else if (a == "--no-mirror") {
      mirror = false;
    } else if (a == "--mirror") {
      mirror = true;
    } else if (a == "--screen") {
      std::string s;
      // Both numbers must be read: "540" alone gives a count of 1 and is refused. Each side must
      // lie in 1..8192.
      if (!value(s) || std::sscanf(s.c_str(), "%dx%d", &screenW, &screenH) != 2 || screenW <= 0 ||
          screenH <= 0 || screenW > 8192 || screenH > 8192)
        return Usage("--screen needs WIDTHxHEIGHT, such as 540x960");
    } else if (a == "--help" || a == "-h") {
      Usage("runs the webcam detector over pictures", stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      return Usage(("unknown option '" + a + "'").c_str());
    } else {
      sources.push_back(a);
    }
  }
  if (sources.empty()) return Usage("give at least one folder of pictures or video file");

  // The shipped settings and label, as the back end reads them at "InitVision".
  ShoeDetectorSettings settings;
  std::string label(WebcamVision::kDefaultLabel);
  const DataFolderSearch shipped = FindShippedData();
  // The shipped folder is required only when --settings is absent. With --settings, a run without
  // that folder goes on with the default label.
  if (settingsPath.empty()) {
    if (!shipped.ok()) {
      std::fprintf(stderr, "juggle detect: %s\n", shipped.Describe().c_str());
      return 1;
    }
    settingsPath = (std::filesystem::path(shipped.found) / "de_model.tflite").string();
  }
  ModelFile file;
  if (!ModelFile::Load(settingsPath, file)) return 1;
  settings = ShoeDetectorSettings::FromModel(file);
  if (shipped.ok()) {
    std::vector<std::string> labels;
    if (LoadLabels((std::filesystem::path(shipped.found) / "de_label.txt").string(), labels) &&
        !labels.empty())
      label = labels.front();
  }

  // The pool is shared by the whole run, so the ratios are set once, before the first source. They
  // are 1 because the boxes stay in detection pixels.
  VisionDataPool& pool = *VisionDataPool::Instance();
  pool.SetDetectionRatio(Vec2{1, 1});
  pool.ratio = 1;
  int exitCode = 0;
  CameraPicture picture;
  std::vector<std::uint8_t> rgb, rgba;
  std::vector<FootBox> boxes;
  std::string text;
  std::vector<double> perPicture;  // milliseconds
  // The closing line on stderr, whatever ends the run.
  const auto finish = [&perPicture](int code) {
    const auto quantile = [&perPicture](double q) {
      // Without this, size() - 1 would wrap around for an empty list, as when no source could be
      // opened.
      if (perPicture.empty()) return 0.0;
      // Rounds to the nearest index counted from 0. With 10 pictures p50 gives 0.5 * 9 + 0.5 = 5,
      // the sixth fastest, and p99 gives 9.41, cut to 9, the slowest.
      const auto k = static_cast<std::ptrdiff_t>(q * static_cast<double>(perPicture.size() - 1) + 0.5);
      // Reorders perPicture, which is fine only because the run is over and the order of the times
      // no longer matters.
      std::nth_element(perPicture.begin(), perPicture.begin() + k, perPicture.end());
      return perPicture[static_cast<std::size_t>(k)];
    };
    const double p50 = quantile(0.5), p99 = quantile(0.99);
    // Pushes out the buffered result lines first, so they come before the summary when both
    // streams share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "detect: %zu pictures, per picture p50 %.2f ms, p99 %.2f ms\n", perPicture.size(),
                 p50, p99);
    return code;
  };
  for (const std::string& source : sources) {
    std::string error;
    std::unique_ptr<PictureReader> reader = PictureReader::Open(source, {}, error);
    // A source that cannot be used costs exit code 1 but does not stop the sources after it.
    if (!reader || reader->kind() == PictureReader::Kind::Device) {
      std::fprintf(
          stderr, "juggle detect: %s\n",
          reader ? "a camera is not a recording: give a folder of pictures or a video file" : error.c_str());
      exitCode = 1;
      continue;
    }
    std::filesystem::path drawInto;
    if (!drawDir.empty()) {
      // A source "clips/run1" draws into DIR/run1.
      drawInto = std::filesystem::path(drawDir) / std::filesystem::path(source).filename();
      std::error_code ec;
      std::filesystem::create_directories(drawInto, ec);
      if (ec) {
        std::fprintf(stderr, "juggle detect: cannot make the folder '%s': %s\n", drawInto.string().c_str(),
                     ec.message().c_str());
        // Unlike a bad source, an output folder that cannot be made ends the whole run, still with
        // the timing line.
        return finish(1);
      }
    }
    // A new detector and a cleared pool for each source keep one recording from influencing the
    // results of the next.
    ShoeDetector detector(settings);
    pool.ClearVisionData();
    for (long index = 0;; ++index) {
      // A failed picture is skipped and the reader asked again, so the loop relies on Next getting
      // past it and reaching End. The index counts failed pictures too, which keeps the numbers of
      // unnamed pictures in step.
      const PictureReader::Result r = reader->Next(picture, error);
      if (r == PictureReader::Result::End) break;
      const std::string name = picture.name.empty() ? std::to_string(index) : picture.name;
      if (r == PictureReader::Result::Failed) {
        std::fprintf(stderr, "juggle detect: %s\n", error.c_str());
        std::printf("%s\t\t\n", name.c_str());  // a line per picture, even one that could not be read
        exitCode = 1;
        continue;
      }
      // Timed: the conversion and the detection, not the reading and decoding of the file.
      const auto detectStart = std::chrono::steady_clock::now();
      ToDetectionPicture(picture, mirror, screenW, screenH, kDetW, kDetH, rgb);
      const ShoeDetector::Status status =
          detector.Detect({rgb.data(), kDetW, kDetH, TextureFormat::RGB8}, boxes);
      perPicture.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - detectStart).count());
      if (status == ShoeDetector::Status::Failed) {
        // text is reused between pictures; left alone, it would send the previous picture's result
        // again.
        text.clear();
      } else {
        WebcamVision::WriteResult(boxes, label, text, status == ShoeDetector::Status::Calibrating,
                                  WebcamVision::WarningOf(detector.notes()));
      }
      // Must come before lastWarning is read, so that the warning printed belongs to this picture.
      // A failed detection is passed on as well, as empty text.
      pool.OnNativeVision(text);
      const std::string_view warning = WarningText(pool.lastWarning);
      std::printf("%s\t%s\t%.*s\n", name.c_str(), text.c_str(), static_cast<int>(warning.size()),
                  warning.data());
      if (!drawInto.empty()) {
        Draw(rgb, boxes, pool, rgba);
        // Only the extension changes: "0012.jpg" becomes "0012.png", and video picture 7 becomes
        // "7.png".
        const std::string png = (drawInto / (std::filesystem::path(name).stem().string() + ".png")).string();
        if (!WritePng(png, rgba.data(), kDetW, kDetH, error)) {
          std::fprintf(stderr, "juggle detect: %s\n", error.c_str());
          return finish(1);
        }
      }
    }
    std::fflush(stdout);
  }
  // Still 1 if any earlier source or picture failed, even when the last one went well.
  return finish(exitCode);
}

}  // namespace juggle
