#pragma once
// What the vision developer screen draws over the camera picture for tuning: the boxes of the last result
// (thin frames, detection-picture pixels mapped onto the screen), the detections the pool accepted (thicker
// frames in another colour), and a figures line: results per second, accepted detections, and the time from a
// picture's capture (the camera's clock) to the present of the frame that shows its mark, on the real clock
// (p50 and p99 over the last seconds, to a tenth of a millisecond).
//
// The frames are sprites made by the scene, four edges a box; boxes beyond the frames given are not drawn.
// The figures line is rewritten four times a second.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace juggle {

class UILabel;
class UISprite;

class VisionDevOverlay : public Behaviour {
 public:
  static constexpr double WINDOW_SECONDS = 5;
  static constexpr float REFRESH_SECONDS = 0.25f;

  // Four edges per box: left, right, top, bottom.
  std::vector<Ref<UISprite>> _ResultEdges;
  std::vector<Ref<UISprite>> _AcceptedEdges;
  Ref<UILabel> _LabelFigures;
  float resultEdgeWidth = 3;  // UI units
  float acceptedEdgeWidth = 6;

  // The figures line as it is shown: "results 30.0/s  accepted 2\ncapture to mark p50 18.4 ms  p99 24.1 ms".
  static std::string FiguresText();

  void Update() override;

 private:
  // Places box `index` of the list at a rectangle in screen pixels (top-left origin); false when the list
  // has no edges left for it.
  bool PlaceBox(std::vector<Ref<UISprite>>& edges, std::size_t index, const Rect& screenRect, float width);
  static void HideFrom(std::vector<Ref<UISprite>>& edges, std::size_t index);

  float m_NextFigures = 0;
  std::uint64_t m_ResultsSeen = 0;
};

}  // namespace juggle
