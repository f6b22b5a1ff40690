/*
 * Makes clips either from samples at hand or as a bare name whose samples are fetched on first
 * use. Create holds the checks; FromSound passes through it, and Load through FromSound, so a
 * deferred clip meets the same rules. Load then moves the finished clip's contents into the
 * existing object, which keeps its identity for whoever refers to it.
 */
#include "platform/audio/audio_clip.h"

#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/engine/asset_provider.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

namespace juggle {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency, bool loop)
    : m_Name(std::move(name)),
      m_Data(std::move(samples)),
      m_Channels(channels),
      m_Frequency(frequency),
      m_Loop(loop) {}

AudioClip::~AudioClip() {
  if (AudioSystem* system = AudioSystem::Current()) system->ReleaseClip(*this);
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency, bool loop) {
  if (channels != 1 && channels != 2) {
    Debug::LogError(
        Format("audio: the clip \"{0}\" has {1} channels; give mono or stereo samples", name, channels));
    return nullptr;
  }
  if (frequency <= 0) {
    Debug::LogError(Format("audio: the clip \"{0}\" has the sample rate {1}; give a positive rate in Hz",
                           name, frequency));
    return nullptr;
  }
  // Five samples in stereo leave a remainder of 1 and are refused; an empty list passes. The
  // channel check above also rules out a division by zero here.
  if (samples.size() % static_cast<std::size_t>(channels) != 0) {
    Debug::LogError(
        Format("audio: the clip \"{0}\" has {1} samples, not a whole number of {2}-channel frames", name,
               samples.size(), channels));
    return nullptr;
  }
  // A NaN or infinite sample would poison the whole mix; such samples become silence.
  for (float& s : samples)
    if (!std::isfinite(s)) s = 0.0f;
  return std::unique_ptr<AudioClip>(
      new AudioClip(std::move(name), std::move(samples), channels, frequency, loop));
}

std::unique_ptr<AudioClip> AudioClip::FromSound(std::string name, const SoundData& sound) {
  std::vector<float> samples;
  // Missing samples give an empty clip, which Create accepts as long as the channels and rate are
  // valid.
  if (sound.samples && sound.count > 0) samples.assign(sound.samples, sound.samples + sound.count);
  return Create(std::move(name), std::move(samples), sound.channels, sound.sampleRate, sound.loop);
}

std::unique_ptr<AudioClip> AudioClip::OnFirstUse(std::string name) {
  // Mono at 44100 Hz is a valid placeholder: if loading fails, the clip still reads as empty with
  // length 0.
  std::unique_ptr<AudioClip> clip(new AudioClip(std::move(name), {}, 1, 44100, false));
  clip->m_Deferred = true;
  return clip;
}

void AudioClip::Load() const {
  // Threads that need the clip at the same moment wait for one load. A failed load counts as done
  // too, so it is reported once and not tried again.
  std::call_once(m_LoadOnce, [this] {
    SoundData sound;
    if (!AssetProvider::FindSound(m_Name, sound)) {
      Debug::LogError(
          Format("audio: the sound of the clip \"{0}\" is not available; the clip stays silent", m_Name));
    } else if (std::unique_ptr<AudioClip> made = FromSound(m_Name, sound)) {
      m_Data = std::move(made->m_Data);
      m_Channels = made->m_Channels;
      m_Frequency = made->m_Frequency;
      m_Loop = made->m_Loop;
    }
    m_LoadDone = true;
  });
}

float AudioClip::length() const {
  const int frequency = Loaded().m_Frequency;
  // For example, 88200 stereo samples are 44100 frames, which last one second at 44100 Hz.
  return frequency > 0 ? static_cast<float>(static_cast<double>(samples()) / frequency) : 0.0f;
}

}  // namespace juggle
