/*
 * Renders four pieces of background music note by note and stores each finished loop in the asset
 * set under its own name. Each generator owns a LoopBuilder, places bass, chords, tune and drums
 * on it in beats, and ends with Finish, which folds in the echo, sets the level and gives the
 * samples away. Dry notes and echoed notes gather in two buffers of equal length that are joined
 * only at that last step. A running seed passes from note to note, so the order of the calls is
 * part of the result.
 */
#include "assets/music.h"

#include <array>
#include <initializer_list>

#include "assets/instruments.h"
#include "assets/synth.h"

namespace juggle::assets {

namespace {

using synth::Instrument;

constexpr float kMusicRate = 22050.0f;
constexpr float kMusicPeak = 0.85f;

// A loop of whole bars: notes are placed in beats and their tails wrap round to the start, so the end
// joins the beginning seamlessly. Notes sent to the echo bus also get a circular echo.
class LoopBuilder {
 public:
  // The loop length is rounded to whole samples: 16 beats at 124 beats per minute last 7.742
  // seconds, which gives 170710 samples. `bpm` and `beats` must be above zero, because the buffer
  // length is later used as a divisor.
  LoopBuilder(float bpm, int beats, std::uint32_t seed)
      : m_SecondsPerBeat(60.0f / bpm),
        m_Main(static_cast<std::size_t>(static_cast<float>(beats) * 60.0f / bpm * kMusicRate + 0.5f), 0.0f),
        m_Echo(m_Main.size(), 0.0f),
        m_Seed(seed) {}

  void Note(Instrument instrument, float beat, float beats, float midi, float velocity, bool echo = false) {
    // The start is turned into a sample index while the length becomes seconds. Each note also
    // takes the next seed, so inserting, removing or reordering a note changes the seed of all
    // notes placed after it.
    const synth::NoteEvent note{instrument,          SampleAt(beat), beats * m_SecondsPerBeat,
                                synth::NoteHz(midi), velocity,       NextSeed()};
    // Echoed notes are rendered once, into the echo bus, which is mixed in dry as well.
    synth::AddNote(echo ? m_Echo : m_Main, kMusicRate, note, true);
  }
  // Hits go through Note with a length of zero and a fixed pitch of 60, and leave `echo` at its
  // default, so drums land on the dry bus.
  void Drum(Instrument instrument, float beat, float velocity) {
    Note(instrument, beat, 0.0f, 60.0f, velocity);
  }

  // Every bar of `bars`, the drum hits of `pattern` (beat within the bar, velocity).
  void DrumPattern(Instrument instrument, int bars, std::initializer_list<std::pair<float, float>> pattern) {
    // Bars are four beats long, so a hit at 2.5 in bar 2 is placed at beat 10.5 of the loop.
    for (int bar = 0; bar < bars; ++bar)
      for (const auto& [beat, velocity] : pattern)
        Drum(instrument, static_cast<float>(bar) * 4.0f + beat, velocity);
  }

  // Mixes in the echo (`delayBeats` apart, each repeat `feedback` as loud) and normalises.
  Sound Finish(float delayBeats, float feedback, float mix) {
    const std::size_t n = m_Main.size();
    // The remainder keeps the delay below one loop length, which the wrapped index below relies
    // on. At 124 beats per minute a delay of 0.75 beats is 8002 samples.
    const auto delay = static_cast<std::size_t>(delayBeats * m_SecondsPerBeat * kMusicRate) % n;
    if (delay > 0) {
      // y[i] = x[i] + feedback * y[i - delay], round the loop: a few passes settle the repeats that cross
      // the join.
      std::vector<float> wet(n, 0.0f);
      // In the first pass the opening `delay` samples read wet values from the end of the loop
      // that are still zero. Each further pass brings in the repeats that cross the join from one
      // more round. This settles only while `feedback` is below 1.
      for (int pass = 0; pass < 4; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
          const std::size_t from = i >= delay ? i - delay : i + n - delay;
          // The first repeat is already scaled by `feedback`: at 0.35 the repeats have levels
          // 0.35, 0.1225 and so on, before `mix` is applied.
          wet[i] = feedback * (m_Echo[from] + wet[from]);
        }
      }
      for (std::size_t i = 0; i < n; ++i) m_Main[i] += m_Echo[i] + mix * wet[i];
    } else {
      // Even without a delay the echo bus has to be added, since notes sent there exist nowhere
      // else.
      for (std::size_t i = 0; i < n; ++i) m_Main[i] += m_Echo[i];
    }
    // The level is set after both buses are summed, so that overlapping notes and echoes count
    // towards the peak.
    synth::NormalizePeak(m_Main, kMusicPeak);
    Sound sound;
    sound.sampleRate = static_cast<int>(kMusicRate);
    sound.channels = 1;
    sound.loop = true;
    // The buffer is moved out, not copied, so the builder is used up: Finish must be the last call
    // on it.
    sound.samples = std::move(m_Main);
    return sound;
  }

