// Figures for the vision pipeline's result path: recorded-style result texts with 0, 1, 2 and 3 boxes handed
// to the bridge's SetJsonData, through the detection pool (parse, filter, memory, labels) into the vision
// controller, which corrects its two box trackers and re-arms the camera. Prints p50 and p99 nanoseconds per
// result and heap allocations per result (goal: result to trackers updated <= 5 us p99, no allocation), then
// one tracker predict + update (goal <= 0.5 us) and the controller's per-frame placement of both feet.
// The result path is measured twice: in a hot loop, and with the caches evicted before every result (48 MiB
// touched between results, as a frame of drawing and physics would), which is closer to what one result a
// frame meets in play. Last, the picture path's conversion of a 640 x 480 camera picture to the 224 x 400
// detection picture.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/c_resolution.h"
#include "foundation/comm_func.h"
#include "platform/camera/picture_reader.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/screen.h"
#include "platform/widgets/ui_factory.h"
#include "support/alloc_counter.h"
#include "vision/kalman_box_tracker.h"
#include "vision/kalman_helper.h"
#include "vision/native_detect_data.h"
#include "vision/native_manager.h"
#include "vision/vision_camera.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_mark_ui.h"

using namespace juggle;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
  double p50 = 0, p99 = 0, allocations = 0;
};

Figures Summarise(std::vector<std::int64_t>& ns, std::uint64_t allocations) {
  std::sort(ns.begin(), ns.end());
  Figures f;
  f.p50 = static_cast<double>(ns[ns.size() / 2]);
  f.p99 = static_cast<double>(ns[ns.size() * 99 / 100]);
  f.allocations = static_cast<double>(allocations) / static_cast<double>(ns.size());
  return f;
}

// Texts as the plug-in sends them: feet that sway a few pixels from result to result, in the plug-in's order
// (not sorted), two decimals; a third box when asked (the pool uses only the first two).
std::vector<std::string> RecordedTexts(int boxes, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    const float sway = static_cast<float>((i * 7) % 13) * 0.37f;
    std::string text = "{\"Recog\":[";
    const float xs[] = {121.25f, 23.5f, 180.75f};
    for (int b = 0; b < boxes; ++b) {
      if (b) text += ",";
      text += Format(
          "{{\"Category\":\"Footwear\",\"ModelName\":\"Footwear\",\"x\":{0},\"y\":{1},\"w\":{2},\"h\":{3},"
          "\"score\":{4}}}",
          xs[b] + sway, 251.5f - sway, 48.25f + sway * 0.5f, 81.75f, 0.93f - 0.05f * static_cast<float>(b));
    }
    texts.push_back(text + "]}");
  }
  return texts;
}

