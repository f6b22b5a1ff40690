#pragma once
// The instruments of the jingles and music loops. Each note is rendered into a buffer at a sample offset;
// a looping buffer wraps a note's tail round to its start, so the loop joins without a seam.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace juggle::assets::synth {

enum class Instrument {
  Bass,   // round electric bass
  Pluck,  // plucked string (chords and arpeggios)
  Bell,   // soft FM bell / marimba
  Lead,   // mellow square lead with vibrato
  Brass,  // filtered saw with a "wah" filter envelope
  Kick,
  Snare,
  Clap,
  Hat,  // closed hi-hat
  OpenHat,
  Shaker,
};

struct NoteEvent {
  Instrument instrument;
  std::size_t startSample;
  float heldSeconds;   // how long the note is held before its release
  float hz;            // pitch (ignored by the drums)
  float velocity;      // 0..1
  std::uint32_t seed;  // noise seed of this note
};

// Length of the tail after release, in seconds.
float TailSeconds(Instrument instrument);

// Adds the note into `out`. With `wrap`, samples past the end continue at the start.
void AddNote(std::vector<float>& out, float sampleRate, const NoteEvent& note, bool wrap);

}  // namespace juggle::assets::synth
