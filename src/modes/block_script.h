#pragma once
// One block of the block level: a static box that the ball bounces off. Each touch of a ball takes one of its
// _HealthPoint hits; the last one breaks it: its listener (the manager) counts the break, the block plays its
// clip, hides, and a broken-block effect from the pool throws its pieces away from the ball.
#include <cstdint>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace juggle {

class AudioClip;
class BlockScript;
struct Collision2D;

// Told when a block breaks: the block level's manager, handed down through the bundle.
class BlockBreakListener {
 public:
  virtual void OnBlockBroken(BlockScript& block) = 0;

 protected:
  ~BlockBreakListener() = default;
};

class BlockScript : public Behaviour {
 public:
  std::int32_t _HealthPoint = 1;
  // A block is soft: a ball that strikes it from below drops away no faster than this (world units a
  // second), so it comes down as if it had topped out there. Negative: the ball keeps its bounce.
  float _MaxReboundSpeed = -1.f;
  Ref<const AudioClip> breakClip;
  std::int32_t m_CurrentHP = 1;

  // Full health and shown again.
  void GoBackToInitialState();
  void SetBreakListener(BlockBreakListener* listener) { m_BreakListener = listener; }

  void Awake() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

 private:
  void Break(const Collision2D& collision);
  BlockBreakListener* m_BreakListener = nullptr;
};

}  // namespace juggle
