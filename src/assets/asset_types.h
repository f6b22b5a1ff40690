#pragma once
#include <cstdint>
#include <vector>

namespace juggle::assets {

// 8-bit RGBA with straight (not premultiplied) alpha, row-major, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Samples from -1 to 1, interleaved when there is more than one channel.
struct Sound {
  int sampleRate = 44100;
  int channels = 1;
  std::vector<float> samples;
  bool loop = false;

  double DurationSeconds() const {
    return channels > 0 && sampleRate > 0
               ? static_cast<double>(samples.size()) / (static_cast<double>(channels) * sampleRate)
               : 0.0;
  }
};

}  // namespace juggle::assets
