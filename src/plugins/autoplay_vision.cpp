#include "plugins/autoplay_vision.h"

#include <algorithm>
#include <charconv>

#include "platform/engine/debug_log.h"
#include "platform/engine/screen.h"
#include "plugins/play_view.h"

namespace juggle {
namespace {
AutoplayVision* g_Current = nullptr;
}

bool AutoplaySkill::FromName(std::string_view name, AutoplaySkill& out) {
  // "name@N": the preset with at most N results a second.
  if (const std::size_t at = name.find('@'); at != std::string_view::npos) {
    const std::string_view rate = name.substr(at + 1);
    int n = 0;
    const auto [end, ec] = std::from_chars(rate.data(), rate.data() + rate.size(), n);
    if (ec != std::errc() || end != rate.data() + rate.size() || n <= 0) return false;
    if (!FromName(name.substr(0, at), out)) return false;
    out.maxResultsPerSecond = static_cast<float>(n);
    return true;
  }
  if (name == "expert") {
    out = Expert();
    return true;
  }
  if (name == "human" || name.empty()) {
    out = Human();
    return true;
  }
  return false;
}

AutoplayVision::AutoplayVision(AutoplaySkill skill, std::uint64_t seed)
    : m_Skill(skill), m_Rng(seed * 7919 + 17) {
  m_Text.reserve(512);
  g_Current = this;
}

AutoplayVision::~AutoplayVision() {
  if (g_Current == this) g_Current = nullptr;
}

AutoplayVision* AutoplayVision::Current() { return g_Current; }

void AutoplayVision::Configure() {
  IPlayView* view = PlayView::Get();
  if (!view) return;
  AutoplayBrain::Config c;
  const float half = view->HalfWidth();
  c.footHalfWidth = 0.12f;
  c.footHalfHeight = 0.14f;
  c.groundY = -1.f + c.footHalfHeight + 0.16f;
  c.minX = -half + c.footHalfWidth * 0.6f;
  c.maxX = half - c.footHalfWidth * 0.6f;
  c.footGap = 2.2f * c.footHalfWidth;
  c.gravity = view->Gravity();
  c.wallX = half;
  c.wallBounce = view->WallBounce();
  m_Brain = AutoplayBrain(c);
  m_Configured = true;
}

const AutoplayVision::Snapshot& AutoplayVision::Seen(double time) const {
  // The newest snapshot that is at least the reaction time old (else the oldest kept).
  const double wanted = time - m_Skill.reactionSeconds;
  const Snapshot* best = nullptr;
  for (const Snapshot& s : m_History) {
    if (s.time < 0) continue;
    if (s.time <= wanted + 1e-6 && (!best || s.time > best->time)) best = &s;
  }
  if (!best)
    for (const Snapshot& s : m_History)
      if (s.time >= 0 && (!best || s.time < best->time)) best = &s;
  return best ? *best : m_History[0];
}

void AutoplayVision::Tick(double time, float dt, double realTime) {
  ++m_Frame;
  m_Time = time;
  m_RealTime = realTime;
  IPlayView* view = PlayView::Get();
  if (!view) return;
  if (!m_Configured) Configure();
  Snapshot& snap = m_History[m_Next];
  m_Next = (m_Next + 1) % m_History.size();
  snap.time = time;
  snap.count = view->Balls(snap.balls.data(), static_cast<int>(snap.balls.size()));
  snap.targetCount = view->Targets(snap.targets.data(), static_cast<int>(snap.targets.size()));

  const Snapshot& seen = Seen(time);
  // What the player saw a reaction time ago, carried forward along its flight to now.
  std::array<BallView, 8> now{};
  const float age = static_cast<float>(std::max(0.0, time - seen.time));
  for (int i = 0; i < seen.count; ++i) {
    BallView b = seen.balls[static_cast<std::size_t>(i)];
    b.position += b.velocity * age + Vec2{0, -0.5f * view->Gravity() * age * age};
    b.velocity.y -= view->Gravity() * age;
    now[static_cast<std::size_t>(i)] = b;
  }
  // The feet move in small steps so a long frame does not make them jump.
  float left = dt;
  while (left > 1e-6f) {
    float step = std::min(left, 1.f / 120.f);
    m_Brain.Step(step, now.data(), seen.count, seen.targets.data(), seen.targetCount);
    left -= step;
  }
  SimFoot feet[2];
  for (int i = 0; i < 2; ++i) {
    feet[i].center = m_Brain.Foot(i);
    feet[i].halfSize = {m_Brain.config().footHalfWidth, m_Brain.config().footHalfHeight};
  }
  SimFeet::ShowInPicture(feet, "default");
  Deliver();
}

void AutoplayVision::OnFrame(CommEnum::VisionMode /*mode*/, std::int32_t /*texture*/) {
  // The picture is taken now; the answer leaves after the latency and the rate cap.
  SimFoot feet[2];
  for (int i = 0; i < 2; ++i) {
    feet[i].center = m_Brain.Foot(i);
    feet[i].halfSize = {m_Brain.config().footHalfWidth, m_Brain.config().footHalfHeight};
  }
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  if (m_Skill.dropChance > 0 && unit(m_Rng) < m_Skill.dropChance) feet[0].visible = feet[1].visible = false;
  Vec2 jitter[2];
  // The jitter is given for a screen 960 pixels high, so that a player shakes as much at any window size.
  const float jitter960 = m_Skill.jitterPx * static_cast<float>(Screen::height()) / 960.f;
  for (Vec2& j : jitter) {
    if (jitter960 > 0) {
      std::uniform_real_distribution<float> d(-jitter960, jitter960);
      j = {d(m_Rng), d(m_Rng)};
    }
  }
  if (!PlayView::Get()) {
    m_Text.clear();
  } else {
    SimFeet::WriteResult(feet, jitter, m_Text);
  }
  m_Pending = true;
  m_DueFrame = m_Frame + static_cast<std::uint64_t>(std::max(0, m_Skill.latencyFrames));
  m_DueTime = m_Skill.maxResultsPerSecond > 0 ? m_LastAnswerTime + 1.0 / m_Skill.maxResultsPerSecond : -1e9;
  Deliver();
}

void AutoplayVision::Deliver() {
  // Paced on the real clock: the camera and the player go on while the game is paused.
  if (!m_Pending || m_Frame < m_DueFrame || m_RealTime + 1e-6 < m_DueTime) return;
  m_Pending = false;
  m_LastAnswerTime = m_RealTime;
  ++m_Answered;
  Answer(m_Text);
}

void AutoplayVision::OnStopVision() {
  // A frame still with us is answered at once so the camera can be armed again.
  if (m_Pending) {
    m_Pending = false;
    ++m_Answered;
    Answer(m_Text);
  }
}

}  // namespace juggle
