#include "platform/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/resources.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/time.h"

namespace juggle {

#ifdef __EMSCRIPTEN__
// The browser's OpenAL (Web Audio) refuses a source's AL_MAX_GAIN above 1 but does not cap AL_GAIN with it:
// the voices keep the game's whole gain range with the largest limit it accepts.
constexpr float kBackendMaxGain = 1.0f;
#else
constexpr float kBackendMaxGain = 1e9f;
#endif
namespace {

// The system created last. Each system remembers the one before it in m_Previous and puts it back
// here when destroyed.
AudioSystem* g_Current = nullptr;

// Errors of the per-frame path are logged up to this many times per device, then counted quietly.
constexpr int kMaxErrorLines = 20;
// Frames rendered per call of alcRenderSamplesSOFT.
constexpr std::size_t kChunkFrames = 1024;
// Sources kept per voice that may sound at once (see CreateVoices).
constexpr std::size_t kSpareSourcesPerVoice = 3;
// Voices a clip is attached to when it is uploaded.
constexpr std::size_t kVoicesAttachedPerClip = 8;
// A stalled frame renders at most this much audio (the rest is dropped, as a sound card would).
constexpr double kMaxFrameSeconds = 1.0;

const char* AlErrorName(ALenum e) {
  switch (e) {
    case AL_NO_ERROR:
      return "no error";
    case AL_INVALID_NAME:
      return "AL_INVALID_NAME";
    case AL_INVALID_ENUM:
      return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE:
      return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION:
      return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY:
      return "AL_OUT_OF_MEMORY";
  }
  return "unknown OpenAL error";
}

const char* AlcErrorName(ALCenum e) {
  switch (e) {
    case ALC_NO_ERROR:
      return "no error";
    case ALC_INVALID_DEVICE:
      return "ALC_INVALID_DEVICE";
    case ALC_INVALID_CONTEXT:
      return "ALC_INVALID_CONTEXT";
    case ALC_INVALID_ENUM:
      return "ALC_INVALID_ENUM";
    case ALC_INVALID_VALUE:
      return "ALC_INVALID_VALUE";
    case ALC_OUT_OF_MEMORY:
      return "ALC_OUT_OF_MEMORY";
  }
  return "unknown ALC error";
}

// Cuts the name to kNameSize - 1 bytes so that the terminating zero fits; the cut counts bytes and
// may fall inside a multi-byte character.
void CopyName(char (&dst)[AudioPlayRecord::kNameSize], std::string_view src) {
  std::size_t n = std::min(src.size(), AudioPlayRecord::kNameSize - 1);
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// The finite test comes first because std::clamp would let NaN through. Zero and negative pitches
// become kMinPitch, so a sound cannot run backwards.
float ClampPitch(float p) {
  if (!std::isfinite(p)) return 1.0f;
  return std::clamp(p, AudioSource::kMinPitch, AudioSource::kMaxPitch);
}

// Volume is limited to 0..1 but volumeScale only to 0 and up, so a one-shot can be louder than its
// source. Volume 0.5, scale 2 and a group at -20 dB under a Master at 0 dB give 0.5 × 2 × 0.1 =
// 0.1. A volume or scale that is not finite counts as silence.
float SourceGain(const AudioSource& s, float volumeScale) {
  if (s.mute) return 0.0f;
  float v = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 1.0f) : 0.0f;
  float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
  float g = v * scale;
  if (const AudioMixerGroup* group = s.outputAudioMixerGroup.get()) g *= group->EffectiveGain();
  return g;
}

}  // namespace

struct AudioSystem::Device {
  struct Voice {
    ALuint source = 0;
    ALuint buffer = 0;
    ObjectHandle owner{};
    ObjectHandle clip{};
    float volumeScale = 1.0f;
    float gain = -1.0f;  // last values given to OpenAL (-1: none yet)
    float pitch = -1.0f;
    int looping = -1;
    std::uint64_t serial = 0;
    bool inUse = false;
    bool oneShot = false;
    bool paused = false;
    bool warming = false;  // playing silently once, so that OpenAL makes its update records before play
  };
  // The uploaded samples of one clip, shared by all voices that play it.
  struct ClipBuffer {
    ObjectHandle clip;
    ALuint buffer;
  };

  AudioDeviceKind kind = AudioDeviceKind::None;
  std::string name;
  int sampleRate = 0;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  bool floatOutput = true;
  bool floatBuffers = true;
  std::vector<Voice> voices;   // the sounding voices and the spare sources
  std::size_t voiceLimit = 0;  // how many may sound at once
  std::vector<ClipBuffer> buffers;
  std::uint64_t nextSerial = 1;
  int errorLines = 0;
  bool stealWarned = false;
  bool dropWarned = false;
  int warmingSyncs = 0;            // syncs left before the warming voices are stopped in any case
  std::uint64_t warmingSince = 0;  // rendered frames when they were started

