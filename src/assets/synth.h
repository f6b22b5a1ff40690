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

// sin(2 pi phase) from a table; phase in cycles, any value.
float Sine(float phase);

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
  void SetCutoff(float cutoffHz, float sampleRate) {
    m_A = 1.0f - std::exp(-kTwoPi * cutoffHz / sampleRate);
  }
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
  void SetFrequency(float hz, float sampleRate) { m_Increment = hz / sampleRate; }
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
      t /= dt;
      return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
      t = (t - 1.0f) / dt;
      return t * t + t + t + 1.0f;
    }
    return 0.0f;
  }
  void Advance() {
    m_Phase += m_Increment;
    if (m_Phase >= 1.0f) m_Phase -= 1.0f;
  }
  float m_Phase = 0.0f, m_Increment = 0.0f;
};

// Attack (linear), decay (exponential towards sustain) and release (exponential) stepped per sample.
class Envelope {
 public:
  Envelope(float sampleRate, float attack, float decay, float sustain, float release);
  // Level for the next sample; `held` is false once the note has been let go.
  float Next(bool held);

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
  float Next();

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
