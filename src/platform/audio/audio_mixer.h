#pragma once
// The game's audio mixer: a tree of groups (Master, with Music and SFX under it) whose volumes are exposed as
// parameters in decibels. A source routed to a group plays at
//   source volume × group gain × Master gain, with gain = 10^(dB / 20).
// Exposed parameters: "MasterVolume", "MusicVolume", "SFXVolume" (0 dB by default, accepted from -80 to +20).
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/object.h"

namespace juggle {

class AudioMixer;

class AudioMixerGroup final : public Object {
 public:
  AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent)
      : m_Mixer(&mixer), m_Name(std::move(name)), m_Parent(parent) {}

  const std::string& name() const { return m_Name; }
  AudioMixer& audioMixer() const { return *m_Mixer; }
  AudioMixerGroup* parent() const { return m_Parent; }
  // This group's own volume.
  float volumeDb() const { return m_VolumeDb; }
  float gain() const { return m_Gain; }
  // The gain of this group times that of every group above it.
  float EffectiveGain() const;

 private:
  friend class AudioMixer;
  AudioMixer* m_Mixer;
  std::string m_Name;
  AudioMixerGroup* m_Parent;
  float m_VolumeDb = 0.0f;
  float m_Gain = 1.0f;
};

class AudioMixer final : public Object {
 public:
  static constexpr float kMinDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;

  explicit AudioMixer(std::string name = "AudioMixer");
  ~AudioMixer() override;

  const std::string& name() const { return m_Name; }

  // Sets an exposed parameter in decibels (clamped to kMinDb..kMaxDb). An unknown name or a value that is not
  // a number is refused: false with an error line.
  bool SetFloat(std::string_view parameter, float decibels);
  // Reads an exposed parameter; false (and out unchanged) for an unknown name.
  bool GetFloat(std::string_view parameter, float& out) const;
  // Puts a parameter back to its default of 0 dB; false for an unknown name.
  bool ClearFloat(std::string_view parameter);

  // Groups by name ("Master", "Music", "SFX"); nullptr for an unknown name.
  AudioMixerGroup* FindGroup(std::string_view name) const;
  AudioMixerGroup& master() const { return *m_Groups[0]; }
  AudioMixerGroup& music() const { return *m_Groups[1]; }
  AudioMixerGroup& sfx() const { return *m_Groups[2]; }

  // Decibels to a linear gain and back.
  static float DbToGain(float decibels);
  static float GainToDb(float gain);

 private:
  struct Parameter {
    const char* name;
    int group;
  };
  static constexpr std::array<Parameter, 3> kParameters{
      {{"MasterVolume", 0}, {"MusicVolume", 1}, {"SFXVolume", 2}}};
  const Parameter* FindParameter(std::string_view name) const;

  std::string m_Name;
  std::array<std::unique_ptr<AudioMixerGroup>, 3> m_Groups;
};

}  // namespace juggle