  // Loopback output: scratch for one chunk and the ring of kept samples (interleaved stereo).
  std::vector<float> scratch;
  // Sized only when the device cannot render float; Render converts it into scratch.
  std::vector<std::int16_t> scratch16;
  std::vector<float> ring;
  std::size_t ringStart = 0;  // in floats
  std::size_t ringCount = 0;
  // Counts every frame rendered since the device opened, including those the ring has already
  // overwritten.
  std::uint64_t renderedFrames = 0;

  // True when the last OpenAL call succeeded; otherwise logs what failed and what follows.
  bool Check(const char* what, const char* consequence) {
    // Reading the error also clears it, and OpenAL holds on to the first error until it is read,
    // so one check can cover a run of calls.
    ALenum e = alGetError();
    if (e == AL_NO_ERROR) return true;
    if (errorLines < kMaxErrorLines) {
      ++errorLines;
      Debug::LogError(Format("audio: {0} failed ({1}); {2}", what, AlErrorName(e), consequence));
      if (errorLines == kMaxErrorLines)
        Debug::LogError("audio: further OpenAL errors are not logged; check the device and the clips");
    }
    return false;
  }
  // Device errors have a queue of their own in ALC but share the errorLines limit with Check.
  bool CheckAlc(const char* what, const char* consequence) {
    ALCenum e = alcGetError(device);
    if (e == ALC_NO_ERROR) return true;
    if (errorLines < kMaxErrorLines) {
      ++errorLines;
      Debug::LogError(Format("audio: {0} failed ({1}); {2}", what, AlcErrorName(e), consequence));
    }
    return false;
  }

