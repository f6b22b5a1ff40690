#pragma once
// The play view the simulated players read: the balls in play, from the loaded scenes, and the UI camera's
// mapping between world units and screen pixels.
#include "plugins/play_view.h"

namespace juggle {

class ScenePlayView final : public IPlayView {
 public:
  int Balls(BallView* out, int max) const override;
  Vec2 WorldToScreen(Vec2 world) const override;
  Vec2 ScreenToWorld(Vec2 screen) const override;
  float PixelsPerUnit() const override;
  float HalfWidth() const override;
  float Gravity() const override;
  float WallBounce() const override;
  int Targets(TargetView* out, int max) const override;
};

}  // namespace juggle