 private:
  // A position that rounds to the loop length or beyond wraps round: beat 16 of a 16-beat loop
  // becomes sample 0. `beat` must not be negative, as converting a negative float to an unsigned
  // index is undefined.
  std::size_t SampleAt(float beat) const {
    return static_cast<std::size_t>(beat * m_SecondsPerBeat * kMusicRate + 0.5f) % m_Main.size();
  }
  // Unsigned arithmetic wraps at 2^32 by definition. With this multiplier and increment the
  // sequence visits each 32-bit value once before it repeats, whatever the start seed.
  std::uint32_t NextSeed() { return m_Seed = m_Seed * 1664525U + 1013904223U; }

  float m_SecondsPerBeat;
  std::vector<float> m_Main;
  // Must stay declared after m_Main, because members are initialised in declaration order and this
  // one takes its size from m_Main.
  std::vector<float> m_Echo;
  std::uint32_t m_Seed;
};

// One note of a tune. `beat` counts from the start of the loop, not of the bar, and `length` is in
// beats too.
struct Step {
  float beat;
  float length;
  float midi;
};

void Melody(LoopBuilder& loop, Instrument instrument, std::initializer_list<Step> steps, float velocity,
            bool echo) {
  for (const Step& s : steps) loop.Note(instrument, s.beat, s.length, s.midi, velocity, echo);
}

// Chord tones played in `order` (indices into the chord) on every `step` beats of one bar.
void Arpeggio(LoopBuilder& loop, int bar, std::initializer_list<float> chord,
              std::initializer_list<int> order, float step, float velocity) {
  // Copied into a vector because an initializer list cannot be indexed.
  const std::vector<float> tones(chord);
  float beat = static_cast<float>(bar) * 4.0f;
  for (int index : order) {
    // Each tone sounds for 80% of its step, leaving a small gap before the next. Indices past the
    // last tone wrap round, so `chord` must not be empty. The bar is filled when the number of
    // indices times `step` is 4, as with 8 steps of 0.5.
    loop.Note(Instrument::Pluck, beat, step * 0.8f, tones[static_cast<std::size_t>(index) % tones.size()],
              velocity);
    beat += step;
  }
}

}  // namespace