  // On failure the device and context are null again, so the constructor can go on to OpenLoopback
  // with the same Device.
  bool OpenOutput(int rate) {
    device = alcOpenDevice(nullptr);
    if (!device) {
      Debug::LogWarning(Format(
          "audio: no output device could be opened (alcOpenDevice: {0}); mixing silently into memory instead",
          AlcErrorName(alcGetError(nullptr))));
      return false;
    }
    std::vector<ALCint> attrs;
    attrs.push_back(ALC_FREQUENCY);
    attrs.push_back(rate);
    // HRTF would filter the stereo signal for headphones; the voices are meant to stay flat 2D.
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
      attrs.push_back(ALC_HRTF_SOFT);
      attrs.push_back(ALC_FALSE);
    }
    // The attribute list is made of key and value pairs, and OpenAL reads it until it meets a zero
    // key.
    attrs.push_back(0);
    if (!CreateContext(attrs.data(), "the output device")) {
      alcCloseDevice(device);
      device = nullptr;
      return false;
    }
    // The full device name needs an extension; the older specifier is the fallback, and "default"
    // the last resort.
    const ALCchar* n = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
      n = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    if (!n) n = alcGetString(device, ALC_DEVICE_SPECIFIER);
    name = n ? n : "default";
    // The driver may grant another rate than the one requested. The requested rate is kept only if
    // the query fails or returns nothing usable.
    ALCint actual = rate;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &actual);
    sampleRate = alcGetError(device) == ALC_NO_ERROR && actual > 0 ? actual : rate;
    kind = AudioDeviceKind::Output;
    return true;
  }

  // Opens a device that plays nothing by itself: it advances only when Render asks for samples,
  // which makes its output independent of real time.
  bool OpenLoopback(int rate, double keepSeconds) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      Debug::LogError(
          "audio: could not open the loopback device: this OpenAL has no ALC_SOFT_loopback (install OpenAL "
          "Soft); the game runs without sound");
      return false;
    }
    // Loopback calls belong to an extension, so they are fetched by name at run time, and all
    // three are needed before a device is opened.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !renderSamples) {
      Debug::LogError(
          "audio: could not open the loopback device: its functions are missing from the OpenAL library; the "
          "game runs without sound");
      return false;
    }
    device = open(nullptr);
    if (!device) {
      Debug::LogError(Format("audio: could not open the loopback device: {0}; the game runs without sound",
                             AlcErrorName(alcGetError(nullptr))));
      return false;
    }
    // Float output is preferred; 16-bit stereo is accepted only when float is refused, and with
    // neither the device is closed again.
    floatOutput = supported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_TRUE;
    if (!floatOutput && supported(device, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT) != ALC_TRUE) {
      Debug::LogError(Format(
          "audio: could not open the loopback device: it renders neither float nor 16-bit stereo at {0} Hz; "
          "the game runs without sound",
          rate));
      alcCloseDevice(device);
      device = nullptr;
      return false;
    }
    std::vector<ALCint> attrs{ALC_FREQUENCY,
                              rate,
                              ALC_FORMAT_CHANNELS_SOFT,
                              ALC_STEREO_SOFT,
                              ALC_FORMAT_TYPE_SOFT,
                              floatOutput ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT};
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
      attrs.push_back(ALC_HRTF_SOFT);
      attrs.push_back(ALC_FALSE);
    }
    // Float output is mixed linearly (no limiter), so levels in memory are exact; 16-bit output keeps the
    // limiter against clipping.
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter")) {
      attrs.push_back(ALC_OUTPUT_LIMITER_SOFT);
      attrs.push_back(floatOutput ? ALC_FALSE : ALC_TRUE);
    }
    attrs.push_back(0);
    if (!CreateContext(attrs.data(), "the loopback device")) {
      alcCloseDevice(device);
      device = nullptr;
      return false;
    }
    kind = AudioDeviceKind::Loopback;
    name = "loopback";
    sampleRate = rate;
    scratch.resize(kChunkFrames * kChannels);
    if (!floatOutput) scratch16.resize(kChunkFrames * kChannels);
    // Two seconds at 44100 Hz make 88200 frames, or 176400 floats. Zero or negative keepSeconds
    // leaves the ring empty, and PushRing then keeps nothing.
    double keep = std::max(keepSeconds, 0.0);
    ring.resize(static_cast<std::size_t>(keep * rate) * kChannels);
    return true;
  }

  // Creates the context and makes it current, which the al* calls need before they can work. On
  // failure context is null and the caller still has to close the device.
  bool CreateContext(const ALCint* attrs, const char* which) {
    context = alcCreateContext(device, attrs);
    if (!context) {
      Debug::LogError(Format("audio: could not create a context on {0}: {1}; the game runs without sound",
                             which, AlcErrorName(alcGetError(device))));
      return false;
    }
    if (alcMakeContextCurrent(context) != ALC_TRUE) {
      Debug::LogError(
          Format("audio: could not make the context of {0} current: {1}; the game runs without sound", which,
                 AlcErrorName(alcGetError(device))));
      alcDestroyContext(context);
      context = nullptr;
      return false;
    }
    alGetError();  // start from a clean error state
    alDistanceModel(AL_NONE);
    Check("alDistanceModel", "sounds may fade with distance");
    floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    return true;
  }

  // One OpenAL source set up as a flat 2D voice, or null when OpenAL gives no more.
  Voice* NewVoice() {
    if (voices.size() >= voices.capacity()) return nullptr;  // the pool never moves once made
    Voice v;
    alGenSources(1, &v.source);
    if (!Check("alGenSources", "fewer voices are available")) return nullptr;
    // Every voice is a flat 2D sound at the listener: no panning, no distance attenuation.
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(v.source, AL_MAX_GAIN, std::min(AudioMixer::DbToGain(AudioMixer::kMaxDb), kBackendMaxGain));
    Check("setting up a voice", "that voice may be panned or attenuated");
    voices.push_back(v);
    return &voices.back();
  }

  // `count` voices can sound at once. Beyond them the pool keeps spare sources, made the first time a clip
  // needs one while the others hold other clips, so that each clip soon has sources of its own attached and
  // a play attaches nothing.
  void CreateVoices(int count) {
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    // OpenAL Soft gives 256 sources a context unless configured otherwise.
    voices.reserve(std::max(n, std::min<std::size_t>(n * kSpareSourcesPerVoice, 256)));
    for (std::size_t i = 0; i < n; ++i)
      if (!NewVoice()) break;
    voiceLimit = voices.size();
    if (voiceLimit < n)
      Debug::LogWarning(Format("audio: only {0} of {1} voices could be created; more one-shots will be cut",
                               voiceLimit, count));
    buffers.reserve(128);
  }

  // Tears down in the order OpenAL demands: sources let go of their buffers before these are
  // deleted, then the context goes, and the device last. A second call finds no device and
  // returns.
  void Close() {
    if (!device) return;
    for (Voice& v : voices) {
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
      alDeleteSources(1, &v.source);
    }
    Check("deleting the voices", "OpenAL keeps them until the device closes");
    voices.clear();
    for (const ClipBuffer& b : buffers) alDeleteBuffers(1, &b.buffer);
    Check("deleting the clip buffers", "OpenAL keeps them until the device closes");
    buffers.clear();
    if (context) {
      // A context should not be current when it is destroyed. If another system's context is
      // current, it is left in place.
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
      context = nullptr;
    }
    if (alcCloseDevice(device) != ALC_TRUE)
      Debug::LogWarning("audio: the device did not close cleanly; nothing to do unless this repeats");
    device = nullptr;
    kind = AudioDeviceKind::None;
  }

  // Returns 0 for a clip that was not uploaded; OpenAL never gives that name to a real buffer.
  ALuint FindBuffer(ObjectHandle clip) const {
    for (const ClipBuffer& b : buffers)
      if (b.clip == clip) return b.buffer;
    return 0;
  }

  // A new clip is attached at once to a few voices that hold none (spare sources when none is left), so
  // that its first plays, several at once, attach nothing.
  void Attach(ALuint buffer) {
    std::size_t attached = 0;
    for (Voice& v : voices) {
      if (attached == kVoicesAttachedPerClip) return;
      if (v.inUse || v.buffer != 0) continue;
      alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
      if (!Check("attaching a clip to a voice", "its first play attaches it")) return;
      v.buffer = buffer;
      ++attached;
    }
    for (; attached < kVoicesAttachedPerClip; ++attached) {
      Voice* spare = NewVoice();
      if (!spare) return;
      alSourcei(spare->source, AL_BUFFER, static_cast<ALint>(buffer));
      if (!Check("attaching a clip to a voice", "its first play attaches it")) return;
      spare->buffer = buffer;
    }
  }

  ALuint EnsureBuffer(const AudioClip& clip) {
    if (ALuint b = FindBuffer(clip.Handle())) return b;
    if (clip.samples() == 0) return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!Check("alGenBuffers", "the clip is not played")) return 0;
    const bool stereo = clip.channels() == 2;
    const auto bytesOf = [](std::size_t n, std::size_t size) { return static_cast<ALsizei>(n * size); };
    if (floatBuffers) {
      alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, clip.data().data(),
                   bytesOf(clip.data().size(), sizeof(float)), clip.frequency());
    } else {
      std::vector<std::int16_t> pcm(clip.data().size());
      for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(clip.data()[i], -1.0f, 1.0f) * 32767.0f));
      alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                   bytesOf(pcm.size(), sizeof(std::int16_t)), clip.frequency());
    }
    if (!Check("alBufferData", "the clip is not played")) {
      Debug::LogError(Format("audio: the clip \"{0}\" could not be uploaded ({1} Hz, {2} channels)",
                             clip.name(), clip.frequency(), clip.channels()));
      alDeleteBuffers(1, &buffer);
      alGetError();
      return 0;
    }
    buffers.push_back({clip.Handle(), buffer});
    Attach(buffer);
    WarmVoices();
    return buffer;
  }

  // A freed voice keeps its clip's buffer attached: attaching a buffer allocates inside OpenAL Soft, so the
  // next play of the same clip on this voice attaches nothing.
  void Free(Voice& v) {
    alSourceStop(v.source);
    Check("freeing a voice", "the voice may keep its last sound");
    v.inUse = false;
    v.paused = false;
    v.owner = {};
    v.clip = {};
  }

  void Detach(Voice& v) {
    if (v.inUse || v.warming) Free(v);
    v.warming = false;
    alSourcei(v.source, AL_BUFFER, 0);
    Check("detaching a clip from a voice", "OpenAL keeps the clip's samples until the device closes");
    v.buffer = 0;
  }

  // A voice whose state cannot be read counts as stopped, so it is recycled instead of being held
  // forever. The error is cleared here without a log line.
  ALint State(const Voice& v) const {
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return alGetError() == AL_NO_ERROR ? state : AL_STOPPED;
  }

  // Gives OpenAL the gain, pitch and loop flag that the owning source asks for, where they changed.
  void Apply(Voice& v, const AudioSource& owner) {
    float gain = SourceGain(owner, v.volumeScale);
    float pitch = ClampPitch(owner.pitch);
    // One-shots ignore the source's loop flag; a looping one would never end and would keep its
    // voice.
    int looping = !v.oneShot && owner.loop ? 1 : 0;
    if (gain != v.gain) {
      alSourcef(v.source, AL_GAIN, gain);
      v.gain = gain;
    }
    if (pitch != v.pitch) {
      alSourcef(v.source, AL_PITCH, pitch);
      v.pitch = pitch;
    }
    if (looping != v.looping) {
      alSourcei(v.source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
      v.looping = looping;
    }
    // Forgetting the cached gain and pitch makes the next Apply send both again.
    if (!Check("updating a voice", "its volume, pitch or loop flag may be out of date"))
      v.gain = v.pitch = -1.0f;
  }

  // OpenAL Soft hands each started or changed voice's settings to its mixer in a record taken from a free
  // list, allocated when the list is empty and given back by the next mix. So the first time more voices
  // start between two mixes than ever before, a sound start allocates. When a clip is uploaded (at load,
  // before the level plays), every idle voice holding a clip is started at gain 0, and stopped at the first
  // sync after the mixer went over it: the free list then holds a record for each voice that could sound.
  void WarmVoices() {
    std::size_t started = 0;
    for (Voice& v : voices) {
      if (v.inUse || v.warming || v.buffer == 0) continue;
      alSourcef(v.source, AL_GAIN, 0.0f);
      v.gain = 0.0f;
      alSourcePlay(v.source);
      v.warming = true;
      ++started;
    }
    if (!Check("warming the voices", "the first sounds may allocate inside OpenAL")) {
      StopWarming();
      return;
    }
    if (started == 0) return;
    warmingSince = renderedFrames;
    warmingSyncs = 120;
  }

  void StopWarming() {
    for (Voice& v : voices) {
      if (!v.warming) continue;
      v.warming = false;
      if (!v.inUse) alSourceStop(v.source);
    }
    alGetError();
    warmingSyncs = 0;
  }

  // Whether the mixer went over the warming voices: on the loopback device, once a stretch was rendered; on
  // an output device, once one of them moved on.
  bool WarmingMixed() const {
    if (kind == AudioDeviceKind::Loopback) return renderedFrames != warmingSince;
    for (const Voice& v : voices) {
      if (!v.warming) continue;
      ALint offset = 0;
      alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
      return alGetError() != AL_NO_ERROR || offset > 0;
    }
    return true;
  }

  // Frees the voices whose sound ended or whose source is gone and applies the sources' current settings.
  void Sync() {
    if (warmingSyncs > 0 && (WarmingMixed() || --warmingSyncs == 0)) StopWarming();
    for (Voice& v : voices) {
      if (!v.inUse) continue;
      auto* owner = static_cast<AudioSource*>(Object::Lookup(v.owner));
      ALint state = State(v);
      if (!owner || state == AL_STOPPED || (state == AL_INITIAL && !v.paused)) {
        Free(v);
        continue;
      }
      Apply(v, *owner);
    }
  }

  // Finds the voice that plays the source's own clip. There is at most one per source, because
  // PlayMain passes the result on for reuse.
  Voice* MainVoice(ObjectHandle owner) {
    for (Voice& v : voices)
      if (v.inUse && !v.oneShot && v.owner == owner) return &v;
    return nullptr;
  }

  // A free voice, or one whose sound has ended, or else the oldest one-shot cut short; nullptr when every
  // voice holds a playing clip of a source.
  Voice* AcquireFor(Voice* reuse, const AudioSource& source, const AudioClip& clip, bool oneShot,
                    std::size_t& dropped);
  Voice* Acquire(ALuint buffer, bool& stole) {
    stole = false;
    // A free voice that holds this clip already, else one that holds none, else the free voice whose clip
    // was played longest ago.
    Voice* unbound = nullptr;
    Voice* least = nullptr;
    std::size_t sounding = 0;
    for (const Voice& v : voices) sounding += v.inUse ? 1 : 0;
    for (Voice& v : voices) {
      if (v.inUse || sounding >= voiceLimit) continue;
      if (v.buffer == buffer) return &v;
      if (v.buffer == 0 && !unbound) unbound = &v;
      if (!least || v.serial < least->serial) least = &v;
    }
    if (sounding < voiceLimit) {
      if (unbound) return unbound;
      if (Voice* spare = NewVoice()) return spare;
      if (least) return least;
    }
    // Every voice sounds: one whose sound has ended, else the oldest one-shot, makes room; the play then
    // takes a spare source that holds its clip, if there is one.
    Voice* room = nullptr;
    Voice* oldest = nullptr;
    for (Voice& v : voices) {
      if (!v.inUse) continue;
      if (!v.paused && State(v) == AL_STOPPED) {
        room = &v;
        break;
      }
      if (v.oneShot && (!oldest || v.serial < oldest->serial)) oldest = &v;
    }
    if (!room) {
      if (!oldest) return nullptr;
      stole = true;
      room = oldest;
    }
    Free(*room);
    if (room->buffer == buffer) return room;
    for (Voice& v : voices)
      if (!v.inUse && v.buffer == buffer) return &v;
    if (Voice* spare = NewVoice()) return spare;
    return room;
  }

  void Start(Voice& v, const AudioSource& owner, const AudioClip& clip, ALuint buffer, float volumeScale,
             bool oneShot) {
    alSourceStop(v.source);
    v.warming = false;
    if (v.buffer != buffer) {
      alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
      if (!Check("binding a clip to a voice", "the clip is not played")) {
        v.buffer = 0;
        alSourcei(v.source, AL_BUFFER, 0);
        alGetError();
        Free(v);
        return;
      }
      v.buffer = buffer;
    }
    v.inUse = true;
    v.oneShot = oneShot;
    v.paused = false;
    v.owner = owner.Handle();
    v.clip = clip.Handle();
    v.volumeScale = volumeScale;
    v.serial = nextSerial++;
    v.gain = v.pitch = -1.0f;
    v.looping = -1;
    Apply(v, owner);
    alSourcePlay(v.source);
    if (!Check("alSourcePlay", "the clip is not played")) Free(v);
  }

  // Appends samples and overwrites the oldest when full. With room for 8 floats, start 0 and 6
  // stored, pushing 4 writes slots 6, 7, 0 and 1; the count of 10 is 2 too many, so the start
  // moves to 2 and the count returns to 8.
  void PushRing(const float* data, std::size_t floats) {
    if (ring.empty()) return;
    const std::size_t cap = ring.size();
    // Of a block larger than the ring only the last cap floats can survive, so the earlier ones
    // are skipped.
    if (floats >= cap) {
      data += floats - cap;
      floats = cap;
    }
    std::size_t write = (ringStart + ringCount) % cap;
    for (std::size_t i = 0; i < floats; ++i) {
      ring[write] = data[i];
      write = write + 1 == cap ? 0 : write + 1;
    }
    ringCount += floats;
    if (ringCount > cap) {
      ringStart = (ringStart + (ringCount - cap)) % cap;
      ringCount = cap;
    }
  }

  // Renders frames into the ring (and into out, when given: frames × 2 floats).
  void Render(std::size_t frames, float* out) {
    if (kind != AudioDeviceKind::Loopback) return;
    // Once is enough for the whole request, since the sources' fields cannot change between the
    // chunks of this loop.
    Sync();
    while (frames > 0) {
      // Scratch holds one chunk, so 2500 frames are rendered as 1024, 1024 and 452.
      std::size_t n = std::min(frames, kChunkFrames);
      if (floatOutput) {
        renderSamples(device, scratch.data(), static_cast<ALCsizei>(n));
      } else {
        renderSamples(device, scratch16.data(), static_cast<ALCsizei>(n));
        for (std::size_t i = 0; i < n * kChannels; ++i)
          scratch[i] = static_cast<float>(scratch16[i]) / 32768.0f;
      }
      // Zeros are stored in place of a failed chunk, so the ring and the frame count still advance
      // by the requested length.
      if (!CheckAlc("alcRenderSamplesSOFT", "this stretch of sound is silent"))
        std::fill(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(n * kChannels), 0.0f);
      PushRing(scratch.data(), n * kChannels);
      if (out) {
        std::copy_n(scratch.data(), n * kChannels, out);
        out += n * kChannels;
      }
      renderedFrames += n;
      frames -= n;
    }
  }
};

