/*
 * Synthesises the game's short effects and jingles as mono sample buffers and stores them by name
 * in the caller's asset set. An effect allocates a silent buffer, runs oscillators, noise and
 * decays over it sample by sample, and hands it to Finish, which sets the level, fades the edges
 * and wraps the samples as a Sound. Jingles take the same last step, but start from a list of
 * notes mixed by RenderJingle at half the sample rate. Oscillator phases are counted in cycles,
 * and the helpers keep their own state, so they must advance once per sample at the rate they were
 * built with. Noise seeds are fixed, so an effect comes out the same on each run.
 */
#include "assets/sound_effects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "assets/instruments.h"
#include "assets/synth.h"

namespace juggle::assets {

namespace {

using namespace synth;

constexpr float kRate = 44100.0f;

// The length is truncated to whole samples: 0.075 s would give 3307, not 3307.5. The zeros matter
// to the sounds that mix layers in with +=.
std::vector<float> Buffer(float seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

// Normalised to `peak`, with short fades so that it starts and ends at zero.
Sound Finish(std::vector<float> samples, float peak, float fadeOut = 0.012f, float rate = kRate) {
  // Levelling comes before fading, because a fade can only lower samples, so the result stays
  // within `peak`. In the other order, scaling would follow a peak the fade had already changed.
  NormalizePeak(samples, peak);
  // `rate` must be the rate the samples were rendered at: it sets the fade lengths here and the
  // playback rate stored below. The 2 ms fade-in is 88 samples at 44100 Hz and 44 at 22050 Hz.
  FadeEdges(samples, rate, 0.002f, fadeOut);
  Sound sound;
  sound.sampleRate = static_cast<int>(rate);
  sound.channels = 1;
  sound.loop = false;
  sound.samples = std::move(samples);
  return sound;
}

// A punchy thump: a falling sine, a click and the slap of leather.
Sound Kick() {
  std::vector<float> s = Buffer(0.3f);
  Noise noise(11);
  OnePole click(4000.0f, kRate);
  StateVariable slap;
  slap.Set(1300.0f, 2.0f, kRate);
  Decay pitch(0.028f, kRate), body(0.1f, kRate), tick(0.004f, kRate), leather(0.018f, kRate);
  float ph = 0.0f;
  for (float& v : s) {
    // Adding up frequency / rate keeps the phase continuous while the pitch falls from 182 Hz
    // towards 52 Hz. After 28 ms it is near 52 + 130 * 0.37 = 100 Hz. Computing the phase as
    // frequency times time would bend the pitch wrongly.
    ph += (52.0f + 130.0f * pitch.Next()) / kRate;
    // One noise value feeds both the click and the slap, so the two filters shape the same burst.
    const float n = noise.Next();
    slap.Step(n);
    v = Sine(ph) * body.Next() + 0.5f * click.Low(n) * tick.Next() + 0.6f * slap.Band() * leather.Next();
  }
  return Finish(std::move(s), 0.92f, 0.03f);
}

// A short wooden knock; the game plays it at rising pitches.
Sound Wall() {
  std::vector<float> s = Buffer(0.16f);
  Noise noise(12);
  OnePole click(5000.0f, kRate);
  Decay drop(0.01f, kRate), d1(0.04f, kRate), d2(0.02f, kRate), d3(0.008f, kRate), tick(0.002f, kRate);
  float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;
  for (float& v : s) {
    // The two lower partials start 15 % sharp (480 Hz begins at 552 Hz) and settle within a few
    // hundredths of a second. Higher partials get shorter decays, so the knock dulls quickly.
    const float bend = 1.0f + 0.15f * drop.Next();
    p1 += 480.0f * bend / kRate;
    p2 += 1130.0f * bend / kRate;
    p3 += 2310.0f / kRate;
    v = Sine(p1) * d1.Next() + 0.45f * Sine(p2) * d2.Next() + 0.15f * Sine(p3) * d3.Next() +
        0.4f * click.Low(noise.Next()) * tick.Next();
  }
  return Finish(std::move(s), 0.75f, 0.02f);
}

// A bright two-tone chime: B5 then E6.
Sound Coin() {
  std::vector<float> s = Buffer(0.45f);
  const std::array<std::pair<float, float>, 2> tones{{{987.77f, 0.0f}, {1318.51f, 0.075f}}};
  const float attack = 0.002f * kRate;
  for (std::size_t k = 0; k < tones.size(); ++k) {
    const auto [hz, start] = tones[k];
    Decay ring(k == 0 ? 0.07f : 0.16f, kRate), shimmer(0.03f, kRate);
    float ph = 0.0f;
    const auto first = static_cast<std::size_t>(start * kRate);
    // The second tone starts 75 ms in and is added to the first, which is still ringing at about a
    // third of its level (e^(-75/70) = 0.34). Since i starts at `first`, the unsigned i - first
    // below cannot wrap.
    for (std::size_t i = first; i < s.size(); ++i) {
      ph += hz / kRate;
      const float a = std::min(1.0f, static_cast<float>(i - first) / attack);
      s[i] +=
          a * ring.Next() * (Sine(ph) + 0.3f * Sine(2.0f * ph) * shimmer.Next() + 0.12f * Sine(3.0f * ph));
    }
  }
  return Finish(std::move(s), 0.62f, 0.04f);
}

// An explosion: a burst of noise that darkens as it fades, a low boom and crackles.
Sound Bomb() {
  std::vector<float> s = Buffer(0.5f);
  Noise noise(13);
  StateVariable rumble;
  Decay dark(0.06f, kRate), fast(0.09f, kRate), slow(0.25f, kRate), pitch(0.05f, kRate),
      boomLevel(0.18f, kRate), crackles(0.2f, kRate);
  float ph = 0.0f;
  const float attack = 0.003f * kRate;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The decay has to advance on each sample even though the cutoff is used only on every 32nd;
    // moving it inside the if would make the sweep 32 times slower.
    const float cutoff = 200.0f + 4800.0f * dark.Next();
    // Set() computes a sine, so it runs every 32 samples (0.7 ms), too short a step to matter
    // here. Index 0 passes the test, so the filter is tuned before its first Step.
    if (i % 32 == 0) rumble.Set(cutoff, 0.9f, kRate);
    rumble.Step(noise.Next());
    ph += (34.0f + 60.0f * pitch.Next()) / kRate;
    const float a = std::min(1.0f, static_cast<float>(i) / attack);
    const float body = rumble.Low() * (0.7f * fast.Next() + 0.3f * slow.Next());
    const float boom = 0.9f * Sine(ph) * boomLevel.Next();
    // A crackle is a single random sample. Its chance starts at 0.4 % per sample and dies away
    // with `crackles`, giving about 0.004 * 0.2 * 44100 * 0.92 = 32 over the half second. Each hit
    // draws an extra number from the noise shared with the rumble, so changing the chance also
    // changes the rumble that follows.
    const float crackle = (noise.Uniform() < 0.004f * crackles.Next() ? noise.Next() : 0.0f) * 0.8f;
    // Soft clipping holds the sum below 1 in magnitude and thickens the loud start; the final
    // level is set afterwards by Finish.
    s[i] = SoftClip(1.8f * a * (body + boom + crackle));
  }
  return Finish(std::move(s), 0.95f, 0.08f);
}

// A sparkly rising arpeggio over an upward glide.
Sound ItemCollect() {
  std::vector<float> s = Buffer(0.42f);
  const std::array<float, 4> notes{1046.5f, 1318.5f, 1568.0f, 2093.0f};
  const float attack = 0.002f * kRate;
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const auto first = static_cast<std::size_t>(0.045f * static_cast<float>(k) * kRate);
    Decay ring(0.09f, kRate);
    float ph = 0.0f, sh = 0.0f;
    for (std::size_t i = first; i < s.size(); ++i) {
      ph += notes[k] / kRate;
      // The overtone sits slightly above the octave, so its phase drifts against the fundamental,
      // about 3 times a second for the first note (0.003 * 1046.5), which gives the shimmer.
      sh += notes[k] * 2.003f / kRate;
      s[i] += std::min(1.0f, static_cast<float>(i - first) / attack) * ring.Next() *
              (Sine(ph) + 0.35f * Sine(sh));
    }
  }
  Decay glide(0.15f, kRate);
  float ph = 0.0f, vib = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    vib += 28.0f / kRate;
    // The glide climbs from 700 to 2700 Hz over 0.3 s and then holds, with a 2 % vibrato at 28 Hz
    // on top.
    ph += (700.0f + 2000.0f * std::min(1.0f, t / 0.3f)) * (1.0f + 0.02f * Sine(vib)) / kRate;
    s[i] += 0.25f * Sine(ph) * std::min(1.0f, t / 0.02f) * glide.Next();
  }
  return Finish(std::move(s), 0.6f, 0.05f);
}

