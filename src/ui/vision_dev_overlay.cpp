/*
 * Each frame maps the last result's boxes and the accepted detections onto two lists of ready-made
 * edge sprites, then hides the sprites left over. Both lists fill from the front, so the number of
 * boxes placed is also the first box index to hide. The developer screen is touched only when the
 * pool's result count has changed, and the figures text only when its deadline has passed.
 */
#include "ui/vision_dev_overlay.h"

#include <cstdio>
#include <string>

#include "foundation/comm_func.h"
#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_root.h"
#include "platform/widgets/ui_sprite.h"
#include "ui/vision_ctrl_dev.h"
#include "vision/vision_camera.h"
#include "vision/vision_data_pool.h"
#include "vision/vision_latency.h"

namespace juggle {

std::string VisionDevOverlay::FiguresText() {
  const VisionDataPool* pool = VisionDataPool::Instance();
  const std::size_t accepted = pool ? pool->visionData.size() : 0;
  char text[160];
  std::snprintf(text, sizeof text, "results %.1f/s  accepted %zu\ncapture to mark p50 %.1f ms  p99 %.1f ms",
                VisionLatency::ResultsPerSecond(WINDOW_SECONDS), accepted,
                VisionLatency::Quantile(0.5, WINDOW_SECONDS) * 1000,
                VisionLatency::Quantile(0.99, WINDOW_SECONDS) * 1000);
  return text;
}

bool VisionDevOverlay::PlaceBox(std::vector<Ref<UISprite>>& edges, std::size_t index, const Rect& r,
                                float width) {
  // Box 2 needs edges 8 to 11, so a list of 11 sprites takes boxes 0 and 1 only.
  if (4 * index + 3 >= edges.size()) return false;
  const UIRoot* root = UIRoot::FindFor(gameObject());
  const float upp = root ? root->unitsPerPixel() : 1.f;
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // The rectangle in UI units of the root (origin at the centre, y up).
  const float left = (r.x - w / 2) * upp, right = (r.x + r.width - w / 2) * upp;
  // On a screen 1000 pixels high at one unit per pixel, y 100 and height 200 give top 400 and
  // bottom 200.
  const float top = (h / 2 - r.y) * upp, bottom = (h / 2 - r.y - r.height) * upp;
  const float cx = (left + right) / 2, cy = (top + bottom) / 2;
  const float bw = right - left, bh = top - bottom;
  struct Edge {
    float x, y, sx, sy;
  };
  // Each edge is centred on the outline, so the extra width adds half a width at both ends and
  // closes the corners.
  const Edge placed[4] = {{left, cy, width, bh + width},
                          {right, cy, width, bh + width},
                          {cx, top, bw + width, width},
                          {cx, bottom, bw + width, width}};
  for (std::size_t e = 0; e < 4; ++e) {
    UISprite* s = edges[4 * index + e].get();
    // A missing sprite loses one side only; the box still counts as placed.
    if (!s) continue;
    s->transform().SetLocalPosition({placed[e].x, placed[e].y, 0});
    s->size = {placed[e].sx, placed[e].sy};
    CommFunc::SetActive(s, true);
  }
  return true;
}

void VisionDevOverlay::HideFrom(std::vector<Ref<UISprite>>& edges, std::size_t index) {
  for (std::size_t i = 4 * index; i < edges.size(); ++i) CommFunc::SetActive(edges[i].get(), false);
}

void VisionDevOverlay::Update() {
  const VisionDataPool* pool = VisionDataPool::Instance();
  std::size_t raw = 0, accepted = 0;
  if (pool) {
    // Detection-picture pixels to screen pixels: the picture is the screen scaled to the detection size.
    const float dw = VisionCamera::DetectionWidth(), dh = VisionCamera::DetectionHeight();
    // A 1920 pixel screen over a 320 pixel picture gives 6; a size of zero falls back to 1 instead
    // of dividing by it.
    const float sx = dw > 0 ? static_cast<float>(Screen::width()) / dw : 1.f;
    const float sy = dh > 0 ? static_cast<float>(Screen::height()) / dh : 1.f;
    for (const Recognition& box : pool->nativeVisionData.Recog) {
      if (!PlaceBox(_ResultEdges, raw, Rect{box.x * sx, box.y * sy, box.w * sx, box.h * sy}, resultEdgeWidth))
        break;
      ++raw;
    }
    for (const VisionData& d : pool->visionData) {
      // These rectangles are used as screen pixels already, without the scaling above.
      if (!PlaceBox(_AcceptedEdges, accepted, d.rect, acceptedEdgeWidth)) break;
      ++accepted;
    }
  }
  // The developer screen's model name and result line follow the last result.
  if (pool && pool->stats.results != m_ResultsSeen) {
    // Noted even without a developer screen, so one that appears later waits for the next result.
    m_ResultsSeen = pool->stats.results;
    if (VisionCtrlDev* dev = VisionCtrlDev::Instance()) {
      const auto& recog = pool->nativeVisionData.Recog;
      if (recog.empty()) {
        dev->ShowResultBG(false);
        dev->SetResult("", Color::Black());
      } else {
        char text[96];
        // The 40-byte limit on the category leaves room for the score in the buffer.
        std::snprintf(text, sizeof text, "%.40s %.2f", recog[0].Category.c_str(), recog[0].score);
        dev->SetModelName(recog[0].ModelName);
        const bool accepted = !pool->visionData.empty();
        dev->SetResult(text, accepted ? Color{0, 0.45f, 0.1f, 1} : Color{0.7f, 0.1f, 0.1f, 1});
        dev->ShowResultBG(true);
      }
    }
  }
  // Without a pool both counts are 0 and every frame is hidden.
  HideFrom(_ResultEdges, raw);
  HideFrom(_AcceptedEdges, accepted);

  const float now = static_cast<float>(Time::unscaledTime());
  // The boxes are already up to date here, so returning early skips only the text.
  if (now < m_NextFigures) return;
  m_NextFigures = now + REFRESH_SECONDS;
  if (UILabel* l = _LabelFigures.get()) l->SetText(FiguresText());
}

}  // namespace juggle