AudioSystem::AudioSystem(AudioOptions options)
    : m_Options(options), m_Previous(g_Current), m_Mixer(std::make_unique<AudioMixer>("AudioMixer")) {
  g_Current = this;
  m_PlayLog.reserve(m_Options.playLogCapacity);
  m_Device = std::make_unique<Device>();
  Device& d = *m_Device;
  const int rate = m_Options.sampleRate > 0 ? m_Options.sampleRate : 44100;
  if (m_Options.disabled) {
    Debug::Log("audio: sound is switched off; no device was opened");
    return;
  }
  bool opened = !m_Options.silent && d.OpenOutput(rate);
  if (!opened) opened = d.OpenLoopback(rate, m_Options.keepSeconds);
  if (!opened) return;
  d.CreateVoices(m_Options.voices);
  if (d.kind == AudioDeviceKind::Output)
    Debug::Log(Format("audio: opened the output device \"{0}\" at {1} Hz with {2} voices", d.name,
                      d.sampleRate, d.voiceLimit));
  else
    Debug::Log(
        Format("audio: opened the loopback device at {0} Hz ({1} stereo) with {2} voices; sound is mixed "
               "into memory, "
               "not heard",
               d.sampleRate, d.floatOutput ? "float" : "16-bit", d.voiceLimit));
  Resources::PreloadClips(*this);
}

