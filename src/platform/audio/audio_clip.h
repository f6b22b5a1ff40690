#pragma once
// A sound in memory: 32-bit float PCM from -1 to 1, mono or interleaved stereo, at its own sample rate.
// Clips are engine objects, so a Ref<AudioClip> reads null once the clip is gone. The audio system uploads a
// clip to the device on first play (or on Preload) and forgets the upload when the clip is destroyed.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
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
  // A clip whose samples are taken from the asset provider's sound of that name only when they are first
  // needed: when the clip is played, preloaded or read. A sound the provider cannot give then, or that is
  // not a valid clip, leaves the clip empty (it plays nothing), with an error line.
  static std::unique_ptr<AudioClip> OnFirstUse(std::string name);

  ~AudioClip() override;

  const std::string& name() const { return m_Name; }
  int channels() const { return Loaded().m_Channels; }
  int frequency() const { return Loaded().m_Frequency; }
  // Number of sample frames (one sample per channel each).
  std::size_t samples() const {
    const AudioClip& c = Loaded();
    return c.m_Channels > 0 ? c.m_Data.size() / static_cast<std::size_t>(c.m_Channels) : 0;
  }
  // Length in seconds at pitch 1.
  float length() const;
  // Whether the sound was made to loop (music loops); the playing source's own loop flag decides.
  bool loop() const { return Loaded().m_Loop; }
  const std::vector<float>& data() const { return Loaded().m_Data; }
  // False for a clip made OnFirstUse whose samples have not been needed yet.
  bool isLoaded() const { return !m_Deferred || m_LoadDone; }

 private:
  AudioClip(std::string name, std::vector<float> samples, int channels, int frequency, bool loop);
  // The clip with its samples in place (taken from the provider now for a deferred clip).
  const AudioClip& Loaded() const {
    if (m_Deferred) Load();
    return *this;
  }
  void Load() const;

  std::string m_Name;
  // A deferred clip fills these on first use, once.
  mutable std::vector<float> m_Data;
  mutable int m_Channels;
  mutable int m_Frequency;
  mutable bool m_Loop;
  bool m_Deferred = false;
  mutable std::atomic<bool> m_LoadDone = false;
  mutable std::once_flag m_LoadOnce;
};

}  // namespace juggle