// A soft falling "poof".
Sound ItemVanish() {
  std::vector<float> s = Buffer(0.35f);
  Noise noise(14);
  StateVariable band;
  Decay sweep(0.12f, kRate), fall(0.15f, kRate), level(0.09f, kRate);
  float ph = 0.0f;
  const float attack = 0.012f * kRate;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The noise band sweeps from 2650 Hz down towards 250 Hz while the sine below falls from 830
    // Hz towards 180 Hz, so both layers sink together.
    const float cutoff = 2400.0f * sweep.Next() + 250.0f;
    if (i % 32 == 0) band.Set(cutoff, 2.0f, kRate);
    band.Step(noise.Next());
    ph += (650.0f * fall.Next() + 180.0f) / kRate;
    const float env = std::min(1.0f, static_cast<float>(i) / attack) * level.Next();
    s[i] = env * (0.8f * band.Band() + 0.35f * Sine(ph));
  }
  return Finish(std::move(s), 0.5f, 0.05f);
}

// A short click; `hz` sets its brightness.
Sound Click(float hz, float seconds, std::uint32_t seed, float peak) {
  std::vector<float> s = Buffer(seconds);
  Noise noise(seed);
  OnePole hp(3000.0f, kRate);
  Decay high(0.007f, kRate), low(0.012f, kRate), tick(0.0015f, kRate);
  float ph = 0.0f, ph2 = 0.0f;
  for (float& v : s) {
    ph += hz / kRate;
    ph2 += hz * 0.5f / kRate;
    // The tone an octave below decays more slowly (12 ms against 7 ms), so the click starts bright
    // and ends duller. High() advances the filter itself and must be called once per sample.
    v = Sine(ph) * high.Next() + 0.5f * Sine(ph2) * low.Next() + 0.3f * hp.High(noise.Next()) * tick.Next();
  }
  return Finish(std::move(s), peak, 0.01f);
}