// Systems should be destroyed in reverse order of creation, since g_Current steps back only when
// this system is the current one. Close runs first and gives up its own context before the earlier
// one is made current.
AudioSystem::~AudioSystem() {
  m_Device->Close();
  if (g_Current == this) {
    g_Current = m_Previous;
    // An audio system opened before this one gets its context back.
    if (g_Current && g_Current->m_Device->context) alcMakeContextCurrent(g_Current->m_Device->context);
  }
}

AudioSystem* AudioSystem::Current() { return g_Current; }

AudioDeviceKind AudioSystem::deviceKind() const { return m_Device->kind; }
const std::string& AudioSystem::deviceName() const { return m_Device->name; }
int AudioSystem::sampleRate() const { return m_Device->sampleRate; }
std::size_t AudioSystem::VoiceCount() const { return m_Device->voiceLimit; }

// Counts only what is sounding: paused voices are left out, and so are ended ones that Sync has
// not freed yet.
std::size_t AudioSystem::ActiveVoiceCount() const {
  std::size_t n = 0;
  for (const Device::Voice& v : m_Device->voices)
    if (v.inUse && m_Device->State(v) == AL_PLAYING) ++n;
  return n;
}

// An output device mixes on its own, so only the voices need updating. In loopback mode the
// frame's duration is turned into samples to render, using unscaled time so that sound keeps its
// pace when game time is slowed.
void AudioSystem::EndFrame() {
  Device& d = *m_Device;
  if (d.kind == AudioDeviceKind::None) return;
  if (d.kind == AudioDeviceKind::Output || !m_Options.renderEachFrame) {
    d.Sync();
    return;
  }
  // Whole frames are rendered and the fraction is carried over: 0.0125 s at 44100 Hz is 551.25, so
  // 551 are rendered now and 0.25 is added to the next frame. Without the carry the sound would
  // slowly fall behind the clock.
  m_FrameDebt += static_cast<double>(Time::unscaledDeltaTime()) * d.sampleRate;
  m_FrameDebt = std::min(m_FrameDebt, kMaxFrameSeconds * d.sampleRate);
  auto frames = static_cast<std::size_t>(m_FrameDebt);
  m_FrameDebt -= static_cast<double>(frames);
  d.Render(frames, nullptr);
}

