#pragma once
// The engine's audio on OpenAL Soft: one device, one context, a fixed pool of voices (OpenAL sources) shared
// by every AudioSource, the clips uploaded as buffers, and the game's AudioMixer.
//
// Device: the default output device, unless the options ask for silence (headless runs, tests) or no output
// device opens (a machine without a sound card). Then OpenAL Soft's loopback device is opened instead: the
// mixing is the same, and at the end of every frame the frame's length of samples is rendered into memory,
// where the last few seconds stay readable (RenderedSamples). If even the loopback device fails, the game
// runs without sound: every call is a no-op, and plays are still written to the play log.
//
// Voices: a clip played by a source holds one voice until it ends or is stopped; each one-shot takes another.
// When all voices are busy, the oldest one-shot is cut. Nothing is allocated per play once the clips are
// uploaded (Resources::LoadClip and Preload upload at load time): a voice keeps its last clip attached when
// it ends, and a play takes a free voice that holds its clip already, since attaching a clip to an OpenAL
// Soft source allocates.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

namespace juggle {

class AudioClip;
class AudioMixer;
class AudioSource;

struct AudioOptions {
  bool silent = false;    // open the loopback device straight away (headless runs, tests)
  bool disabled = false;  // open no device at all: a run without sound
  int sampleRate = 44100;
  int voices = 32;
  double keepSeconds = 2.0;     // rendered samples kept for RenderedSamples()
  bool renderEachFrame = true;  // loopback: EndFrame renders the frame's unscaled length of samples
  std::size_t playLogCapacity = 256;
};

enum class AudioDeviceKind { None, Output, Loopback };

// One play request: a clip started with Play or PlayOneShot.
struct AudioPlayRecord {
  static constexpr std::size_t kNameSize = 64;
  char clip[kNameSize];
  char source[kNameSize];  // the name of the source's game object
  float pitch;
  float volume;  // source volume × one-shot scale, before the mixer
  double time;   // game time of the request
  bool oneShot;
  std::string_view clipName() const { return clip; }
  std::string_view sourceName() const { return source; }
};

class AudioSystem final : public EngineSystem {
 public:
  static constexpr int kChannels = 2;  // the mix is stereo

  explicit AudioSystem(AudioOptions options = {});
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The audio system of this process (the last one constructed and not yet destroyed); nullptr if none.
  static AudioSystem* Current();

  AudioDeviceKind deviceKind() const;
  bool hasDevice() const { return deviceKind() != AudioDeviceKind::None; }
  const std::string& deviceName() const;
  int sampleRate() const;
  AudioMixer& mixer() const { return *m_Mixer; }

  void EndFrame() override;
  void OnQuit() override;

  // Loopback device only (empty otherwise): renders exactly this many sample frames now and returns them,
  // interleaved stereo; they are kept with the rest of the rendered samples as well.
  std::vector<float> RenderSamples(std::size_t frames);
  // The last keepSeconds of rendered samples, oldest first, interleaved stereo.
  std::vector<float> RenderedSamples() const;
  void ClearRendered();
  // Sample frames rendered since the device was opened.
  std::uint64_t RenderedFrameCount() const;

  // The most recent play requests, oldest first (at most playLogCapacity).
  const std::vector<AudioPlayRecord>& PlayLog() const { return m_PlayLog; }
  void ClearPlayLog() { m_PlayLog.clear(); }

  // Uploads a clip to the device now, so that its first play allocates nothing. False on failure.
  bool Preload(const AudioClip& clip);
  std::size_t VoiceCount() const;
  std::size_t ActiveVoiceCount() const;
  // Plays that found no voice (every voice held by a playing clip).
  std::size_t DroppedPlays() const { return m_Dropped; }

  // Used by AudioSource and AudioClip.
  void PlayMain(AudioSource& source, const AudioClip& clip);
  void PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale);
  void StopSource(const AudioSource& source);
  void PauseSource(const AudioSource& source, bool pause);
  bool IsSourcePlaying(const AudioSource& source) const;
  void ReleaseClip(const AudioClip& clip);

 private:
  struct Device;
  void Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot);

  AudioOptions m_Options;
  AudioSystem* m_Previous = nullptr;
  std::unique_ptr<AudioMixer> m_Mixer;
  std::unique_ptr<Device> m_Device;
  std::vector<AudioPlayRecord> m_PlayLog;
  std::size_t m_Dropped = 0;
  double m_FrameDebt = 0.0;
};

}  // namespace juggle
