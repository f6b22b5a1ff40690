#include "assets/synth.h"

#include <algorithm>
#include <array>

namespace juggle::assets::synth {

namespace {

constexpr int kTableSize = 4096;

struct SineTable {
  std::array<float, kTableSize + 1> values{};
  SineTable() {
    for (int i = 0; i <= kTableSize; ++i)
      values[static_cast<std::size_t>(i)] =
          static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kTableSize));
  }
};

}  // namespace

float Sine(float phase) {
  static const SineTable table;
  const float x = (phase - std::floor(phase)) * kTableSize;
  const int i = std::min(static_cast<int>(x), kTableSize - 1);
  const float t = x - static_cast<float>(i);
  const float a = table.values[static_cast<std::size_t>(i)], b = table.values[static_cast<std::size_t>(i) + 1];
  return a + (b - a) * t;
}

Envelope::Envelope(float sampleRate, float attack, float decay, float sustain, float release)
    : m_AttackStep(attack > 0.0f ? 1.0f / (attack * sampleRate) : 1.0f),
      m_DecayCoef(std::exp(-1.0f / (std::max(decay, 1e-4f) * sampleRate))),
      m_ReleaseCoef(std::exp(-1.0f / (std::max(release, 1e-4f) * sampleRate))),
      m_Sustain(sustain) {}

float Envelope::Next(bool held) {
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

PluckedString::PluckedString(float hz, float sampleRate, float decaySeconds, float brightness,
                             std::uint32_t seed) {
  // The loop reads the line `delay` and `delay + 1` samples back and averages them; the average adds half a
  // sample, so the loop is exactly one period long and high notes stay in tune.
  const float period = sampleRate / hz;
  const float delay = std::max(period - 0.5f, 1.0f);
  const auto whole = static_cast<std::size_t>(delay);
  m_Frac = delay - static_cast<float>(whole);
  m_Line.assign(whole + 3, 0.0f);
  // The string starts as a burst of noise, softened by `brightness` (0 dull .. 1 bright).
  Noise noise(seed);
  OnePole soften(200.0f + 7000.0f * brightness, sampleRate);
  float mean = 0.0f;
  for (float& v : m_Line) {
    v = soften.Low(noise.Next());
    mean += v;
  }
  mean /= static_cast<float>(m_Line.size());
  float peak = 1e-6f;
  for (float& v : m_Line) {
    v -= mean;
    peak = std::max(peak, std::abs(v));
  }
  for (float& v : m_Line) v /= peak;
  m_Feedback = std::pow(0.001f, 1.0f / (std::max(decaySeconds, 0.01f) * hz));
  m_Write = 0;
  m_Read = m_Line.size() - whole;
}

float PluckedString::Next() {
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

void NormalizePeak(std::vector<float>& samples, float peak) {
  float largest = 0.0f;
  for (float v : samples) largest = std::max(largest, std::abs(v));
  if (largest <= 0.0f) return;
  const float k = peak / largest;
  for (float& v : samples) v *= k;
}

void FadeEdges(std::vector<float>& samples, float sampleRate, float fadeInSeconds, float fadeOutSeconds) {
  const std::size_t n = samples.size();
  const auto fadeIn = std::min(n, static_cast<std::size_t>(fadeInSeconds * sampleRate));
  const auto fadeOut = std::min(n, static_cast<std::size_t>(fadeOutSeconds * sampleRate));
  for (std::size_t i = 0; i < fadeIn; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(fadeIn);
    samples[i] *= 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
  }
  for (std::size_t i = 0; i < fadeOut; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(fadeOut);
    samples[n - 1 - i] *= 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
  }
}

}  // namespace juggle::assets::synth