// Silences everything but keeps the device and the uploaded clips; those go with the destructor.
void AudioSystem::OnQuit() {
  for (Device::Voice& v : m_Device->voices)
    if (v.inUse) m_Device->Free(v);
}

// Renders on demand, beyond what EndFrame produces. The samples also enter the ring and the frame
// count, and the sounds advance by that length.
std::vector<float> AudioSystem::RenderSamples(std::size_t frames) {
  if (m_Device->kind != AudioDeviceKind::Loopback) return {};
  std::vector<float> out(frames * kChannels);
  m_Device->Render(frames, out.data());
  return out;
}

// Copies the ring out from the oldest sample to the newest. An empty ring has a count of 0, so the
// modulo by its size is not reached.
std::vector<float> AudioSystem::RenderedSamples() const {
  const Device& d = *m_Device;
  std::vector<float> out(d.ringCount);
  for (std::size_t i = 0; i < d.ringCount; ++i) out[i] = d.ring[(d.ringStart + i) % d.ring.size()];
  return out;
}

// Forgets the kept samples only; the ring keeps its capacity and RenderedFrameCount goes on
// counting.
void AudioSystem::ClearRendered() {
  m_Device->ringStart = 0;
  m_Device->ringCount = 0;
}

std::uint64_t AudioSystem::RenderedFrameCount() const { return m_Device->renderedFrames; }