void ResultPath() {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "juggle-bench-pipeline";
  Screen::SetSize(1080, 2340);
  Engine engine({.dataDir = data.string(), .streamingDir = (data / "none").string()});
  UIRoot& root = CreateUIRoot("UI Root", 720, 1280, true, false);
  root.gameObject().AddComponent<CResolution>();
  NativeManager* native = NativeManager::Instance();
  INativeVision* bridge = native->GetNativeInstance();
  CreateGameObject("SceneCamera").AddComponent<VisionCamera>();

  GameObject& ctrlObject = CreateGameObject("VisionCtrl", &root.transform());
  ctrlObject.SetActive(false);
  VisionCtrl& ctrl = ctrlObject.AddComponent<VisionCtrl>();
  for (int k = 0; k < 2; ++k) {
    for (auto* list : {&ctrl._LeftFootPool, &ctrl._RightFootPool}) {
      GameObject& mark = CreateGameObject("Mark", &root.transform());
      mark.SetTag("Detection");
      list->push_back(&mark.AddComponent<VisionMarkUI>());
      mark.transform().SetParent(&ctrlObject.transform(), true);
      mark.SetActive(false);
    }
  }
  ctrlObject.SetActive(true);
  ctrl.StartVision();
  engine.Frame(1.0 / 60);

  std::printf(
      "result text -> SetJsonData -> pool -> controller -> two tracker updates (1080 x 2340 screen)\n");
  for (int boxes = 0; boxes <= 3; ++boxes) {
    const std::vector<std::string> texts = RecordedTexts(boxes, 64);
    // Warm up: lists, texts and trackers grow to their size.
    for (int i = 0; i < 4000; ++i) bridge->SetJsonData(texts[static_cast<std::size_t>(i) % texts.size()]);
    const int count = 200000;
    std::vector<std::int64_t> ns(static_cast<std::size_t>(count));
    const std::uint64_t a0 = bench::AllocationCount();
    for (int i = 0; i < count; ++i) {
      const std::string& text = texts[static_cast<std::size_t>(i) % texts.size()];
      const auto t0 = Clock::now();
      bridge->SetJsonData(text);
      ns[static_cast<std::size_t>(i)] =
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
    }
    const Figures f = Summarise(ns, bench::AllocationCount() - a0);
    std::printf(
        "  %d box%s  %4zu bytes  p50 %6.0f ns  p99 %6.0f ns  %.3f allocations per result  (%zu trackers)\n",
        boxes, boxes == 1 ? " " : "es", texts[0].size(), f.p50, f.p99, f.allocations,
        ctrl.smoothing.trackers.size());
  }

  // The same two-box results with the caches evicted between them: each result finds the pool, the
  // controller and the trackers out of the caches.
  {
    const std::vector<std::string> texts = RecordedTexts(2, 64);
    constexpr std::size_t kEvictBytes = 48u << 20;
    std::vector<std::uint8_t> evict(kEvictBytes, 1);
    const int count = 1500;
    std::vector<std::int64_t> ns(static_cast<std::size_t>(count));
    std::uint64_t allocations = 0;
    unsigned sink = 0;
    for (int i = 0; i < count; ++i) {
      for (std::size_t b = 0; b < kEvictBytes; b += 64) sink += ++evict[b];
      const std::string& text = texts[static_cast<std::size_t>(i) % texts.size()];
      const std::uint64_t a0 = bench::AllocationCount();
      const auto t0 = Clock::now();
      bridge->SetJsonData(text);
      ns[static_cast<std::size_t>(i)] =
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
      allocations += bench::AllocationCount() - a0;
    }
    const Figures f = Summarise(ns, allocations);
    std::printf(
        "  2 boxes, caches evicted (48 MiB touched between results)  p50 %6.0f ns  p99 %6.0f ns  %.3f "
        "allocations per result  (%u)\n",
        f.p50, f.p99, f.allocations, sink & 1u);
  }

  // The per-frame work: both trackers predicted and both feet placed and sized through the UI camera, with a
  // result every fourth frame (outside the timing).
  {
    const std::vector<std::string> texts = RecordedTexts(2, 64);
    const int count = 200000;
    std::vector<std::int64_t> ns(static_cast<std::size_t>(count));
    std::uint64_t allocations = 0;
    for (int i = 0; i < count; ++i) {
      if (i % 4 == 0) bridge->SetJsonData(texts[static_cast<std::size_t>(i / 4) % texts.size()]);
      const std::uint64_t a0 = bench::AllocationCount();
      const auto t0 = Clock::now();
      ctrl.Update();
      ns[static_cast<std::size_t>(i)] =
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
      allocations += bench::AllocationCount() - a0;
    }
    const Figures f = Summarise(ns, allocations);
    std::printf(
        "controller frame: 2 predicts + 2 marks placed  p50 %6.0f ns  p99 %6.0f ns  %.3f allocations each\n",
        f.p50, f.p99, f.allocations);
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

// The result text alone, read by the general JSON reader and by the result reader, in a hot loop and with the
// caches evicted before each text.
void ResultRead() {
  const std::vector<std::string> texts = RecordedTexts(2, 64);
  constexpr std::size_t kEvictBytes = 48u << 20;
  std::vector<std::uint8_t> evict(kEvictBytes, 1);
  unsigned sink = 0;
  NativeDetectData record;
  record.Recog.reserve(16);
  std::string error;
  std::printf("result text alone (2 boxes, %zu bytes) into the result record\n", texts[0].size());
  for (int reader = 0; reader < 2; ++reader) {
    for (int evicted = 0; evicted < 2; ++evicted) {
      const int count = evicted ? 1500 : 200000;
      std::vector<std::int64_t> ns(static_cast<std::size_t>(count));
      std::uint64_t allocations = 0;
      for (int i = 0; i < count; ++i) {
        if (evicted)
          for (std::size_t b = 0; b < kEvictBytes; b += 64) sink += ++evict[b];
        const std::string& text = texts[static_cast<std::size_t>(i) % texts.size()];
        const std::uint64_t a0 = bench::AllocationCount();
        const auto t0 = Clock::now();
        if (reader == 0) {
          record.Recog.clear();
          record.Status.clear();
          record.Warning.clear();
          (void)CommFunc::TryJsonPopulate(text, record, error);
        } else {
          (void)ReadNativeDetectData(text, record, error);
        }
        ns[static_cast<std::size_t>(i)] =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
        allocations += bench::AllocationCount() - a0;
      }
      const Figures f = Summarise(ns, allocations);
      std::printf("  %-22s %-40s p50 %6.0f ns  p99 %6.0f ns  %.3f allocations each\n",
                  reader == 0 ? "general JSON reader" : "result reader",
                  evicted ? "caches evicted (48 MiB between texts)" : "hot loop", f.p50, f.p99,
                  f.allocations);
    }
  }
  if (sink == 1) std::printf(" ");
}

void TrackerStep() {
  const Rect start{300, 1200, 120, 240};
  KalmanBoxTracker tracker(start);
  BoxKalmanFilter::MeasurementVector z[16];
  for (int i = 0; i < 16; ++i)
    z[i] = KalmanHelpers::KalmanHelper::RectToMatrix(
        Rect{300.f + static_cast<float>((i * 7) % 13) - 6.f, 1200.f, 120.f, 240.f});
  for (int i = 0; i < 10000; ++i) {
    (void)tracker.Predict(1.0 / 60);
    tracker.Update(z[i & 15]);
  }
  const int count = 1000000;
  std::vector<std::int64_t> ns(static_cast<std::size_t>(count));
  const std::uint64_t a0 = bench::AllocationCount();
  for (int i = 0; i < count; ++i) {
    const auto t0 = Clock::now();
    (void)tracker.Predict(1.0 / 60);
    tracker.Update(z[i & 15]);
    ns[static_cast<std::size_t>(i)] =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
  }
  const Figures f = Summarise(ns, bench::AllocationCount() - a0);
  std::printf("one tracker predict + update         p50 %6.0f ns  p99 %6.0f ns  %.3f allocations each\n",
              f.p50, f.p99, f.allocations);
}

// A 640 x 480 camera picture (a floor with two dark shoes) to the 224 x 400 detection picture of a 540 x 960
// portrait window, mirrored as the game does.
void DetectionPicture() {
  CameraPicture picture;
  picture.width = 640;
  picture.height = 480;
  picture.rgba.resize(640u * 480u * 4u);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4];
      const bool shoe = y > 300 && y < 390 && ((x > 220 && x < 280) || (x > 380 && x < 440));
      const auto v = static_cast<std::uint8_t>(shoe ? 30 : 90 + (80 * y) / 480 + ((x * 7 + y * 3) & 7));
      p[0] = v, p[1] = v, p[2] = v, p[3] = 255;
    }
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 50; ++i) ToDetectionPicture(picture, true, 540, 960, 224, 400, rgb);
  const int count = 2000;
  std::vector<std::int64_t> ns(static_cast<std::size_t>(count));
  const std::uint64_t a0 = bench::AllocationCount();
  for (int i = 0; i < count; ++i) {
    const auto t0 = Clock::now();
    ToDetectionPicture(picture, true, 540, 960, 224, 400, rgb);
    ns[static_cast<std::size_t>(i)] =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
  }
  const Figures f = Summarise(ns, bench::AllocationCount() - a0);
  std::printf(
      "picture 640 x 480 -> detection picture 224 x 400  p50 %6.0f us  p99 %6.0f us  %.3f allocations\n",
      f.p50 / 1000, f.p99 / 1000, f.allocations);
}

}  // namespace

int main() {
  Debug::SetEcho(false);
  // The clock itself: what every figure below includes once.
  {
    std::vector<std::int64_t> ns(100000);
    for (auto& n : ns) {
      const auto t0 = Clock::now();
      n = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
    }
    const Figures f = Summarise(ns, 0);
    std::printf("clock overhead                        p50 %6.0f ns  p99 %6.0f ns\n", f.p50, f.p99);
  }
  ResultPath();
  ResultRead();
  TrackerStep();
  DetectionPicture();
  return 0;
}
