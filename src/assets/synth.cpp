#include "assets/synth.h"

#include <algorithm>

namespace juggle::assets::synth {

Envelope::Envelope(float sampleRate, float attack, float decay, float sustain, float release)
    : m_AttackStep(attack > 0.0f ? 1.0f / (attack * sampleRate) : 1.0f),
      m_DecayCoef(std::exp(-1.0f / (std::max(decay, 1e-4f) * sampleRate))),
      m_ReleaseCoef(std::exp(-1.0f / (std::max(release, 1e-4f) * sampleRate))),
      m_Sustain(sustain) {}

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
