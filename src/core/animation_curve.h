#pragma once
// A curve set in the scene: keys (time, value) joined by straight lines; before the first key and after the
// last one the curve holds the end values. The default is the straight line from (0, 0) to (1, 1).
#include <array>
#include <cstddef>

#include "platform/engine/math.h"

namespace juggle {

class AnimationCurve {
 public:
  static constexpr std::size_t kMaxKeys = 8;

  struct Key {
    float time = 0;
    float value = 0;
  };

  AnimationCurve() : AnimationCurve(Linear(0, 0, 1, 1)) {}

  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    AnimationCurve c(0);
    c.AddKey(timeStart, valueStart);
    c.AddKey(timeEnd, valueEnd);
    return c;
  }
  static AnimationCurve Constant(float value) {
    AnimationCurve c(0);
    c.AddKey(0, value);
    return c;
  }
  static AnimationCurve Empty() { return AnimationCurve(0); }

  // Inserts a key in time order; false when the curve already holds kMaxKeys keys.
  bool AddKey(float time, float value) {
    if (m_Count == kMaxKeys) return false;
    std::size_t i = m_Count;
    while (i > 0 && m_Keys[i - 1].time > time) {
      m_Keys[i] = m_Keys[i - 1];
      --i;
    }
    m_Keys[i] = Key{time, value};
    ++m_Count;
    return true;
  }
  std::size_t length() const { return m_Count; }
  const Key& operator[](std::size_t i) const { return m_Keys[i]; }

  // The value at time t; 0 for a curve without keys.
  float Evaluate(float t) const {
    if (m_Count == 0) return 0;
    if (t <= m_Keys[0].time) return m_Keys[0].value;
    for (std::size_t i = 1; i < m_Count; ++i) {
      const Key& a = m_Keys[i - 1];
      const Key& b = m_Keys[i];
      if (t <= b.time) {
        const float span = b.time - a.time;
        return span > 0 ? Lerp(a.value, b.value, (t - a.time) / span) : b.value;
      }
    }
    return m_Keys[m_Count - 1].value;
  }

 private:
  explicit AnimationCurve(int) {}
  std::array<Key, kMaxKeys> m_Keys{};
  std::size_t m_Count = 0;
};

}  // namespace juggle
