// The vision plug-in's result text, as the game receives it: through the detection pool's result handler
// and on into two box trackers, fed as the vision controller feeds them. Whatever the text holds, nothing may
// crash, hang or touch memory it does not own; a box the pool cannot use is simply not accepted, and the
// trackers only ever see boxes with numbers in them.
//
// Each line of the input is one result (an empty line: an empty result); then the whole input is one more.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/comm_func.h"
#include "platform/engine/debug_log.h"
#include "vision/kalman_box_tracker.h"
#include "vision/native_detect_data.h"
#include "vision/sort_smoothing.h"
#include "vision/vision_data_pool.h"

namespace {

using juggle::VisionData;
using juggle::VisionDataPool;
using juggle::VisionResult;

// The controller's use of the detections: slot k updates tracker k, creating it at the slot's first
// detection; then every slot with a tracker is predicted once, as a displayed frame does.
struct Controller {
  juggle::SORTSmoothing smoothing;
  bool tracked[2] = {false, false};

  void OnNativeVision(const VisionDataPool::VisionList* list, const VisionResult&) {
    if (list) {
      // Two fresh detections at most, plus remembered ones that no fresh one claimed: only boxes more than a
      // million pixels apart escape the claim, and then every remembered one ages out within its lifetime.
      if (list->size() > 2 + static_cast<std::size_t>(VisionDataPool::Instance()->framesToPersist))
        std::abort();
      for (int k = 0; k < 2; ++k) {
        if (static_cast<std::size_t>(k) >= list->size()) break;
        const VisionData& d = (*list)[static_cast<std::size_t>(k)];
        if (!std::isfinite(d.rect.x) || !std::isfinite(d.rect.y) || !std::isfinite(d.rect.width) ||
            !std::isfinite(d.rect.height) || !(d.score > 0.4f) || d.lifetime <= 0)
          std::abort();  // a box the pool should have rejected
        if (d.score > 1 || d.score < 0.2f) continue;
        if (tracked[k]) {
          smoothing.Update(d, k);
        } else if (static_cast<std::size_t>(k) == smoothing.trackers.size()) {
          smoothing.InitTracker(d.rect);
          tracked[k] = true;
        }
      }
    }
    for (int k = 0; k < 2; ++k)
      if (tracked[k]) (void)smoothing.Predict(k, 1.0 / 60.0);  // one displayed frame
  }
};

VisionDataPool* Pool() {
  static VisionDataPool* pool = [] {
    juggle::Debug::SetEcho(false);
    VisionDataPool* p = VisionDataPool::Instance();
    // A 1080 x 2340 screen and a 224 x 400 detection picture, as the controller would set them.
    p->ratio = 720.f / 1080.f;
    p->SetDetectionRatio(juggle::Vec2{224.f / 720.f, 400.f / 1560.f});
    return p;
  }();
  return pool;
}

// The pool's result reader gives what the general JSON reader gives, bit for bit, error text included.
void SameAsGeneralReader(std::string_view line) {
  static juggle::NativeDetectData ours, general;
  static std::string ourError, generalError;
  ourError.clear();
  generalError.clear();
  general = juggle::NativeDetectData{};
  const bool a = juggle::ReadNativeDetectData(line, ours, ourError);
  const bool b = juggle::CommFunc::TryJsonPopulate(line, general, generalError);
  if (a != b || ourError != generalError || ours.Status != general.Status ||
      ours.Warning != general.Warning || ours.Recog.size() != general.Recog.size())
    std::abort();
  for (std::size_t i = 0; i < ours.Recog.size(); ++i) {
    const juggle::Recognition& r = ours.Recog[i];
    const juggle::Recognition& g = general.Recog[i];
    const float rf[] = {r.x, r.y, r.w, r.h, r.score}, gf[] = {g.x, g.y, g.w, g.h, g.score};
    if (r.Category != g.Category || r.ModelName != g.ModelName || std::memcmp(rf, gf, sizeof rf) != 0)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VisionDataPool* pool = Pool();
  Controller controller;
  pool->onNativeVision.AddListener(&controller, &Controller::OnNativeVision);
  pool->ClearVisionData();

  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t begin = 0;
  for (int lines = 0; lines < 256 && begin <= text.size(); ++lines) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(begin, end - begin);
    SameAsGeneralReader(line);
    pool->OnNativeVision(line);
    begin = end + 1;
  }
  pool->OnNativeVision(text);
  if (pool->visionData.size() > 2 + static_cast<std::size_t>(pool->framesToPersist)) std::abort();

  pool->onNativeVision.RemoveListener(&controller, &Controller::OnNativeVision);
  return 0;
}
