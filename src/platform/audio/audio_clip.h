#pragma once
// A sound in memory: 32-bit float PCM from -1 to 1, mono or interleaved stereo, at its own sample rate.
// Clips are engine objects, so a Ref<AudioClip> reads null once the clip is gone. The audio system uploads a
// clip to the device on first play (or on Preload) and forgets the upload when the clip is destroyed.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace juggle {

struct SoundData;

class AudioClip final : public Object {
 public:
  // A clip from raw samples (interleaved when channels is 2). Returns nullptr with an error line when the
  // channel count is not 1 or 2, the sample rate is not positive, or the sample count is not a whole number
  // of frames.
  static std::unique_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels,
                                           int frequency, bool loop = false);
  // A clip from a sound of the registered asset provider (the samples are copied).
  static std::unique_ptr<AudioClip> FromSound(std::string name, const SoundData& sound);

  ~AudioClip() override;

  const std::string& name() const { return m_Name; }
  int channels() const { return m_Channels; }
  int frequency() const { return m_Frequency; }
  // Number of sample frames (one sample per channel each).
  std::size_t samples() const {
    return m_Channels > 0 ? m_Data.size() / static_cast<std::size_t>(m_Channels) : 0;
  }
  // Length in seconds at pitch 1.
  float length() const;
  // Whether the sound was made to loop (music loops); the playing source's own loop flag decides.
  bool loop() const { return m_Loop; }
  const std::vector<float>& data() const { return m_Data; }

 private:
  AudioClip(std::string name, std::vector<float> samples, int channels, int frequency, bool loop);

  std::string m_Name;
  std::vector<float> m_Data;
  int m_Channels;
  int m_Frequency;
  bool m_Loop;
};

}  // namespace juggle
