/*
 * Moves the two volumes from the stored settings to the sliders, from each slider move to the
 * mixer, and back to storage when the screen is destroyed. The member values hold the positions in
 * between, so a move is heard at once but is not written to the settings before OnDestroy.
 */
#include "core/settings_manager.h"

#include "core/sound_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/resources.h"
#include "platform/engine/math.h"
#include "platform/engine/scene.h"
#include "platform/storage/player_prefs.h"
#include "platform/widgets/ui_slider.h"

namespace juggle {

void SettingsManager::Awake() {
  m_MusicValue = PlayerPrefs::GetFloatClamped(PLAYERPREF_MUSICVOLUME, DEFAULT_VOLUME, 0.0f, 1.0f);
  m_SFXValue = PlayerPrefs::GetFloatClamped(PLAYERPREF_SFXVOLUME, DEFAULT_VOLUME, 0.0f, 1.0f);
  // A slider whose value changes here raises its handler, as a move by the player would.
  if (UISlider* music = _UISlider_MusicVolume.get()) music->SetValue(m_MusicValue);
  if (UISlider* sfx = _UISlider_SFXVolume.get()) sfx->SetValue(m_SFXValue);
  Initialize();
}

void SettingsManager::OnMusicVolumeChanged(float val) {
  m_MusicValue = val;
  AudioVolumes::SetVolume(AUDIOPARAM_MUSICVOLUME, val);
}

// The mixer gets the new volume before the test clip starts, so the clip is played at the level
// just chosen.
void SettingsManager::OnSFXVolumeChanged(float val) {
  m_SFXValue = val;
  AudioVolumes::SetVolume(AUDIOPARAM_SFXVOLUME, val);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayOneShot(sfxTestClip.get());
}

void SettingsManager::OnClickBack() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayButtonDown();
  SceneManager::LoadScene("Splash", LoadSceneMode::Single);
}

void SettingsManager::OnDestroy() {
  // A slider that still exists has the last word; otherwise the value recorded by Awake or the
  // handler is stored.
  if (const UISlider* music = _UISlider_MusicVolume.get()) m_MusicValue = music->value();
  if (const UISlider* sfx = _UISlider_SFXVolume.get()) m_SFXValue = sfx->value();
  PlayerPrefs::SetFloat(PLAYERPREF_MUSICVOLUME, m_MusicValue);
  PlayerPrefs::SetFloat(PLAYERPREF_SFXVOLUME, m_SFXValue);
}

}  // namespace juggle