// Upbeat play music: C - G - Am - F at 124 beats per minute, four bars.
void GenerateGameMusic(AssetSet& into) {
  LoopBuilder loop(124.0f, 16, 0x6A3E11U);
  const std::array<std::array<float, 3>, 4> stabs{{{64, 67, 72}, {62, 67, 71}, {64, 69, 72}, {65, 69, 72}}};
  const std::array<float, 4> roots{36, 43, 45, 41};
  // Semitones above the bar's root for eight half-beat steps: 12 is an octave and 7 a fifth. In
  // bar 1, step 5 plays 43 + 7 = 50.
  const std::array<float, 8> bassLine{0, 0, 12, 0, 0, 7, 12, 0};
  for (int bar = 0; bar < 4; ++bar) {
    const float b0 = static_cast<float>(bar) * 4.0f;
    for (int k = 0; k < 8; ++k)
      loop.Note(Instrument::Bass, b0 + 0.5f * static_cast<float>(k), 0.35f,
                roots[static_cast<std::size_t>(bar)] + bassLine[static_cast<std::size_t>(k)],
                k % 2 == 0 ? 0.85f : 0.65f);
    // The chords fall between the beats, in the gaps left by the kick and clap on the beat.
    for (float off : {0.5f, 1.5f, 2.5f, 3.5f})
      for (float tone : stabs[static_cast<std::size_t>(bar)])
        loop.Note(Instrument::Pluck, b0 + off, 0.22f, tone, 0.42f);
  }
  Melody(loop, Instrument::Lead,
         {{0, .5f, 76},    {.5f, .5f, 79},   {1, .5f, 84},  {1.5f, .5f, 83},  {2, 1, 79},
          {3, .5f, 76},    {3.5f, .5f, 79},  {4, .5f, 83},  {4.5f, .5f, 81},  {5, 1, 79},
          {6, .5f, 74},    {6.5f, .5f, 79},  {7, 1, 83},    {8, .5f, 81},     {8.5f, .5f, 84},
          {9, .5f, 88},    {9.5f, .5f, 84},  {10, 1, 81},   {11, .5f, 79},    {11.5f, .5f, 76},
          {12, .5f, 77},   {12.5f, .5f, 81}, {13, .5f, 84}, {13.5f, .5f, 81}, {14, 1.5f, 79},
          {15.5f, .5f, 74}},
         0.8f, true);
  loop.DrumPattern(Instrument::Kick, 4, {{0.0f, 1.0f}, {2.0f, 1.0f}, {2.5f, 0.6f}});
  loop.DrumPattern(Instrument::Clap, 4, {{1.0f, 0.8f}, {3.0f, 0.8f}});
  // The closed hat leaves out 3.5, where the open hat plays instead.
  loop.DrumPattern(
      Instrument::Hat, 4,
      {{0.0f, 0.3f}, {0.5f, 0.6f}, {1.0f, 0.3f}, {1.5f, 0.6f}, {2.0f, 0.3f}, {2.5f, 0.6f}, {3.0f, 0.3f}});
  loop.DrumPattern(Instrument::OpenHat, 4, {{3.5f, 0.35f}});
  into.sounds["music_game"] = loop.Finish(0.75f, 0.35f, 0.5f);
}

// Relaxed menu music: Fmaj7 - Em7 - Dm7 - G7 at 116 beats per minute, plucked arpeggios and a bell tune.
void GenerateMenuMusic(AssetSet& into) {
  LoopBuilder loop(116.0f, 16, 0x1B7C5DU);
  const std::array<float, 4> roots{41, 40, 38, 43};
  for (int bar = 0; bar < 4; ++bar) {
    const float b0 = static_cast<float>(bar) * 4.0f;
    const float r = roots[static_cast<std::size_t>(bar)];
    // Root, fifth and octave in turn, each softer than the one before.
    loop.Note(Instrument::Bass, b0, 1.7f, r, 0.8f);
    loop.Note(Instrument::Bass, b0 + 2.0f, 1.2f, r + 7.0f, 0.6f);
    loop.Note(Instrument::Bass, b0 + 3.5f, 0.4f, r + 12.0f, 0.5f);
  }
  // The numbers behind the list live as long as `order` does, so it can be handed to all four
  // calls; a copy that outlived it would dangle.
  const std::initializer_list<int> order{0, 1, 2, 3, 2, 1, 2, 3};
  Arpeggio(loop, 0, {65, 69, 72, 76}, order, 0.5f, 0.4f);
  Arpeggio(loop, 1, {64, 67, 71, 74}, order, 0.5f, 0.4f);
  Arpeggio(loop, 2, {62, 65, 69, 72}, order, 0.5f, 0.4f);
  Arpeggio(loop, 3, {67, 71, 74, 77}, order, 0.5f, 0.4f);
  Melody(loop, Instrument::Bell,
         {{0, 1, 81},
          {1, .5f, 79},
          {1.5f, .5f, 77},
          {2, 2, 76},
          {4, 1, 79},
          {5, .5f, 76},
          {5.5f, .5f, 74},
          {6, 2, 71},
          {8, 1, 77},
          {9, .5f, 76},
          {9.5f, .5f, 74},
          {10, 1, 72},
          {11, 1, 74},
          {12, 1.5f, 79},
          {13.5f, .5f, 77},
          {14, 1, 74},
          {15, 1, 71}},
         0.75f, true);
  loop.DrumPattern(Instrument::Kick, 4, {{0.0f, 0.75f}, {2.5f, 0.55f}});
  loop.DrumPattern(Instrument::Clap, 4, {{1.0f, 0.3f}, {3.0f, 0.3f}});
  loop.DrumPattern(Instrument::Shaker, 4,
                   {{0.0f, 0.3f},
                    {0.5f, 0.5f},
                    {1.0f, 0.3f},
                    {1.5f, 0.5f},
                    {2.0f, 0.3f},
                    {2.5f, 0.5f},
                    {3.0f, 0.3f},
                    {3.5f, 0.5f}});
  into.sounds["music_menu"] = loop.Finish(0.75f, 0.3f, 0.45f);
}