// A crunch: grains of filtered noise over a dull thud, then a few falling bits.
Sound BlockBreak() {
  std::vector<float> s = Buffer(0.38f);
  Noise noise(15);
  Decay pitch(0.02f, kRate), thud(0.05f, kRate);
  float ph = 0.0f;
  for (float& v : s) {
    ph += (90.0f + 60.0f * pitch.Next()) / kRate;
    v = 0.7f * Sine(ph) * thud.Next();
  }
  // The first nine grains form the crunch: 12 ms apart with up to 10 ms of jitter, their level
  // falling from 0.9 to 0.42. The last five are quiet bits scattered between 0.13 and 0.31 s.
  // Start, length, band and grain noise come from one generator, so altering a grain changes the
  // ones after it.
  for (int g = 0; g < 14; ++g) {
    const float start =
        g < 9 ? 0.012f * static_cast<float>(g) + 0.01f * noise.Uniform() : 0.13f + 0.18f * noise.Uniform();
    const float length = 0.012f + 0.02f * noise.Uniform();
    const float level = g < 9 ? 0.9f - 0.06f * static_cast<float>(g) : 0.3f;
    StateVariable band;
    band.Set(700.0f + 2600.0f * noise.Uniform(), 1.5f, kRate);
    // At 35 % of the grain's length, the decay is down to about 6 % (e^(-1/0.35)) when the grain
    // is cut off.
    Decay grain(length * 0.35f, kRate);
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    const float attack = 0.001f * kRate;
    // The latest grain can end at 0.31 + 0.032 = 0.342 s, inside the 0.38 s buffer; the second
    // test matters if these times or the buffer change.
    for (std::size_t k = 0; k < count && first + k < s.size(); ++k) {
      band.Step(noise.Next());
      s[first + k] += level * band.Band() * std::min(1.0f, static_cast<float>(k) / attack) * grain.Next();
    }
  }
  return Finish(std::move(s), 0.8f, 0.04f);
}

