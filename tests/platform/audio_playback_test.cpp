// Playback through the loopback device: what is measured here is what OpenAL Soft actually mixed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "support/audio_signal.h"

using namespace juggle;

namespace {

// Plays generated sine clips through AudioSource components and checks the mixed samples by level
// and frequency, next to the system's own voice counts, play log and messages. Each fixture test
// gets a fresh engine that owns an AudioSystem. Sound advances when a test calls Render, so plays
// made between two renders start at the same sample; the frame-driven fixture instead lets the
// engine's frames do the rendering. Derived fixtures change only the options: two voices to force
// competition, or rendering on each frame. The last test covers a system that has no device at
// all.
constexpr int kRate = 44100;
// OpenAL ramps a voice's gain over its first samples and after a change; levels are measured past that.
constexpr std::size_t kSettle = 2048;

// The defaults give enough voices that tests do not compete for them, and leave rendering to the
// test, so an engine frame does not consume samples unasked.
AudioOptions Silent(int voices = 32, bool renderEachFrame = false) {
  AudioOptions o;
  o.silent = true;
  o.voices = voices;
  o.renderEachFrame = renderEachFrame;
  return o;
}

// Members are built in declaration order and destroyed in reverse. The log must come before the
// engine to catch what the audio system reports while opening, and the tone goes before the
// engine, so the clip is released while the audio system still exists.
class AudioFixture : public ::testing::Test {
 protected:
  // The engine takes ownership of the system; the fixture keeps a reference, valid for as long as
  // the engine member lives.
  explicit AudioFixture(AudioOptions options = Silent())
      : audio(engine.AddSystem(std::make_unique<AudioSystem>(options))) {}

  AudioSource& Source(const char* name, AudioMixerGroup* group = nullptr) {
    AudioSource& s = CreateGameObject(name).AddComponent<AudioSource>();
    // Keeps the source quiet until the test plays it, so voice counts and log sizes hold only the
    // test's own requests.
    s.playOnAwake = false;
    s.outputAudioMixerGroup = group;
    return s;
  }
  // Takes a duration and asks for that many sample frames, dropping any fraction: 0.25 s is 11025
  // frames. The mix moves on by the same amount, so each call continues where the last one ended.
  std::vector<float> Render(double seconds) {
    return audio.RenderSamples(static_cast<std::size_t>(seconds * kRate));
  }

