#pragma once
// The work of a start that needs neither the window nor the renderer, done on threads of their own while the
// main thread opens them (opening the GL driver is the slowest part of a start): every image and sound of the
// game, the floor of the picture behind the menu, and the audio device. The sounds may still be in the making
// while the menu shows (its own are made by whoever asks first); Finish, called before play starts, waits for
// them, so nothing is generated in play.
//
//   StartupWarmup warmup;
//   warmup.Start(540, 960);              // before the window opens
//   warmup.StartAudio(audioOptions);     // once the engine exists, before the window opens
//   ... open the window and the renderer ...
//   auto audio = warmup.TakeAudio();      // waits for the audio thread; null: make it here
//   auto picture = warmup.TakePicture();  // waits for the images' thread; the floor is drawn
//   ...
//   warmup.Finish();                      // before play: every sound is made
//
// Without threads (a build that has none) Start does nothing and everything is made on first use, as before.
#include <memory>
#include <thread>

#include "platform/audio/audio_system.h"

namespace juggle {

class SyntheticPicture;

class StartupWarmup {
 public:
  StartupWarmup() = default;
  ~StartupWarmup();  // waits for the threads
  StartupWarmup(const StartupWarmup&) = delete;
  StartupWarmup& operator=(const StartupWarmup&) = delete;

  // Starts the threads: the images and a synthetic picture of that size with its floor drawn; the sounds.
  void Start(int pictureWidth, int pictureHeight);
  // Waits for the images' thread and hands over the picture it made (null when none was started).
  std::unique_ptr<SyntheticPicture> TakePicture();
  // Opens the audio system on a thread of its own. Until TakeAudio nothing else may use the audio system.
  void StartAudio(const AudioOptions& options);
  // Waits for the audio thread and hands over the audio system it opened (null when none was started or it
  // failed: the caller opens one itself).
  std::unique_ptr<AudioSystem> TakeAudio();
  // Waits for the threads.
  void Finish();

 private:
  std::thread m_Thread;
  std::thread m_SoundThread;
  std::thread m_AudioThread;
  std::unique_ptr<SyntheticPicture> m_Picture;
  std::unique_ptr<AudioSystem> m_Audio;
};

}  // namespace juggle
