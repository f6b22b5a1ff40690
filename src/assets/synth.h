#pragma once
// Building blocks for the procedural sounds: a table sine, band-limited oscillators, noise, filters,
// envelopes, a plucked string and buffer helpers. Everything is deterministic.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace juggle::assets::synth {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
inline float NoteHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// sin(2 pi phase), phase in cycles (any value that fits an int): a parabola with one refinement step,
// within 0.1 % of the true sine, which is far below what these sounds can reveal.
inline float Sine(float phase) {
  float x = phase - static_cast<float>(static_cast<int>(phase));  // -1 .. 1
  x -= x > 0.5f ? 1.0f : 0.0f;
  x += x < -0.5f ? 1.0f : 0.0f;  // -0.5 .. 0.5
  const float y = 8.0f * x - 16.0f * x * std::abs(x);
  return 0.225f * (y * std::abs(y) - y) + y;
}

// A sine oscillator of fixed frequency that turns a unit vector a little each sample: sin and cos of the
// phase for a few multiplications, and its harmonics from them.
class Rotor {
 public:
  Rotor(float hz, float sampleRate)
      : m_StepCos(std::cos(kTwoPi * hz / sampleRate)), m_StepSin(std::sin(kTwoPi * hz / sampleRate)) {}
  // Advances one sample; Sin() and Cos() then give the new phase.
  void Step() {
    const float c = m_Cos * m_StepCos - m_Sin * m_StepSin;
    m_Sin = m_Sin * m_StepCos + m_Cos * m_StepSin;
    m_Cos = c;
    if (++m_Count == 512) {
      // Keep the vector on the unit circle against rounding.
      m_Count = 0;
      const float k = 1.5f - 0.5f * (m_Cos * m_Cos + m_Sin * m_Sin);
      m_Cos *= k;
      m_Sin *= k;
    }
  }
  float Sin() const { return m_Sin; }
  float Cos() const { return m_Cos; }
  float Sin2() const { return 2.0f * m_Sin * m_Cos; }
  float Sin3() const { return m_Sin * (3.0f - 4.0f * m_Sin * m_Sin); }

 private:
  float m_StepCos, m_StepSin;
  float m_Cos = 1.0f, m_Sin = 0.0f;
  int m_Count = 0;
};

// xorshift32: white noise and uniform numbers from a fixed seed.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : m_State(seed ? seed : 0x9E3779B9U) {}
  std::uint32_t NextInt() {
    m_State ^= m_State << 13;
    m_State ^= m_State >> 17;
    m_State ^= m_State << 5;
    return m_State;
  }
  // -1 .. 1
  float Next() { return static_cast<float>(static_cast<std::int32_t>(NextInt())) * (1.0f / 2147483648.0f); }
  // 0 .. 1
  float Uniform() { return static_cast<float>(NextInt() >> 8) * (1.0f / 16777216.0f); }

 private:
  std::uint32_t m_State;
};

// One-pole low-pass; High() gives the matching high-pass of the last input.
class OnePole {
 public:
  OnePole(float cutoffHz, float sampleRate) { SetCutoff(cutoffHz, sampleRate); }
  void SetCutoff(float cutoffHz, float sampleRate) { m_A = 1.0f - std::exp(-kTwoPi * cutoffHz / sampleRate); }
  float Low(float x) {
    m_Y += m_A * (x - m_Y);
    m_X = x;
    return m_Y;
  }
  float High(float x) { return x - Low(x); }

 private:
  float m_A = 0.0f, m_Y = 0.0f, m_X = 0.0f;
};

// Chamberlin state-variable filter: low, band and high outputs of one step.
class StateVariable {
 public:
  void Set(float cutoffHz, float q, float sampleRate) {
    m_F = 2.0f * std::sin(std::numbers::pi_v<float> * std::min(cutoffHz, sampleRate * 0.2f) / sampleRate);
    m_Damp = 1.0f / q;
  }
  void Step(float x) {
    m_Low += m_F * m_Band;
    m_High = x - m_Low - m_Damp * m_Band;
    m_Band += m_F * m_High;
  }
  float Low() const { return m_Low; }
  float Band() const { return m_Band; }
  float High() const { return m_High; }

 private:
  float m_F = 0.1f, m_Damp = 1.0f, m_Low = 0.0f, m_Band = 0.0f, m_High = 0.0f;
};

