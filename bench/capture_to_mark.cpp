// The time from a picture's capture to the present of the first frame whose foot marks follow its result,
// measured from outside the vision pipeline on the real clock: the observer takes the capture time the
// result carries (the camera's own stamp; for the drawn scene, when the vision camera captured it) and reads
// the steady clock when the frame that showed it has returned (after the present). Next to it, what the
// vision developer screen shows for the same run; the two must agree within 2 ms. Headless, fixed 1/60 s
// frames, the simulated player in front of the synthetic picture, or a camera source (--camera DIR|FILE with
// --vision webcam).
// Usage: capture_to_mark [--seconds N] [--skill human|expert] [--seed N] [--camera SRC] [--vision NAME]
#include <algorithm>
#include <chrono>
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
#include "vision/native_manager.h"
#include "vision/vision_data_pool.h"
#include "vision/vision_latency.h"

using namespace juggle;

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Sample {
  double at, seconds;
};

// The results that moved the marks, as an outside observer sees them.
struct Observer {
  double pendingCapture = -1;  // steady-clock capture of a result with detections, not yet presented
  void OnDetections(const std::vector<VisionData>* detections, const VisionResult& result) {
    if (detections && !detections->empty() && result.frame.captureClock > 0)
      pendingCapture = result.frame.captureClock;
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
    else if (!std::strcmp(argv[i], "--camera"))
      options.camera = argv[i + 1];
    else if (!std::strcmp(argv[i], "--vision"))
      options.vision = argv[i + 1];
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("juggle_capture_to_mark_" + std::to_string(::getpid()));
  options.dataDir = dir.string();
  Debug::SetEcho(false);
  std::printf("capture_to_mark: %.0f s of the developer screen, %s player, seed %llu%s%s\n", seconds,
              options.skill.c_str(), static_cast<unsigned long long>(options.seed),
              options.camera.empty() ? "" : ", camera ", options.camera.c_str());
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
    const auto frames = static_cast<std::uint64_t>(seconds * 60);
    for (std::uint64_t f = 0; f < frames; ++f) {
      session.Frame();
      const double presented = SteadySeconds();
      if (!subscribed && VisionDataPool::Instance()) {
        VisionDataPool::Instance()->onNativeVision.AddListener(&observer, &Observer::OnDetections);
        subscribed = true;
      }
      if (observer.pendingCapture > 0) {
        samples.push_back({Time::unscaledTime(), presented - observer.pendingCapture});
        observer.pendingCapture = -1;
      }
      if (f % 600 == 599) std::printf("  %.0f s: %zu samples\n", Time::unscaledTime(), samples.size());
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
  std::printf("measured here (real clock), whole run: %zu samples, p50 %.2f ms, p99 %.2f ms\n", all.size(),
              Quantile(all, 0.5) * 1000, Quantile(all, 0.99) * 1000);
  std::printf("measured here (real clock), last %.0f s: p50 %.2f ms, p99 %.2f ms\n",
              VisionDevOverlay::WINDOW_SECONDS, p50 * 1000, p99 * 1000);
  std::printf("developer screen, last %.0f s: p50 %.2f ms, p99 %.2f ms (\"%s\")\n",
              VisionDevOverlay::WINDOW_SECONDS, shownP50 * 1000, shownP99 * 1000, figures.c_str());
  constexpr double kAgree = 0.002;
  const bool within =
      !last.empty() && std::fabs(p50 - shownP50) <= kAgree && std::fabs(p99 - shownP99) <= kAgree;
  std::printf("difference: p50 %.2f ms, p99 %.2f ms (%s %.0f ms)\n", std::fabs(p50 - shownP50) * 1000,
              std::fabs(p99 - shownP99) * 1000, within ? "within" : "MORE THAN", kAgree * 1000);
  if (last.empty()) std::printf("no samples: no result moved the foot marks; check the vision back end\n");
  return within ? 0 : 1;
}
