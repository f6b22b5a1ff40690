/*
 * Keeps three volume groups in a fixed tree, Music and SFX below Master, and sets them by
 * parameter name in decibels. Each change stores the decibels and the matching linear gain
 * together, so reading a gain needs no conversion. A change to Master reaches the other two
 * because EffectiveGain multiplies up the parent chain.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

namespace juggle {

float AudioMixerGroup::EffectiveGain() const {
  float g = m_Gain;
  // Music at -20 dB (gain 0.1) under Master at -20 dB comes out at 0.01, which is -40 dB.
  for (const AudioMixerGroup* p = m_Parent; p; p = p->m_Parent) g *= p->m_Gain;
  return g;
}

AudioMixer::AudioMixer(std::string name) : m_Name(std::move(name)) {
  // Master comes first because the others point to it. The slots must match the group values in
  // kParameters, which serve as indices.
  m_Groups[0] = std::make_unique<AudioMixerGroup>(*this, "Master", nullptr);
  m_Groups[1] = std::make_unique<AudioMixerGroup>(*this, "Music", m_Groups[0].get());
  m_Groups[2] = std::make_unique<AudioMixerGroup>(*this, "SFX", m_Groups[0].get());
}

AudioMixer::~AudioMixer() = default;

float AudioMixer::DbToGain(float decibels) { return std::pow(10.0f, decibels / 20.0f); }

// The logarithm of zero is minus infinity, so a gain of zero or less reads as the lowest volume.
float AudioMixer::GainToDb(float gain) { return gain > 0.0f ? 20.0f * std::log10(gain) : kMinDb; }

const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
  for (const Parameter& p : kParameters)
    if (name == p.name) return &p;
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  const Parameter* p = FindParameter(parameter);
  if (!p) {
    Debug::LogError(Format(
        "audio mixer \"{0}\": no exposed parameter named \"{1}\"; use MasterVolume, MusicVolume or SFXVolume",
        m_Name, parameter));
    return false;
  }
  // A NaN would pass through the clamp below and spread into each gain multiplied with it.
  if (!std::isfinite(decibels)) {
    Debug::LogError(
        Format("audio mixer \"{0}\": {1} was set to {2}, which is not a volume; the value is kept", m_Name,
               parameter, decibels));
    return false;
  }
  AudioMixerGroup& g = *m_Groups[static_cast<std::size_t>(p->group)];
  g.m_VolumeDb = std::clamp(decibels, kMinDb, kMaxDb);
  g.m_Gain = DbToGain(g.m_VolumeDb);
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& out) const {
  const Parameter* p = FindParameter(parameter);
  // An unknown name leaves out untouched.
  if (!p) return false;
  out = m_Groups[static_cast<std::size_t>(p->group)]->m_VolumeDb;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
  const Parameter* p = FindParameter(parameter);
  if (!p) return false;
  AudioMixerGroup& g = *m_Groups[static_cast<std::size_t>(p->group)];
  g.m_VolumeDb = 0.0f;
  g.m_Gain = 1.0f;
  return true;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (const auto& g : m_Groups)
    if (g->name() == name) return g.get();
  return nullptr;
}

}  // namespace juggle
