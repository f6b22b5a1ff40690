/*
 * Runs a small state machine whose clock, m_Time, selects a texture for the target sprite and an
 * offset for the object's scale or position. Play captures the local scale and position as the
 * rest pose, and Apply computes each pose from that capture rather than from the previous frame,
 * so offsets do not accumulate. Update advances the clock, then applies the pose, moves on to the
 * next state or finishes.
 */
#include "platform/widgets/state_player.h"

#include <cmath>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/time.h"

namespace juggle {

void StatePlayer::Awake() {
  if (!target) target = GetComponent<UISprite>();
}

void StatePlayer::AddState(State state) {
  // A replaced state keeps its slot and new ones go to the end, so m_Index stays valid when states
  // are added during play.
  for (State& s : m_States)
    if (s.name == state.name) {
      s = std::move(state);
      return;
    }
  m_States.push_back(std::move(state));
}

void StatePlayer::AddFrameState(std::string name, const std::vector<std::string>& imageNames, float fps,
                                bool loop, std::string next) {
  State s;
  s.name = std::move(name);
  for (const std::string& n : imageNames) s.frames.push_back(Textures::FromImage(n));
  s.framesPerSecond = fps;
  s.loop = loop;
  s.next = std::move(next);
  AddState(std::move(s));
}

void StatePlayer::AddTweenState(std::string name, Tween tween, Vec2 amount, float period, float duration,
                                std::string next) {
  State s;
  s.name = std::move(name);
  s.tween = tween;
  s.amount = amount;
  s.period = period;
  s.duration = duration;
  // Without a positive duration the bounce repeats forever; with one, Update ends the state at
  // that time.
  s.loop = duration <= 0;
  s.next = std::move(next);
  AddState(std::move(s));
}

const StatePlayer::State* StatePlayer::Find(std::string_view name) const {
  for (const State& s : m_States)
    if (s.name == name) return &s;
  return nullptr;
}

bool StatePlayer::HasState(std::string_view name) const { return Find(name) != nullptr; }

void StatePlayer::Rest() {
  if (!m_HaveRest) return;
  transform().SetLocalScale(m_RestScale);
  transform().SetLocalPosition(m_RestPosition);
}

bool StatePlayer::Play(std::string_view name) {
  const State* s = Find(name);
  if (!s) {
    Debug::LogWarning(Format("State '{0}' is not defined on '{1}': add it with AddState before playing it",
                             name, gameObject().name()));
    return false;
  }
  // Undoes a running bounce before the capture below; otherwise a state started mid-bounce would
  // take the stretched scale or shifted position as its rest pose.
  Rest();
  m_RestScale = transform().localScale();
  m_RestPosition = transform().localPosition();
  m_HaveRest = true;
  m_Index = static_cast<int>(s - m_States.data());
  m_Current = s->name;
  m_Time = 0;
  m_Finished = false;
  Apply();
  return true;
}

void StatePlayer::Apply() {
  if (m_Index < 0) return;
  const State& s = m_States[static_cast<std::size_t>(m_Index)];
  if (!s.frames.empty()) {
    const float fps = s.framesPerSecond > 0 ? s.framesPerSecond : 1.f;
    // At 8 frames per second and 0.8 s this gives 6; with four frames a looping state then shows
    // frame 2 and a non-looping one holds frame 3.
    auto frame = static_cast<std::size_t>(m_Time * fps);
    frame = s.loop ? frame % s.frames.size() : std::min(frame, s.frames.size() - 1);
    if (UISprite* sprite = target.get()) sprite->texture = s.frames[frame];
  }
  if (s.tween != Tween::None && s.period > 0) {
    // The absolute value gives one bounce per period: with a period of 0.5 s, b is 0 at 0 s, 1 at
    // 0.25 s and 0 again at 0.5 s.
    const float b = std::fabs(std::sin(3.14159265f * m_Time / s.period));  // 0 at rest, 1 at the top
    if (s.tween == Tween::ScaleBounce)
      transform().SetLocalScale(
          {m_RestScale.x * (1 + s.amount.x * b), m_RestScale.y * (1 + s.amount.y * b), m_RestScale.z});
    else
      transform().SetLocalPosition(
          {m_RestPosition.x + s.amount.x * b, m_RestPosition.y + s.amount.y * b, m_RestPosition.z});
  }
}

void StatePlayer::Update() {
  if (m_Index < 0 || m_Finished) return;
  m_Time += Time::deltaTime();
  const State& s = m_States[static_cast<std::size_t>(m_Index)];
  const float fps = s.framesPerSecond > 0 ? s.framesPerSecond : 1.f;
  // A positive duration wins even over loop. Otherwise a non-looping state lasts as long as its
  // frames (4 frames at 8 per second: 0.5 s), and 0 means it never ends by itself.
  const float length = s.duration > 0
                           ? s.duration
                           : (!s.loop && !s.frames.empty() ? static_cast<float>(s.frames.size()) / fps : 0.f);
  if (length > 0 && m_Time >= length) {
    // A next state that was never added counts as none, and this one simply finishes.
    if (!s.next.empty() && Find(s.next)) {
      const std::string next = s.next;  // Play replaces the current state
      Play(next);
      return;
    }
    // Ends on its last frame, the bounce settled at rest.
    m_Finished = true;
    if (!s.frames.empty())
      if (UISprite* sprite = target.get()) sprite->texture = s.frames.back();
    Rest();
    return;
  }
  Apply();
}

// Only the pose is reset: the clock and the state are kept, so later updates continue an
// unfinished state where it stopped.
void StatePlayer::OnDisable() { Rest(); }

}  // namespace juggle
