/*
 * Builds sine clips and measures rendered interleaved stereo, so a test can compare what it put in
 * with the level and pitch that came out. The measurements step through frames of two samples and
 * can skip a lead-in.
 */
#include "audio_signal.h"

#include <cmath>

namespace juggle::test {

std::unique_ptr<AudioClip> SineClip(std::string name, double hz, double seconds, float amplitude, int rate) {
  // The fraction of a frame is dropped: 0.5 s at 44100 gives 22050 samples.
  const auto n = static_cast<std::size_t>(seconds * rate);
  std::vector<float> samples(n);
  for (std::size_t i = 0; i < n; ++i)
    samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
  return AudioClip::Create(std::move(name), std::move(samples), 1, rate);
}

double Rms(const std::vector<float>& stereo, int channel, std::size_t skipFrames) {
  const std::size_t frames = stereo.size() / 2;
  if (frames <= skipFrames) return 0.0;
  double sum = 0.0;
  for (std::size_t i = skipFrames; i < frames; ++i) {
    const double s = stereo[2 * i + static_cast<std::size_t>(channel)];
    sum += s * s;
  }
  return std::sqrt(sum / static_cast<double>(frames - skipFrames));
}

double DbRatio(double a, double b) { return 20.0 * std::log10(a / b); }

double Frequency(const std::vector<float>& stereo, int rate, int channel, std::size_t skipFrames) {
  const std::size_t frames = stereo.size() / 2;
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t i = skipFrames + 1; i < frames; ++i) {
    const double a = stereo[2 * (i - 1) + static_cast<std::size_t>(channel)];
    const double b = stereo[2 * i + static_cast<std::size_t>(channel)];
    if (a < 0.0 && b >= 0.0) {
      // Straight-line crossing between two frames: a = -1 and b = 3 put it 0.25 of a frame after i
      // - 1.
      const double t = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  // N crossings enclose N - 1 periods, so fewer than two give no frequency.
  return (crossings - 1) / ((last - first) / rate);
}

}  // namespace juggle::test
