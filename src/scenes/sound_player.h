#pragma once
// The sound player object every scene brings: "Sound Player" with the SoundManager, its three sources
// ("PitchedSfxSource", "SfxSource", "MusicSource") and the clips of the asset library. Only the first one
// registers and lives on across scene loads; later copies are destroyed by the singleton rule.
namespace juggle {

class SoundManager;

// Builds the sound player at the root of the scene being built (or the active scene). Its set-up runs once
// the object is complete: at once outside a scene load, with the scene's other objects during one.
SoundManager& CreateSoundPlayer();

// The registered sound player, or a new one when there is none yet.
SoundManager& EnsureSoundPlayer();

}  // namespace juggle