  LogCapture log;
  Engine engine;
  AudioSystem& audio;
  std::unique_ptr<AudioClip> tone = test::SineClip("tone441", 441.0, 1.0);
};

using AudioPlayback = AudioFixture;

TEST_F(AudioPlayback, OpensTheLoopbackDeviceAndSaysSo) {
  EXPECT_EQ(audio.deviceKind(), AudioDeviceKind::Loopback);
  EXPECT_EQ(audio.sampleRate(), kRate);
  EXPECT_EQ(audio.VoiceCount(), 32u);
  EXPECT_EQ(log.Count(LogLevel::Info, "audio: opened the loopback device at 44100 Hz"), 1);
  EXPECT_EQ(log.Errors(), 0);
}

// Both ways of playing must apply the source's pitch. At 1.44 the tone should measure 441 * 1.44 =
// 635.04 Hz, within 1%. The one-second clip then lasts about 0.69 s, still longer than the half
// second rendered.
TEST_F(AudioPlayback, PitchScalesTheMeasuredFrequency) {
  struct Case {
    float pitch;
    bool oneShot;
  };
  // 1.2 and 1.44 are the first and third wall bounces after a kick.
  for (Case c :
       {Case{1.0f, false}, Case{1.2f, false}, Case{1.44f, false}, Case{1.2f, true}, Case{0.5f, true}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << (c.oneShot ? " one-shot" : " clip"));
    AudioSource& s = Source("pitched");
    s.pitch = c.pitch;
    s.clip = tone.get();
    if (c.oneShot)
      s.PlayOneShot(tone.get());
    else
      s.Play();
    const double hz = test::Frequency(Render(0.5), kRate, 0, 512);
    const double expected = 441.0 * c.pitch;
    EXPECT_NEAR(hz, expected, expected * 0.01);
    // Each case makes another source, so this one has to fall silent or its tone would mix into
    // the next measurement.
    s.Stop();
  }
}

// Each case measures a looping tone, changes one thing while it sounds and measures again.
// Comparing in decibels makes the result independent of the clip's own amplitude. Gains multiply,
// so their decibels add: -6 and -10 give -16, and a source volume of 0.5 is 20 * log10(0.5), about
// -6.02.
TEST_F(AudioPlayback, GainsFollowTheMixerAndTheSourceWhilePlaying) {
  struct Case {
    const char* what;
    const char* group;
    std::function<void(AudioMixer&, AudioSource&)> change;
    double expectedDb;
  };
  const std::vector<Case> cases = {
      {"SFXVolume -25 dB (slider 0.5)", "SFX",
       [](AudioMixer& m, AudioSource&) { m.SetFloat("SFXVolume", -25); }, -25.0},
      {"SFXVolume -40 dB (slider 0)", "SFX",
       [](AudioMixer& m, AudioSource&) { m.SetFloat("SFXVolume", -40); }, -40.0},
      {"MusicVolume -10 dB (slider 1)", "Music",
       [](AudioMixer& m, AudioSource&) { m.SetFloat("MusicVolume", -10); }, -10.0},
      {"Master and group multiply", "SFX",
       [](AudioMixer& m, AudioSource&) {
         m.SetFloat("MasterVolume", -6);
         m.SetFloat("SFXVolume", -10);
       },
       -16.0},
      {"another group's volume", "SFX", [](AudioMixer& m, AudioSource&) { m.SetFloat("MusicVolume", -25); },
       0.0},
      {"source volume 0.5", "SFX", [](AudioMixer&, AudioSource& s) { s.volume = 0.5f; }, -6.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioMixer& mixer = audio.mixer();
    // The mixer is shared by all the cases. Without this the -6 and -10 dB of the fourth case
    // would still be set in the fifth, which expects no change.
    for (const char* p : {"MasterVolume", "MusicVolume", "SFXVolume"}) mixer.ClearFloat(p);
    AudioSource& s = Source("looped", mixer.FindGroup(c.group));
    s.clip = tone.get();
    s.loop = true;
    s.Play();
    const double before = test::Rms(Render(0.25), 0, kSettle);
    c.change(mixer, s);
    // The settle skip matters here too, since the voice ramps from the old gain to the new one at
    // the start of this render.
    const double after = test::Rms(Render(0.25), 0, kSettle);
    // Guards the ratio below: if nothing sounded to begin with, the decibel difference would mean
    // nothing.
    ASSERT_GT(before, 0.05);
    EXPECT_NEAR(test::DbRatio(after, before), c.expectedDb, 0.5);
    s.Stop();
  }
}

TEST_F(AudioPlayback, MuteSilencesAndUnmuteRestores) {
  AudioSource& s = Source("muted");
  s.clip = tone.get();
  s.loop = true;
  s.Play();
  const double loud = test::Rms(Render(0.1), 0, kSettle);
  s.mute = true;
  EXPECT_LT(test::Rms(Render(0.1), 0, kSettle), 1e-6);
  // Muting takes the level away but not the voice, so the clip still counts as playing and comes
  // back without another Play.
  EXPECT_TRUE(s.isPlaying());
  s.mute = false;
  EXPECT_NEAR(test::DbRatio(test::Rms(Render(0.1), 0, kSettle), loud), 0.0, 0.1);
}

// Records each clip alone, then both together, and compares sample by sample. That works because
// every recording starts its clips from their beginning at the first rendered sample, so the
// phases line up.
TEST_F(AudioPlayback, OverlappingOneShotsBothSoundAndSum) {
  AudioSource& s = Source("effects");
  std::unique_ptr<AudioClip> other = test::SineClip("tone660", 660.0, 1.0, 0.3f);
  s.PlayOneShot(tone.get());
  const std::vector<float> a = Render(0.2);
  // Ends the first tone, which has 0.8 s left, so that it cannot leak into the recording of the
  // second.
  s.Stop();
  s.PlayOneShot(other.get());
  const std::vector<float> b = Render(0.2);
  s.Stop();

  // The two solo recordings were logged as well; without clearing, the log would hold four entries
  // instead of two.
  audio.ClearPlayLog();
  s.PlayOneShot(tone.get());
  s.PlayOneShot(other.get());
  EXPECT_EQ(audio.ActiveVoiceCount(), 2u);
  const std::vector<float> both = Render(0.2);
  ASSERT_EQ(audio.PlayLog().size(), 2u);
  EXPECT_EQ(audio.PlayLog()[0].clipName(), "tone441");
  EXPECT_EQ(audio.PlayLog()[1].clipName(), "tone660");

  double worst = 0.0;
  // Keeps the largest deviation from the plain sum over all samples of both channels. One cut or
  // rescaled voice would push it past the tolerance.
  for (std::size_t i = 0; i < both.size(); ++i)
    worst = std::max(worst, static_cast<double>(std::fabs(both[i] - (a[i] + b[i]))));
  EXPECT_LT(worst, 1e-4);
  EXPECT_GT(test::Rms(both), test::Rms(a));
  EXPECT_GT(test::Rms(both), test::Rms(b));
}

// An uploaded clip's voices are started silently once (so that OpenAL has its update records before play):
// nothing of that is heard, a clip played in the same frame as its upload sounds whole, and a clip uploaded
// while another plays leaves that one as it was.
TEST_F(AudioPlayback, UploadingAClipIsSilentAndCutsNoSound) {
  ASSERT_TRUE(audio.Preload(*tone));
  EXPECT_LT(test::Rms(Render(0.1)), 1e-6);
  EXPECT_EQ(audio.ActiveVoiceCount(), 0u);

  std::unique_ptr<AudioClip> other = test::SineClip("tone660", 660.0, 1.0, 0.3f);
  AudioSource& s = Source("looped");
  s.clip = other.get();
  s.loop = true;
  s.Play();  // uploads it and plays it before any mix
  const double level = test::Rms(Render(0.2), 0, kSettle);
  EXPECT_GT(level, 0.1);
  std::unique_ptr<AudioClip> third = test::SineClip("tone882", 882.0, 1.0);
  ASSERT_TRUE(audio.Preload(*third));
  // Several renders in a row, so that a disturbance from the upload would show up even if it came
  // a little after it.
  for (int i = 0; i < 3; ++i) {
    const std::vector<float> heard = Render(0.1);
    EXPECT_NEAR(test::DbRatio(test::Rms(heard), level), 0.0, 0.1) << "render " << i;
    EXPECT_NEAR(test::Frequency(heard, kRate, 0, 512), 660.0, 660.0 * 0.01) << "render " << i;
  }
  EXPECT_EQ(audio.ActiveVoiceCount(), 1u);
  s.Stop();
  // A shorter skip than for levels: only the fade right after the stop is left out, and the rest
  // has to be silent.
  EXPECT_LT(test::Rms(Render(0.1), 0, 256), 1e-6);
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(AudioPlayback, AOneShotDoesNotCutTheSourcesClip) {
  AudioSource& s = Source("pitched");
  s.clip = tone.get();
  s.loop = true;
  s.Play();
  s.PlayOneShot(tone.get());
  EXPECT_EQ(audio.ActiveVoiceCount(), 2u);
  Render(0.1);
  s.Play();  // restarting the clip keeps its voice and leaves the one-shot alone
  EXPECT_EQ(audio.ActiveVoiceCount(), 2u);
  // The two Play calls and the one-shot are each logged, even though the restart took no further
  // voice.
  EXPECT_EQ(audio.PlayLog().size(), 3u);
}

TEST_F(AudioPlayback, StopSilencesAndPauseHolds) {
  AudioSource& s = Source("music");
  s.clip = tone.get();
  s.loop = true;
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_GT(test::Rms(Render(0.1), 0, kSettle), 0.05);

  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  // A paused source reports that it is not playing, yet it can be resumed with UnPause, with no
  // new Play.
  EXPECT_LT(test::Rms(Render(0.1), 0, 256), 1e-6);
  s.UnPause();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_GT(test::Rms(Render(0.1), 0, kSettle), 0.05);

  s.PlayOneShot(tone.get());
  s.Stop();  // the clip and the one-shot
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.ActiveVoiceCount(), 0u);
  EXPECT_LT(test::Rms(Render(0.1)), 1e-6);
}

// Two sources share one 0.1 s clip and differ only in loop. After 0.05 s both play; after 0.15 s
// in total the plain one has run out and the looping one goes on.
TEST_F(AudioPlayback, AClipEndsUnlessItLoops) {
  std::unique_ptr<AudioClip> blip = test::SineClip("blip", 441.0, 0.1);
  EXPECT_NEAR(blip->length(), 0.1f, 1e-4f);
  AudioSource& once = Source("once");
  AudioSource& looped = Source("looped");
  once.clip = blip.get();
  looped.clip = blip.get();
  looped.loop = true;
  once.Play();
  looped.Play();
  Render(0.05);
  EXPECT_TRUE(once.isPlaying());
  Render(0.1);
  EXPECT_FALSE(once.isPlaying());
  EXPECT_TRUE(looped.isPlaying());
  // Looping the clip twice over at pitch 2 keeps the frequency doubled.
  looped.pitch = 2.0f;
  // At pitch 2 one pass of the clip takes 0.05 s, so this render crosses the loop point several
  // times.
  EXPECT_NEAR(test::Frequency(Render(0.3), kRate, 0, 512), 882.0, 882.0 * 0.01);
  EXPECT_EQ(audio.ActiveVoiceCount(), 1u);
}

TEST_F(AudioPlayback, ThePlayLogRecordsClipSourcePitchAndVolume) {
  // Moves the clock off zero first, so that the logged time is compared with a real value and not
  // with a default.
  engine.Frame(0.5);
  AudioSource& ball = Source("Ball");
  ball.clip = tone.get();
  ball.pitch = 1.32f;
  ball.Play();
  AudioSource& fx = Source("SoundManager");
  fx.volume = 0.5f;
  fx.PlayOneShot(tone.get(), 0.5f);
  ball.pitch = 9.0f;  // clamped like the voice
  ball.Play();

  const auto& logged = audio.PlayLog();
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[0].clipName(), "tone441");
  EXPECT_EQ(logged[0].sourceName(), "Ball");
  EXPECT_FLOAT_EQ(logged[0].pitch, 1.32f);
  EXPECT_FALSE(logged[0].oneShot);
  EXPECT_DOUBLE_EQ(logged[0].time, Time::time());
  EXPECT_EQ(logged[1].sourceName(), "SoundManager");
  // The logged volume is the source's 0.5 times the 0.5 passed to PlayOneShot.
  EXPECT_FLOAT_EQ(logged[1].volume, 0.25f);
  EXPECT_TRUE(logged[1].oneShot);
  EXPECT_FLOAT_EQ(logged[2].pitch, AudioSource::kMaxPitch);

  audio.ClearPlayLog();
  EXPECT_TRUE(audio.PlayLog().empty());
}

// The log holds 256 entries, so 300 plays push out the first 44. Pitch carries the play's index:
// the front must be number 44 and the back number 299.
TEST_F(AudioPlayback, ThePlayLogKeepsTheNewestEntries) {
  AudioSource& s = Source("busy");
  s.clip = tone.get();
  for (int i = 0; i < 300; ++i) {
    s.pitch = 1.0f + 0.001f * static_cast<float>(i);
    s.Play();
  }
  const auto& logged = audio.PlayLog();
  ASSERT_EQ(logged.size(), 256u);
  EXPECT_FLOAT_EQ(logged.front().pitch, 1.0f + 0.001f * 44);
  EXPECT_FLOAT_EQ(logged.back().pitch, 1.0f + 0.001f * 299);
}

TEST_F(AudioPlayback, ActivationAndDestructionStopTheSound) {
  GameObject& go = CreateGameObject("jingle");
  // The object is inactive while the component is added, so the clip and loop flag are in place
  // before activation triggers play on awake.
  go.SetActive(false);
  AudioSource& s = go.AddComponent<AudioSource>();
  s.clip = tone.get();
  s.loop = true;
  go.SetActive(true);  // plays on awake
  EXPECT_TRUE(s.isPlaying());
  go.SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  go.SetActive(true);
  EXPECT_TRUE(s.isPlaying());

  Destroy(&go);
  // The checks wait for a frame after Destroy, so that the removal has been carried out by then.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(audio.ActiveVoiceCount(), 0u);
  EXPECT_LT(test::Rms(Render(0.05)), 1e-6);
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(AudioPlayback, DestroyingAPlayingClipStopsIt) {
  AudioSource& s = Source("fx");
  std::unique_ptr<AudioClip> shortLived = test::SineClip("short-lived", 300.0, 1.0);
  // The same clip sounds on a one-shot voice and on the source's own voice, so both kinds have to
  // let go when it is destroyed.
  s.PlayOneShot(shortLived.get());
  s.clip = shortLived.get();
  s.Play();
  EXPECT_EQ(audio.ActiveVoiceCount(), 2u);
  shortLived.reset();
  EXPECT_FALSE(s.isPlaying());
  // The source's reference to its clip turns empty by itself, which is why the later Play finds
  // nothing instead of a dangling pointer.
  EXPECT_FALSE(s.clip);
  EXPECT_LT(test::Rms(Render(0.05)), 1e-6);
  s.Play();  // no clip any more: nothing
  EXPECT_EQ(audio.ActiveVoiceCount(), 0u);
  EXPECT_EQ(log.Errors(), 0);
}

// Leaves just two voices, so a third simultaneous play has to cut another or be dropped.
class AudioFewVoices : public AudioFixture {
 protected:
  AudioFewVoices() : AudioFixture(Silent(2)) {}
};

// One-shots may be cut to make room, but a voice held by a source's own clip may not. The first
// half overfills the voices with one-shots, the second with two held clips.
TEST_F(AudioFewVoices, TheOldestOneShotGivesWayAndHeldVoicesAreKept) {
  AudioSource& fx = Source("fx");
  fx.PlayOneShot(tone.get());
  // Lets the first one-shot get ahead in time before the others start, so there is an older one to
  // give way.
  Render(0.01);
  fx.PlayOneShot(tone.get());
  fx.PlayOneShot(tone.get());
  EXPECT_EQ(audio.ActiveVoiceCount(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Warning, "the oldest one-shot was cut"), 1);
  fx.Stop();

  AudioSource& a = Source("a");
  AudioSource& b = Source("b");
  a.clip = tone.get();
  b.clip = tone.get();
  a.Play();
  b.Play();
  // Both voices are now held by a and b, so this request is dropped and counted, and the clips
  // play on.
  fx.PlayOneShot(tone.get());
  EXPECT_EQ(audio.DroppedPlays(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning, "are held by playing clips"), 1);
  a.Play();  // a restart reuses a's own voice
  EXPECT_TRUE(a.isPlaying());
  EXPECT_TRUE(b.isPlaying());
  EXPECT_EQ(audio.DroppedPlays(), 1u);
  // Three one-shots, the starts of a and b, the dropped one-shot and the restart of a: a dropped
  // request is logged too.
  EXPECT_EQ(audio.PlayLog().size(), 7u);

  // A clip that has ended frees its voice for the next play.
  std::unique_ptr<AudioClip> blip = test::SineClip("blip", 441.0, 0.05);
  a.clip = blip.get();
  a.Play();
  // Twice the blip's 0.05 s, so a has finished while b, on the one-second tone, still holds its
  // voice. The next one-shot takes the voice a left.
  Render(0.1);
  fx.PlayOneShot(tone.get());
  EXPECT_EQ(audio.DroppedPlays(), 1u);
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_FALSE(a.isPlaying());
}

// Voices keep their last clip attached and spare sources are kept beside them: more clips than voices still
// never sound more than the voices at once, each play sounds its own clip, and a released clip leaves none of
// the idle voices holding it.
TEST_F(AudioFewVoices, MoreClipsThanVoicesPlayInTurnAndReleaseCleanly) {
  AudioSource& fx = Source("fx");
  AudioSource& main = Source("main");
  std::vector<std::unique_ptr<AudioClip>> clips;
  for (int i = 0; i < 5; ++i) clips.push_back(test::SineClip("clip", 200.0 + 100.0 * i, 0.05));
  for (int round = 0; round < 3; ++round)
    for (const auto& clip : clips) {
      // The previous step's one-shot still has 0.02 s to go and main holds the other voice, so
      // this play cuts that one-shot. With main switched to the same clip next, only one frequency
      // is heard.
      fx.PlayOneShot(clip.get());
      main.clip = clip.get();
      main.Play();  // the source changes its clip each time
      EXPECT_LE(audio.ActiveVoiceCount(), 2u);
      // The clip's position in the vector gives its frequency: the third clip is 200 + 100 * 2 =
      // 400 Hz.
      const double hz = 200.0 + 100.0 * static_cast<double>(&clip - clips.data());
      const std::vector<float> heard = Render(0.03);
      EXPECT_GT(test::Rms(heard), 1e-3);
      // The tolerance is wider than elsewhere because 0.03 s is only 1323 frames; past the first
      // 200, the 200 Hz clip has about five cycles left to measure.
      EXPECT_NEAR(test::Frequency(heard, kRate, 0, 200), hz, hz * 0.03) << "round " << round;
    }
  // Outlasts the last 0.05 s clips, so that the voices are idle when the clips are released.
  Render(0.1);
  EXPECT_EQ(audio.ActiveVoiceCount(), 0u);
  clips.clear();  // every clip is released while idle voices still hold it
  fx.PlayOneShot(tone.get());
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_EQ(log.Errors(), 0);
}

// Here the engine's frames pull the sound, so these tests run frames and read the kept samples
// instead of calling Render.
class AudioEngineFrames : public AudioFixture {
 protected:
  AudioEngineFrames() : AudioFixture(Silent(32, true)) {}
};

// Plays from Start, inside the engine's first frame, so the clip can still be assigned after
// AddComponent returns.
struct PlaysAtStart : Behaviour {
  const AudioClip* clip = nullptr;
  void Start() override { GetComponent<AudioSource>()->PlayOneShot(clip); }
};

TEST_F(AudioEngineFrames, EachFrameRendersItsLengthAndKeepsTheLastSeconds) {
  GameObject& go = CreateGameObject("starter");
  AudioSource& s = go.AddComponent<AudioSource>();
  s.playOnAwake = false;
  go.AddComponent<PlaysAtStart>().clip = tone.get();

  engine.RunFrames(60);
  // Sixty frames make exactly one second, which is 735 sample frames each at 44100 Hz, with no
  // rounding loss adding up.
  EXPECT_EQ(audio.RenderedFrameCount(), static_cast<std::uint64_t>(kRate));
  EXPECT_EQ(audio.PlayLog().size(), 1u);
  const std::vector<float> kept = audio.RenderedSamples();
  // Two values per sample frame, one for each channel.
  ASSERT_EQ(kept.size(), 2u * kRate);
  // The one-shot of the first frame: one second of the sine, heard in both channels.
  EXPECT_NEAR(test::Frequency(kept, kRate, 0, kSettle), 441.0, 4.41);
  EXPECT_GT(test::Rms(kept, 1, kSettle), 0.05);

  // Time scale 0 (a paused game) still advances the sound.
  Time::SetTimeScale(0.0f);
  engine.RunFrames(120);
  // The time scale is static and outlives this test's engine, so it has to be put back for the
  // tests that follow.
  Time::SetTimeScale(1.0f);
  EXPECT_EQ(audio.RenderedFrameCount(), 3u * kRate);
  // Three seconds were rendered but only the last two are kept: 88200 frames of two channels. The
  // one-shot ended within the first second, so what remains is silent.
  EXPECT_EQ(audio.RenderedSamples().size(), 2u * 2u * kRate);
  EXPECT_LT(test::Rms(audio.RenderedSamples()), 1e-6);
  audio.ClearRendered();
  EXPECT_TRUE(audio.RenderedSamples().empty());
}

// Runs the same calls against a system switched off by its options and one whose loopback device
// could not open. Playback calls must do nothing, report nothing playing and return no samples,
// while the log and the mixer go on working.
TEST(AudioWithoutDevice, EveryCallIsANoOpAndTheGameGoesOn) {
  struct Case {
    const char* what;
    AudioOptions options;
    const char* line;
  };
  AudioOptions off;
  off.disabled = true;
  AudioOptions badRate = Silent();
  badRate.sampleRate = 100;  // below what the loopback device renders
  for (const Case& c : {Case{"switched off", off, "audio: sound is switched off"},
                        Case{"loopback refused", badRate, "the game runs without sound"}}) {
    SCOPED_TRACE(c.what);
    // Declared before the engine so that the message written while the audio system is set up is
    // caught.
    LogCapture log;
    Engine engine;
    AudioSystem& audio = engine.AddSystem(std::make_unique<AudioSystem>(c.options));
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_FALSE(audio.hasDevice());
    std::unique_ptr<AudioClip> tone = test::SineClip("tone", 441.0, 0.5);
    AudioSource& s = CreateGameObject("fx").AddComponent<AudioSource>();
    s.clip = tone.get();
    s.Play();
    s.PlayOneShot(tone.get());
    s.Pause();
    s.UnPause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(audio.Preload(*tone));
    EXPECT_TRUE(audio.RenderSamples(100).empty());
    EXPECT_EQ(audio.PlayLog().size(), 2u);  // requests are still recorded
    EXPECT_TRUE(audio.mixer().SetFloat("MusicVolume", -25));
    engine.RunFrames(3);
    s.Stop();
  }
}

}  // namespace