// Notes of a jingle: instrument, start and held length in seconds, MIDI pitch, velocity.
struct JingleNote {
  // The note lists fill these fields by position, so their order must not change. The drum hits in
  // the lists are written with a held length of 0.
  Instrument instrument;
  float start;
  float held;
  float midi;
  float velocity;
};

// Jingles are rendered at the music's rate.
constexpr float kJingleRate = 22050.0f;

std::vector<float> RenderJingle(float seconds, std::initializer_list<JingleNote> notes) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kJingleRate), 0.0f);
  // Seeds follow the position in the list, so inserting a note changes the seeds of those after
  // it; appending leaves the earlier ones alone.
  std::uint32_t seed = 77;
  for (const JingleNote& n : notes) {
    const NoteEvent event{n.instrument, static_cast<std::size_t>(n.start * kJingleRate),
                          n.held,       NoteHz(n.midi),
                          n.velocity,   seed++};
    AddNote(s, kJingleRate, event, false);
  }
  return s;
}

// A happy rising arpeggio that lands on a bright C major chord.
Sound Win() {
  // The lead doubles the bell's climb C5, E5, G5, C6, then steps from B5 back to C6 at 0.68 s,
  // where bass, kick and hat join. The plucked chord is rolled, its notes 10 ms apart. The last
  // held note ends at 1.23 s, leaving 0.32 s, which covers the 0.15 s fade.
  std::vector<float> s = RenderJingle(
      1.55f, {{Instrument::Bell, 0.00f, 0.12f, 72, 0.9f}, {Instrument::Bell, 0.11f, 0.12f, 76, 0.9f},
              {Instrument::Bell, 0.22f, 0.12f, 79, 0.9f}, {Instrument::Bell, 0.33f, 0.25f, 84, 1.0f},
              {Instrument::Lead, 0.00f, 0.1f, 72, 0.5f},  {Instrument::Lead, 0.11f, 0.1f, 76, 0.5f},
              {Instrument::Lead, 0.22f, 0.1f, 79, 0.5f},  {Instrument::Lead, 0.33f, 0.18f, 84, 0.6f},
              {Instrument::Lead, 0.58f, 0.08f, 83, 0.6f}, {Instrument::Lead, 0.68f, 0.55f, 84, 0.7f},
              {Instrument::Pluck, 0.68f, 0.5f, 60, 0.7f}, {Instrument::Pluck, 0.69f, 0.5f, 64, 0.7f},
              {Instrument::Pluck, 0.70f, 0.5f, 67, 0.7f}, {Instrument::Pluck, 0.71f, 0.5f, 72, 0.7f},
              {Instrument::Bass, 0.0f, 0.3f, 48, 0.8f},   {Instrument::Bass, 0.68f, 0.5f, 36, 0.9f},
              {Instrument::Bell, 0.80f, 0.3f, 96, 0.35f}, {Instrument::Bell, 0.90f, 0.3f, 100, 0.3f},
              {Instrument::Kick, 0.68f, 0.0f, 60, 0.7f},  {Instrument::OpenHat, 0.68f, 0.0f, 60, 0.5f}});
  return Finish(std::move(s), 0.75f, 0.15f, kJingleRate);
}

