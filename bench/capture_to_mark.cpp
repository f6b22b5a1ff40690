// The time from a camera frame's capture to the first displayed frame whose foot marks follow its result,
// measured from outside the vision pipeline (the camera's sent-frame counter and the detection pool's event),
// next to what the vision developer screen shows for the same run. Headless, fixed 1/60 s frames, the
// simulated player in front of the synthetic picture.
// Usage: capture_to_mark [--seconds N] [--skill human|expert] [--seed N]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "ui/vision_dev_overlay.h"
#include "vision/vision_camera.h"
#include "vision/vision_data_pool.h"
#include "vision/vision_latency.h"

using namespace juggle;

namespace {

struct Sample {
  double at, seconds;
};

// The frames sent and the results that came back, as an outside observer sees them.
struct Observer {
  double captureAt = -1;  // the frame with the plug-in
  bool resultThisFrame = false;
  void OnDetections(const std::vector<VisionData>* detections) {
    // A result that brings detections moves the marks in the frame it arrives in.
    resultThisFrame = detections && !detections->empty();
  }
};

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.headless = true;
  options.scene = "VisionDev";
  double seconds = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds"))
      seconds = std::stod(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--skill"))
      options.skill = argv[i + 1];
    else if (!std::strcmp(argv[i], "--seed"))
      options.seed = std::stoull(argv[i + 1]);
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("juggle_capture_to_mark_" + std::to_string(::getpid()));
  options.dataDir = dir.string();
  Debug::SetEcho(false);
  std::printf("capture_to_mark: %.0f s of the developer screen, %s player, seed %llu\n", seconds,
              options.skill.c_str(), static_cast<unsigned long long>(options.seed));
  std::vector<Sample> samples;
  double shownP50 = 0, shownP99 = 0;
  std::string figures;
  {
    GameSession session(options, true);
    if (!session.Start()) {
      std::fprintf(stderr, "capture_to_mark: %s\n", session.error().c_str());
      return 1;
    }
    Observer observer;
    bool subscribed = false;
    std::uint64_t sent = 0;
    const auto frames = static_cast<std::uint64_t>(seconds * 60);
    for (std::uint64_t f = 0; f < frames; ++f) {
      observer.resultThisFrame = false;
      session.Frame();
      const double now = Time::unscaledTime();
      if (!subscribed) {
        VisionDataPool::Instance()->onNativeVision.AddListener(&observer, &Observer::OnDetections);
        subscribed = true;
      }
      // The result first (it arrived at the start of this frame), then a capture of this frame's picture.
      if (observer.resultThisFrame && observer.captureAt >= 0)
        samples.push_back({now, now - observer.captureAt});
      if (observer.resultThisFrame || (observer.captureAt >= 0 && VisionCamera::s_Instance &&
                                       VisionCamera::s_Instance->framesSent() != sent))
        observer.captureAt = -1;
      if (const VisionCamera* camera = VisionCamera::s_Instance.get();
          camera && camera->framesSent() != sent) {
        sent = camera->framesSent();
        observer.captureAt = now;
      }
      if (f % 600 == 599) std::printf("  %.0f s: %zu samples\n", now, samples.size());
    }
    shownP50 = VisionLatency::Quantile(0.5, VisionDevOverlay::WINDOW_SECONDS);
    shownP99 = VisionLatency::Quantile(0.99, VisionDevOverlay::WINDOW_SECONDS);
    figures = VisionDevOverlay::FiguresText();
    VisionDataPool::Instance()->onNativeVision.RemoveListener(&observer, &Observer::OnDetections);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  std::vector<double> all, last;
  const double end = samples.empty() ? 0 : samples.back().at;
  for (const Sample& s : samples) {
    all.push_back(s.seconds);
    if (s.at >= end - VisionDevOverlay::WINDOW_SECONDS) last.push_back(s.seconds);
  }
  const double p50 = Quantile(last, 0.5), p99 = Quantile(last, 0.99);
  std::printf("measured here, whole run: %zu samples, p50 %.1f ms, p99 %.1f ms\n", all.size(),
              Quantile(all, 0.5) * 1000, Quantile(all, 0.99) * 1000);
  std::printf("measured here, last %.0f s: p50 %.1f ms, p99 %.1f ms\n", VisionDevOverlay::WINDOW_SECONDS,
              p50 * 1000, p99 * 1000);
  std::printf("developer screen, last %.0f s: p50 %.1f ms, p99 %.1f ms (\"%s\")\n",
              VisionDevOverlay::WINDOW_SECONDS, shownP50 * 1000, shownP99 * 1000, figures.c_str());
  const double frame = 1.0 / 60;
  const bool within = std::fabs(p50 - shownP50) <= frame + 1e-9 && std::fabs(p99 - shownP99) <= frame + 1e-9;
  std::printf("difference: p50 %.1f ms, p99 %.1f ms (%s one frame of %.1f ms)\n",
              std::fabs(p50 - shownP50) * 1000, std::fabs(p99 - shownP99) * 1000,
              within ? "within" : "MORE THAN", frame * 1000);
  return within ? 0 : 1;
}