// Uploads ahead of time so that the first play does not have to. False without a device, for an
// empty clip or when the upload fails.
bool AudioSystem::Preload(const AudioClip& clip) {
  return m_Device->kind != AudioDeviceKind::None && m_Device->EnsureBuffer(clip) != 0;
}

// Logs the request rather than what is heard: the volume is stored as given, before clamping, mute
// and group gain, while the pitch is the clamped one. The oldest entry is removed before the new
// one is added, so the log stays within the capacity reserved at the start.
void AudioSystem::Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot) {
  if (m_Options.playLogCapacity == 0) return;
  if (m_PlayLog.size() >= m_Options.playLogCapacity) m_PlayLog.erase(m_PlayLog.begin());
  AudioPlayRecord& r = m_PlayLog.emplace_back();
  CopyName(r.clip, clip.name());
  CopyName(r.source, source.name());
  r.pitch = ClampPitch(source.pitch);
  r.volume = volume;
  r.time = Time::time();
  r.oneShot = oneShot;
}

// A voice for the clip: `reuse` when given, else a free one or the oldest one-shot's. Null (counted in
// `dropped`, with one warning per device) when every voice is held; stealing warns once too.
AudioSystem::Device::Voice* AudioSystem::Device::AcquireFor(Voice* reuse, const AudioSource& source,
                                                            const AudioClip& clip, bool oneShot,
                                                            std::size_t& dropped) {
  Device& d = *this;
  const ALuint buffer = FindBuffer(clip.Handle());
  if (reuse) {
    // A source that changes its clip gives its voice back and takes one that holds the new clip (or a spare).
    if (reuse->buffer == buffer) return reuse;
    d.Free(*reuse);
    bool stole = false;
    if (Voice* v = d.Acquire(buffer, stole)) return v;
    return reuse;
  }
  bool stole = false;
  Voice* v = d.Acquire(buffer, stole);
  if (!v) {
    ++dropped;
    if (!d.dropWarned) {
      d.dropWarned = true;
      Debug::LogWarning(Format(
          "audio: all {0} voices are held by playing clips; {1}\"{2}\" on \"{3}\" is not played (raise "
          "AudioOptions::voices)",
          d.voiceLimit, oneShot ? "the one-shot " : "", clip.name(), source.name()));
    }
    return nullptr;
  }
  if (stole && !d.stealWarned) {
    d.stealWarned = true;
    Debug::LogWarning(
        Format("audio: all {0} voices are busy; the oldest one-shot was cut to play \"{1}\" (raise "
               "AudioOptions::voices if sounds cut out)",
               d.voiceLimit, clip.name()));
  }
  return v;
}