// The bonus level's waiting music: Am - F - C - G at 128 beats per minute, a bell hook over arpeggios.
void GenerateBonusLoopMusic(AssetSet& into) {
  LoopBuilder loop(128.0f, 16, 0x5E2A93U);
  const std::array<float, 4> roots{45, 41, 36, 43};
  const std::array<std::array<float, 4>, 4> hooks{
      {{81, 84, 88, 84}, {81, 84, 89, 84}, {79, 84, 88, 84}, {79, 83, 86, 83}}};
  for (int bar = 0; bar < 4; ++bar) {
    const float b0 = static_cast<float>(bar) * 4.0f;
    const float r = roots[static_cast<std::size_t>(bar)];
    // The exact comparison with 0.0f is sound because the beats are literals, not sums. It accents
    // the first note of the bar.
    for (float beat : {0.0f, 1.5f, 2.0f, 3.0f})
      loop.Note(Instrument::Bass, b0 + beat, 0.4f, r, beat == 0.0f ? 0.85f : 0.65f);
    // The hook fills only the first two beats of each bar, so its echoes can be heard in the rest.
    for (int k = 0; k < 4; ++k)
      loop.Note(Instrument::Bell, b0 + 0.5f * static_cast<float>(k), 0.4f,
                hooks[static_cast<std::size_t>(bar)][static_cast<std::size_t>(k)], 0.7f, true);
  }
  const std::initializer_list<int> order{0, 1, 2, 1, 0, 1, 2, 1};
  Arpeggio(loop, 0, {57, 60, 64}, order, 0.5f, 0.35f);
  Arpeggio(loop, 1, {53, 57, 60}, order, 0.5f, 0.35f);
  Arpeggio(loop, 2, {55, 60, 64}, order, 0.5f, 0.35f);
  Arpeggio(loop, 3, {55, 59, 62}, order, 0.5f, 0.35f);
  loop.DrumPattern(Instrument::Kick, 4, {{0.0f, 0.9f}, {2.0f, 0.9f}});
  loop.DrumPattern(Instrument::Snare, 4, {{1.0f, 0.45f}, {3.0f, 0.55f}});
  loop.DrumPattern(Instrument::Hat, 4,
                   {{0.5f, 0.5f}, {1.5f, 0.5f}, {2.5f, 0.5f}, {3.5f, 0.5f}, {0.0f, 0.2f}, {2.0f, 0.2f}});
  loop.DrumPattern(Instrument::Shaker, 4,
                   {{0.25f, 0.3f},
                    {0.75f, 0.4f},
                    {1.25f, 0.3f},
                    {1.75f, 0.4f},
                    {2.25f, 0.3f},
                    {2.75f, 0.4f},
                    {3.25f, 0.3f},
                    {3.75f, 0.4f}});
  // A pick-up into the next round of the loop.
  loop.Drum(Instrument::Snare, 15.5f, 0.35f);
  loop.Drum(Instrument::Snare, 15.75f, 0.5f);
  // With the half-beat delay used below, the first repeat of this note falls at about beat 16, so
  // its echo carries over the join into the next round.
  loop.Note(Instrument::Bell, 15.5f, 0.4f, 76, 0.5f, true);
  into.sounds["music_bonus_loop"] = loop.Finish(0.5f, 0.35f, 0.5f);
}