// A sad "wah wah wah waaah": four falling brass notes, the last one wobbling.
Sound Lose() {
  // The brass falls by semitones (67 to 64) with the bass two octaves below.
  std::vector<float> s = RenderJingle(1.65f, {{Instrument::Brass, 0.00f, 0.24f, 67, 0.9f},
                                              {Instrument::Brass, 0.30f, 0.24f, 66, 0.9f},
                                              {Instrument::Brass, 0.60f, 0.24f, 65, 0.9f},
                                              {Instrument::Brass, 0.90f, 0.5f, 64, 1.0f},
                                              {Instrument::Bass, 0.00f, 0.24f, 43, 0.6f},
                                              {Instrument::Bass, 0.30f, 0.24f, 42, 0.6f},
                                              {Instrument::Bass, 0.60f, 0.24f, 41, 0.6f},
                                              {Instrument::Bass, 0.90f, 0.5f, 40, 0.7f}});
  // A slow wobble on the last note.
  for (auto i = static_cast<std::size_t>(0.95f * kJingleRate); i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kJingleRate - 0.95f;
    // The gain swings between 0.6 and 1.0 six times a second. It acts on the finished mix, so the
    // bass wobbles along with the brass.
    s[i] *= 0.8f + 0.2f * Sine(t * 6.0f);
  }
  return Finish(std::move(s), 0.7f, 0.15f, kJingleRate);
}

// A referee's whistle and a short rising fanfare.
Sound LevelStart() {
  std::vector<float> s = RenderJingle(1.05f, {{Instrument::Brass, 0.30f, 0.09f, 67, 0.85f},
                                              {Instrument::Brass, 0.41f, 0.09f, 72, 0.85f},
                                              {Instrument::Brass, 0.52f, 0.09f, 76, 0.85f},
                                              {Instrument::Brass, 0.63f, 0.22f, 79, 1.0f},
                                              {Instrument::Pluck, 0.63f, 0.2f, 67, 0.5f},
                                              {Instrument::Pluck, 0.63f, 0.2f, 72, 0.5f},
                                              {Instrument::Bass, 0.63f, 0.25f, 43, 0.7f},
                                              {Instrument::Snare, 0.52f, 0.0f, 60, 0.35f},
                                              {Instrument::Kick, 0.63f, 0.0f, 60, 0.6f}});
  // The whistle: a trilled tone with breath, 0 .. 0.24 s.
  Noise noise(16);
  StateVariable breath;
  breath.Set(3000.0f, 3.0f, kJingleRate);
  float ph = 0.0f, trill = 0.0f;
  const auto end = static_cast<std::size_t>(0.24f * kJingleRate);
  // The whistle is added to the rendered notes, which begin at 0.30 s, after it has ended. No
  // bounds check is made: the 1.05 s buffer has to stay longer than 0.24 s.
  for (std::size_t i = 0; i < end; ++i) {
    const float t = static_cast<float>(i) / kJingleRate;
    trill += 32.0f / kJingleRate;
    ph += (2950.0f + 140.0f * Sine(trill)) / kJingleRate;
    breath.Step(noise.Next());
    // The level rises over 10 ms and falls to zero over the last 30 ms, so the whistle stops
    // without a click in the middle of the buffer, where Finish does not fade.
    const float env = std::min(1.0f, t / 0.01f) * std::min(1.0f, (0.24f - t) / 0.03f);
    s[i] += 0.35f * env * (Sine(ph) * (0.85f + 0.15f * Sine(trill)) + 0.25f * breath.Band());
  }
  return Finish(std::move(s), 0.72f, 0.1f, kJingleRate);
}

}  // namespace

// Each sound builds its own generators, so the calls can be reordered or removed without affecting
// the others. Releasing a button sounds higher, shorter and quieter than pressing it.
void GenerateSoundEffects(AssetSet& into) {
  into.sounds["kick"] = Kick();
  into.sounds["wall"] = Wall();
  into.sounds["coin"] = Coin();
  into.sounds["bomb"] = Bomb();
  into.sounds["item_collect"] = ItemCollect();
  into.sounds["item_vanish"] = ItemVanish();
  into.sounds["button_down"] = Click(1900.0f, 0.06f, 17, 0.55f);
  into.sounds["button_up"] = Click(2600.0f, 0.05f, 18, 0.4f);
  into.sounds["block_break"] = BlockBreak();
}

void GenerateJingles(AssetSet& into) {
  into.sounds["win"] = Win();
  into.sounds["lose"] = Lose();
  into.sounds["level_start"] = LevelStart();
}

}  // namespace juggle::assets