// The log entry is written before the device is checked, so requests are recorded even when no
// sound can be made. The buffer comes before the voice, so a clip that cannot be uploaded does not
// cost another sound its voice.
void AudioSystem::PlayMain(AudioSource& source, const AudioClip& clip) {
  Record(source, clip, source.volume, false);
  Device& d = *m_Device;
  if (d.kind == AudioDeviceKind::None) return;
  ALuint buffer = d.EnsureBuffer(clip);
  if (!buffer) return;
  if (Device::Voice* v = d.AcquireFor(d.MainVoice(source.Handle()), source, clip, false, m_Dropped))
    d.Start(*v, source, clip, buffer, 1.0f, false);
}

// Passing no voice to reuse is what lets one-shots overlap. The scale is stored in the voice
// rather than multiplied in once, so later changes to the source's volume still apply to it.
void AudioSystem::PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) {
  Record(source, clip, source.volume * volumeScale, true);
  Device& d = *m_Device;
  if (d.kind == AudioDeviceKind::None) return;
  ALuint buffer = d.EnsureBuffer(clip);
  if (!buffer) return;
  if (Device::Voice* v = d.AcquireFor(nullptr, source, clip, true, m_Dropped))
    d.Start(*v, source, clip, buffer, volumeScale, true);
}

void AudioSystem::StopSource(const AudioSource& source) {
  for (Device::Voice& v : m_Device->voices)
    if (v.inUse && v.owner == source.Handle()) m_Device->Free(v);
}

// Affects only voices that exist now; a sound started after a pause plays normally.
void AudioSystem::PauseSource(const AudioSource& source, bool pause) {
  Device& d = *m_Device;
  for (Device::Voice& v : d.voices) {
    // Voices already in the wanted state must be skipped: alSourcePlay resumes a paused source but
    // sends a playing one back to its start.
    if (!v.inUse || v.owner != source.Handle() || v.paused == pause) continue;
    if (pause) {
      // A sound that has just ended is left unmarked, so that Sync can free it.
      if (d.State(v) != AL_PLAYING) continue;
      alSourcePause(v.source);
    } else {
      alSourcePlay(v.source);
    }
    if (d.Check(pause ? "alSourcePause" : "alSourcePlay", "the sound's pause state is unchanged"))
      v.paused = pause;
  }
}

bool AudioSystem::IsSourcePlaying(const AudioSource& source) const {
  for (const Device::Voice& v : m_Device->voices)
    if (v.inUse && v.owner == source.Handle() && !v.paused && m_Device->State(v) == AL_PLAYING) return true;
  return false;
}

void AudioSystem::ReleaseClip(const AudioClip& clip) {
  Device& d = *m_Device;
  for (std::size_t i = 0; i < d.buffers.size(); ++i) {
    if (d.buffers[i].clip != clip.Handle()) continue;
    ALuint buffer = d.buffers[i].buffer;
    for (Device::Voice& v : d.voices)
      if (v.buffer == buffer) d.Detach(v);
    alDeleteBuffers(1, &buffer);
    d.Check("alDeleteBuffers", "OpenAL keeps the clip's samples until the device closes");
    d.buffers[i] = d.buffers.back();
    d.buffers.pop_back();
    return;
  }
}

}  // namespace juggle
