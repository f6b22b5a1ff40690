#pragma once
// Plays named states on an object (the mascot's "Idle", "Hi", "Win", "Lose"): each state shows a list of
// sprite frames and/or a procedural tween of the object's scale or position (a bounce), for a while or
// forever, and may go on to another state when it ends.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/render/texture.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle {

class StatePlayer : public Behaviour {
 public:
  enum class Tween : std::uint8_t { None, ScaleBounce, PositionBounce };

  struct State {
    std::string name;
    std::vector<TextureHandle> frames;  // shown in turn on the target sprite (none: the sprite is left alone)
    float framesPerSecond = 8.f;
    bool loop = true;  // frames and tween repeat; otherwise the state ends after duration
    Tween tween = Tween::None;
    // ScaleBounce: the rest scale grows by amount.x, amount.y (fractions) at the top of each bounce;
    // PositionBounce: the rest position moves by amount (local units).
    Vec2 amount{0.1f, 0.1f};
    float period = 0.5f;  // seconds per bounce
    float duration = 0;   // seconds (0: the frames' length, or forever when looping)
    std::string next;     // the state that follows when this one ends ("": stay on the last frame)
  };

  Ref<UISprite> target;  // default: the sprite on this object

  // Adds or replaces a state.
  void AddState(State state);
  // A state of frames from the asset library's images.
  void AddFrameState(std::string name, const std::vector<std::string>& imageNames, float framesPerSecond,
                     bool loop, std::string next = {});
  // A state that only bounces.
  void AddTweenState(std::string name, Tween tween, Vec2 amount, float period, float duration = 0,
                     std::string next = {});
  bool HasState(std::string_view name) const;

  // Starts the state from its beginning (also when it is the current one). An unknown name is refused with a
  // warning and nothing changes.
  bool Play(std::string_view name);
  const std::string& currentState() const { return m_Current; }
  // Whether the current state has ended (and stays on its last frame).
  bool finished() const { return m_Finished; }
  float stateTime() const { return m_Time; }

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  const State* Find(std::string_view name) const;
  void Apply();
  void Rest();

  std::vector<State> m_States;
  std::string m_Current;
  int m_Index = -1;
  float m_Time = 0;
  bool m_Finished = false;
  bool m_HaveRest = false;
  Vec3 m_RestScale{1, 1, 1}, m_RestPosition;
};

}  // namespace juggle
