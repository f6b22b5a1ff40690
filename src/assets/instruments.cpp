/*
 * Turns one note into samples and mixes them into a shared buffer. AddNote works out the held and
 * tail lengths, sets up oscillators, filters and envelopes for the instrument, and passes Emit a
 * callback that yields one sample per call. That state is local to the note, so notes can overlap
 * without affecting one another. Emit places the samples, wraps or stops at the buffer's end and
 * fades the last ones.
 */
#include "assets/instruments.h"

#include <algorithm>
#include <cmath>

#include "assets/synth.h"

namespace juggle::assets::synth {

namespace {

// Adds gen(i) for i in [0, count) at out[start + i], wrapping or stopping at the end, with a short fade
// over the last samples so a note never ends on a step.
template <class Gen>
void Emit(std::vector<float>& out, std::size_t start, std::size_t count, bool wrap, Gen&& gen) {
  const std::size_t n = out.size();
  if (n == 0) return;
  std::size_t idx = start % n;
  constexpr std::size_t kFade = 64;
  for (std::size_t i = 0; i < count; ++i) {
    if (idx >= n) {
      if (!wrap) return;
      idx = 0;
    }
    // gen is called once per sample in rising order; the callbacks advance filters and envelopes
    // as they go, so calls must not be skipped or repeated.
    float v = gen(i);
    const std::size_t left = count - i;
    // The factor runs from 63/64 down to 1/64 on the final sample; a note cut off in mid-wave
    // would click without it.
    if (left < kFade) v *= static_cast<float>(left) / static_cast<float>(kFade);
    out[idx] += v;
    ++idx;
  }
}

std::size_t Samples(float seconds, float sampleRate) {
  // A negative length counts as zero, since a negative float cannot be held in an unsigned type.
  return static_cast<std::size_t>(std::max(0.0f, seconds) * sampleRate);
}

}  // namespace

// For drums this is the length of the whole sound, as AddNote gives them no held part. Shortening
// a tail cuts the instrument's decay off earlier.
float TailSeconds(Instrument instrument) {
  switch (instrument) {
    case Instrument::Bass:
      return 0.25f;
    case Instrument::Pluck:
      return 0.25f;
    case Instrument::Bell:
      return 0.6f;
    case Instrument::Lead:
      return 0.3f;
    case Instrument::Brass:
      return 0.4f;
    case Instrument::Kick:
      return 0.3f;
    case Instrument::Snare:
      return 0.22f;
    case Instrument::Clap:
      return 0.22f;
    case Instrument::Hat:
      return 0.07f;
    case Instrument::OpenHat:
      return 0.3f;
    case Instrument::Shaker:
      return 0.1f;
  }
  return 0.3f;
}

void AddNote(std::vector<float>& out, float sr, const NoteEvent& note, bool wrap) {
  const bool drum = note.instrument == Instrument::Kick || note.instrument == Instrument::Snare ||
                    note.instrument == Instrument::Clap || note.instrument == Instrument::Hat ||
                    note.instrument == Instrument::OpenHat || note.instrument == Instrument::Shaker;
  const std::size_t held = drum ? 0 : Samples(note.heldSeconds, sr);
  // A bass note held for 0.5 s at 44100 Hz takes 22050 + 11025 = 33075 samples.
  const std::size_t count = held + Samples(TailSeconds(note.instrument), sr);
  const float vel = note.velocity;
  const float hz = note.hz;
  const float perSample = 1.0f / sr;
  switch (note.instrument) {
    case Instrument::Bass: {
      Envelope env(sr, 0.004f, 0.25f, 0.55f, 0.06f);
      Rotor osc(hz, sr);
      Decay bite(0.08f, sr);
      Emit(out, note.startSample, count, wrap, [&](std::size_t i) {
        osc.Step();
        const float h = 0.25f + 0.25f * bite.Next();
        const float s = osc.Sin() + h * osc.Sin2() + 0.5f * h * osc.Sin3();
        return s * env.Next(i < held) * vel * 0.55f;
      });
      break;
    }
    case Instrument::Pluck: {
      PluckedString string(hz, sr, 1.1f, 0.55f, note.seed);
      Decay release(0.07f, sr);
      Emit(out, note.startSample, count, wrap, [&](std::size_t i) {
        // The release decay is not stepped while the note is held, so it begins at the moment of
        // release.
        const float r = i < held ? 1.0f : release.Next();
        return string.Next() * r * vel * 0.5f;
      });
      break;
    }
    case Instrument::Bell: {
      // A soft celesta: the fundamental, a quiet octave and a bright tine partial that dies quickly.
      Rotor fundamental(hz, sr), tine(hz * 4.0f, sr);
      Decay amp(0.5f, sr), ring(0.06f, sr), release(0.2f, sr);
      const std::size_t attack = Samples(0.002f, sr);
      Emit(out, note.startSample, count, wrap, [&](std::size_t i) {
        fundamental.Step();
        tine.Step();
        float a = amp.Next();
        // A ramp of 2 ms, 88 samples at 44100 Hz, avoids a click at the start. If it rounds to
        // zero samples the branch is not taken, so nothing is divided by zero.
        if (i < attack) a *= static_cast<float>(i) / static_cast<float>(attack);
        if (i >= held) a *= release.Next();
        const float s = fundamental.Sin() + 0.18f * fundamental.Sin2() + 0.45f * ring.Next() * tine.Sin();
        return s * a * vel * 0.45f;
      });
      break;
    }
    case Instrument::Lead: {
      BlepOscillator osc;
      OnePole tone(2600.0f, sr);
      Envelope env(sr, 0.008f, 0.2f, 0.65f, 0.08f);
      float vib = 0.0f;
      const std::size_t vibStart = Samples(0.14f, sr);
      osc.SetFrequency(hz, sr);
      Emit(out, note.startSample, count, wrap, [&](std::size_t i) {
        // Vibrato sets in after a moment; the pitch is updated every 32 samples.
        if (i > vibStart && i % 32 == 0) {
          vib += 32.0f * 5.5f / sr;
          // The depth grows over 0.2 s to 0.5 percent of the pitch, about 2.2 Hz at 440 Hz. The
          // test above keeps the unsigned subtraction from going below zero.
          const float depth = std::min(1.0f, static_cast<float>(i - vibStart) / (0.2f * sr)) * 0.005f;
          osc.SetFrequency(hz * (1.0f + depth * Sine(vib)), sr);
        }
        return tone.Low(osc.Square(0.4f)) * env.Next(i < held) * vel * 0.3f;
      });
      break;
    }
    case Instrument::Brass: {
      BlepOscillator osc;
      StateVariable filter;
      Envelope env(sr, 0.02f, 0.2f, 0.8f, 0.1f);
      Envelope wah(sr, 0.06f, 0.22f, 0.4f, 0.1f);
      float vib = 0.0f;
      const std::size_t vibStart = Samples(0.22f, sr);
      float level = 0.0f;
      osc.SetFrequency(hz, sr);
      Emit(out, note.startSample, count, wrap, [&](std::size_t i) {
        const bool on = i < held;
        const float w = wah.Next(on);
        // Sample 0 passes this test, so the filter is set before its first step. The cutoff
        // follows the wah envelope: 0.5 gives 350 + 1300 = 1650 Hz.
        if (i % 16 == 0) {
          filter.Set(350.0f + 2600.0f * w, 1.3f, sr);
          if (i > vibStart) {
            vib += 16.0f * 5.0f / sr;
            osc.SetFrequency(hz * (1.0f + 0.006f * Sine(vib)), sr);
          }
        }
        filter.Step(osc.Saw());
        level = env.Next(on);
        return filter.Low() * level * vel * 0.35f;
      });
      break;
    }
    case Instrument::Kick: {
      float ph = 0.0f;
      Decay pitch(0.035f, sr), amp(0.16f, sr), click(0.003f, sr);
      Noise noise(note.seed);
      OnePole soft(3000.0f, sr);
      Emit(out, note.startSample, count, wrap, [&](std::size_t) {
        // The phase counts turns, so Hz times seconds per sample is the step. The pitch slides
        // down towards 48 Hz as its decay dies away.
        ph += (48.0f + 115.0f * pitch.Next()) * perSample;
        if (ph >= 1.0f) ph -= 1.0f;
        return (Sine(ph) * amp.Next() + 0.3f * soft.Low(noise.Next()) * click.Next()) * vel * 0.9f;
      });
      break;
    }
    case Instrument::Snare: {
      float ph = 0.0f;
      Decay tone(0.05f, sr), hiss(0.09f, sr);
      Noise noise(note.seed);
      OnePole hp(1200.0f, sr);
      const float step = 185.0f / sr;
      Emit(out, note.startSample, count, wrap, [&](std::size_t) {
        ph += step;
        if (ph >= 1.0f) ph -= 1.0f;
        return (0.45f * Sine(ph) * tone.Next() + 0.75f * hp.High(noise.Next()) * hiss.Next()) * vel * 0.6f;
      });
      break;
    }
    case Instrument::Clap: {
      Noise noise(note.seed);
      StateVariable band;
      band.Set(1400.0f, 1.2f, sr);
      // Three quick slaps, then a short tail.
      const std::size_t gap = Samples(0.011f, sr), tailStart = Samples(0.033f, sr);
      const float slapCoef = std::exp(-1.0f / (0.006f * sr));
      Decay tail(0.07f, sr);
      float slap = 0.0f;
      Emit(out, note.startSample, count, wrap, [&](std::size_t i) {
        // At 44100 Hz gap is 485 and tailStart 1455, so slaps restart at samples 0, 485 and 970;
        // sample 1455 already belongs to the tail.
        if (i < tailStart && i % gap == 0) slap = 1.0f;
        slap *= slapCoef;
        // Taking the larger value lets the tail take over from the last slap without a dip.
        const float e = i < tailStart ? slap : std::max(slap, 0.6f * tail.Next());
        band.Step(noise.Next());
        return band.Band() * e * vel * 1.1f;
      });
      break;
    }
    case Instrument::Hat:
    case Instrument::OpenHat: {
      Noise noise(note.seed);
      // Two high-pass stages in a row cut the low part of the noise more steeply than one.
      OnePole hp1(6500.0f, sr), hp2(6500.0f, sr);
      Decay amp(note.instrument == Instrument::Hat ? 0.022f : 0.11f, sr);
      Emit(out, note.startSample, count, wrap,
           [&](std::size_t) { return hp2.High(hp1.High(noise.Next())) * amp.Next() * vel * 0.5f; });
      break;
    }
    case Instrument::Shaker: {
      Noise noise(note.seed);
      StateVariable band;
      band.Set(5500.0f, 1.5f, sr);
      Decay amp(0.035f, sr);
      const std::size_t attack = Samples(0.01f, sr);
      Emit(out, note.startSample, count, wrap, [&](std::size_t i) {
        band.Step(noise.Next());
        float a = amp.Next();
        if (i < attack) a *= static_cast<float>(i) / static_cast<float>(attack);
        return band.Band() * a * vel * 0.5f;
      });
      break;
    }
  }
}

}  // namespace juggle::assets::synth