// Band-limited (PolyBLEP) saw and square oscillator.
class BlepOscillator {
 public:
  void SetFrequency(float hz, float sampleRate) {
    m_Increment = hz / sampleRate;
    m_InverseIncrement = 1.0f / m_Increment;
  }
  float Saw() {
    const float out = 2.0f * m_Phase - 1.0f - Blep(m_Phase);
    Advance();
    return out;
  }
  float Square(float width = 0.5f) {
    float shifted = m_Phase + (1.0f - width);
    if (shifted >= 1.0f) shifted -= 1.0f;
    const float out = (m_Phase < width ? 1.0f : -1.0f) + Blep(m_Phase) - Blep(shifted);
    Advance();
    return out;
  }

 private:
  float Blep(float t) const {
    const float dt = m_Increment;
    if (t < dt) {
      t *= m_InverseIncrement;
      return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
      t = (t - 1.0f) * m_InverseIncrement;
      return t * t + t + t + 1.0f;
    }
    return 0.0f;
  }
  void Advance() {
    m_Phase += m_Increment;
    if (m_Phase >= 1.0f) m_Phase -= 1.0f;
  }
  float m_Phase = 0.0f, m_Increment = 0.0f, m_InverseIncrement = 0.0f;
};

// Exponential decay stepped per sample: starts at 1 and falls by a factor e every `seconds`.
class Decay {
 public:
  Decay(float seconds, float sampleRate) : m_Coef(std::exp(-1.0f / (seconds * sampleRate))) {}
  float Next() {
    const float v = m_Value;
    m_Value *= m_Coef;
    return v;
  }

 private:
  float m_Coef;
  float m_Value = 1.0f;
};

// Attack (linear), decay (exponential towards sustain) and release (exponential) stepped per sample.
class Envelope {
 public:
  Envelope(float sampleRate, float attack, float decay, float sustain, float release);
  // Level for the next sample; `held` is false once the note has been let go.
  float Next(bool held) {
    if (!held) {
      m_Attacking = false;
      m_Level *= m_ReleaseCoef;
    } else if (m_Attacking) {
      m_Level += m_AttackStep;
      if (m_Level >= 1.0f) {
        m_Level = 1.0f;
        m_Attacking = false;
      }
    } else {
      m_Level = m_Sustain + (m_Level - m_Sustain) * m_DecayCoef;
    }
    return m_Level;
  }

 private:
  float m_Level = 0.0f;
  float m_AttackStep;
  float m_DecayCoef;
  float m_ReleaseCoef;
  float m_Sustain;
  bool m_Attacking = true;
};

// Karplus-Strong plucked string with a fractional delay so that high notes stay in tune.
class PluckedString {
 public:
  PluckedString(float hz, float sampleRate, float decaySeconds, float brightness, std::uint32_t seed);
  float Next() {
    const std::size_t n = m_Line.size();
    const std::size_t r1 = m_Read == 0 ? n - 1 : m_Read - 1;
    const std::size_t r2 = r1 == 0 ? n - 1 : r1 - 1;
    const float d0 = m_Line[m_Read], d1 = m_Line[r1], d2 = m_Line[r2];
    const float s0 = d0 + (d1 - d0) * m_Frac;  // `delay` back
    const float s1 = d1 + (d2 - d1) * m_Frac;  // `delay + 1` back
    const float out = m_Feedback * 0.5f * (s0 + s1);
    m_Line[m_Write] = out;
    if (++m_Write == n) m_Write = 0;
    if (++m_Read == n) m_Read = 0;
    return out;
  }

 private:
  std::vector<float> m_Line;
  std::size_t m_Write = 0;
  std::size_t m_Read = 0;  // m_Write minus the whole part of the delay
  float m_Frac = 0.0f;     // fractional part of the delay
  float m_Feedback = 0.0f;
};

// Scales so that the largest magnitude equals `peak` (silence stays silence).
void NormalizePeak(std::vector<float>& samples, float peak);
// Fades the first and last samples in and out with a raised cosine, so the sound neither starts nor ends
// with a click.
void FadeEdges(std::vector<float>& samples, float sampleRate, float fadeInSeconds, float fadeOutSeconds);
// Soft saturation that keeps small signals linear.
inline float SoftClip(float x) { return x / (1.0f + std::abs(x)); }

}  // namespace juggle::assets::synth