// Bonus play: C - Am - F - G at 150 beats per minute, fast arpeggios, a bouncing bass and a bright lead.
void GenerateBonusMusic(AssetSet& into) {
  LoopBuilder loop(150.0f, 16, 0x77D10BU);
  const std::array<float, 4> roots{36, 45, 41, 43};
  const std::array<std::array<float, 3>, 4> chords{{{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {59, 62, 67}}};
  for (int bar = 0; bar < 4; ++bar) {
    const float b0 = static_cast<float>(bar) * 4.0f;
    const float r = roots[static_cast<std::size_t>(bar)];
    for (int k = 0; k < 8; ++k)
      loop.Note(Instrument::Bass, b0 + 0.5f * static_cast<float>(k), 0.3f, r + (k % 2 == 1 ? 12.0f : 0.0f),
                0.8f);
    const auto& c = chords[static_cast<std::size_t>(bar)];
    // The chord is raised an octave and its lowest tone added once more on top: bar 0 gives 72,
    // 76, 79 and 84. Sixteen steps of 0.25 fill the four beats.
    Arpeggio(loop, bar, {c[0] + 12, c[1] + 12, c[2] + 12, c[0] + 24},
             {0, 1, 2, 3, 2, 1, 0, 1, 0, 1, 2, 3, 2, 1, 2, 1}, 0.25f, 0.3f);
  }
  Melody(
      loop, Instrument::Lead,
      {{0, .5f, 79},     {.5f, .5f, 84}, {1, .5f, 83},     {1.5f, .5f, 84}, {2, .5f, 88},     {2.5f, .5f, 84},
       {3, 1, 79},       {4, .5f, 76},   {4.5f, .5f, 81},  {5, .5f, 79},    {5.5f, .5f, 81},  {6, .5f, 84},
       {6.5f, .5f, 81},  {7, 1, 76},     {8, .5f, 77},     {8.5f, .5f, 81}, {9, .5f, 84},     {9.5f, .5f, 86},
       {10, 1, 84},      {11, .5f, 81},  {11.5f, .5f, 77}, {12, .5f, 79},   {12.5f, .5f, 83}, {13, .5f, 86},
       {13.5f, .5f, 83}, {14, 1, 86},    {15, .5f, 88},    {15.5f, .5f, 91}},
      0.75f, true);
  loop.DrumPattern(Instrument::Kick, 4, {{0.0f, 1.0f}, {1.0f, 0.9f}, {2.0f, 1.0f}, {3.0f, 0.9f}});
  loop.DrumPattern(Instrument::Clap, 4, {{1.0f, 0.75f}, {3.0f, 0.75f}});
  loop.DrumPattern(Instrument::Hat, 4,
                   {{0.0f, 0.25f},
                    {0.25f, 0.15f},
                    {0.5f, 0.55f},
                    {0.75f, 0.15f},
                    {1.0f, 0.25f},
                    {1.25f, 0.15f},
                    {1.5f, 0.55f},
                    {1.75f, 0.15f},
                    {2.0f, 0.25f},
                    {2.25f, 0.15f},
                    {2.5f, 0.55f},
                    {2.75f, 0.15f},
                    {3.0f, 0.25f},
                    {3.25f, 0.15f},
                    {3.5f, 0.55f},
                    {3.75f, 0.15f}});
  into.sounds["music_bonus"] = loop.Finish(0.75f, 0.3f, 0.4f);
}

}  // namespace juggle::assets
