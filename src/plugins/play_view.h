#pragma once
// A read-only view of the play field that the app gives to the simulated players: the balls in play and the
// mapping from world units to screen pixels. The game's own code never sees it.
#include "platform/engine/math.h"
#include "plugins/autoplay_brain.h"

namespace juggle {

class IPlayView {
 public:
  virtual ~IPlayView() = default;
  // Fills up to max balls that are in play; returns how many.
  virtual int Balls(BallView* out, int max) const = 0;
  // World point -> screen pixels (origin top left, y down).
  virtual Vec2 WorldToScreen(Vec2 world) const = 0;
  // Screen pixels -> world point.
  virtual Vec2 ScreenToWorld(Vec2 screen) const = 0;
  // Screen pixels per world unit.
  virtual float PixelsPerUnit() const = 0;
  // Half the visible width in world units.
  virtual float HalfWidth() const = 0;
  // Share of a ball's sideways speed that the side walls (just outside the view) give back.
  virtual float WallBounce() const { return 1.f; }
  // Downward acceleration of the balls in world units per second squared.
  virtual float Gravity() const = 0;
  // Fills up to max things worth flying a ball through (coins of the bundle on show, blocks, items worth
  // having); returns how many. None by default.
  virtual int Targets(TargetView* /*out*/, int /*max*/) const { return 0; }
};

class PlayView {
 public:
  static void Set(IPlayView* view);
  static IPlayView* Get();
};

}  // namespace juggle
