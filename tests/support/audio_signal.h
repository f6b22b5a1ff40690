#pragma once
// Test signals and measurements for the audio layer: sine clips, RMS levels and frequency of rendered
// (interleaved stereo) samples.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace juggle::test {

// A mono sine clip of the given frequency, length and peak amplitude.
std::unique_ptr<AudioClip> SineClip(std::string name, double hz, double seconds, float amplitude = 0.5f,
                                    int rate = 44100);

// RMS of one channel of interleaved stereo samples, skipping the first skipFrames frames.
double Rms(const std::vector<float>& stereo, int channel = 0, std::size_t skipFrames = 0);
// Level in decibels of a over b (by RMS).
double DbRatio(double a, double b);
// Frequency of one channel from its rising zero crossings (interpolated), skipping the first frames.
double Frequency(const std::vector<float>& stereo, int rate, int channel = 0, std::size_t skipFrames = 0);

}  // namespace juggle::test
