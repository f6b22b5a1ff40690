#pragma once
// The simulated player. It receives the frames like any back end, watches the balls through the app's
// read-only play view, moves two feet standing on a ground line to meet the ball (AutoplayBrain) and answers
// with the boxes of its feet in detection-picture pixels, as a detector would. It also shows its shoes in the
// synthetic camera picture. With a fixed seed a run is deterministic.
//
// Skill: reaction delay, position jitter, dropped results, answer latency and a cap on results per second.
// Presets: "expert" (no delay, no noise) and "human" (150 ms reaction, 10 px jitter, 5 % dropped results,
// at most 30 results per second).
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "plugins/autoplay_brain.h"
#include "plugins/sim_feet.h"
#include "plugins/vision_plugin.h"

namespace juggle {

struct AutoplaySkill {
  float reactionSeconds = 0;
  float jitterPx = 0;             // screen pixels, uniform in [-j, j] per axis
  float dropChance = 0;           // chance that a result reports no foot
  int latencyFrames = 0;          // extra frames before an answer is delivered
  float maxResultsPerSecond = 0;  // 0: no cap
  static AutoplaySkill Expert() { return {}; }
  static AutoplaySkill Human() {
    return {.reactionSeconds = 0.15f,
            .jitterPx = 10.f,
            .dropChance = 0.05f,
            .latencyFrames = 0,
            .maxResultsPerSecond = 30.f};
  }
  // "expert" or "human"; false for anything else.
  static bool FromName(std::string_view name, AutoplaySkill& out);
};

class AutoplayVision final : public VisionPlugin {
 public:
  explicit AutoplayVision(AutoplaySkill skill, std::uint64_t seed);
  ~AutoplayVision() override;

  // The live instance (null when the back end is not running).
  static AutoplayVision* Current();
  // Once per frame, before the frame's physics: moves the feet and delivers answers that are due. time and
  // dt are game time (the feet follow the game, and stand still while it is paused); realTime paces the
  // answers, which go on during a pause as a camera's would.
  void Tick(double time, float dt, double realTime);

  const AutoplayBrain& brain() const { return m_Brain; }
  std::uint64_t framesAnswered() const { return m_Answered; }

 protected:
  void OnFrame(CommEnum::VisionMode mode, std::int32_t texture) override;
  void OnStopVision() override;

 private:
  struct Snapshot {
    double time = -1;
    int count = 0;
    std::array<BallView, 8> balls{};
    int targetCount = 0;
    std::array<TargetView, 16> targets{};
  };
  void Configure();
  const Snapshot& Seen(double time) const;
  void Deliver();

  AutoplaySkill m_Skill;
  AutoplayBrain m_Brain;
  std::mt19937_64 m_Rng;
  std::array<Snapshot, 64> m_History{};
  std::size_t m_Next = 0;
  bool m_Configured = false;
  double m_Time = 0;
  double m_RealTime = 0;
  std::uint64_t m_Frame = 0;
  // The answer waiting for its delivery (one frame is with a back end at a time).
  bool m_Pending = false;
  std::uint64_t m_DueFrame = 0;
  double m_DueTime = 0;
  double m_LastAnswerTime = -1e9;
  std::string m_Text;
  std::uint64_t m_Answered = 0;
};

}  // namespace juggle
