// The start-up work done beside the window's opening: the picture it hands over is the one the main thread
// would have made, the audio system it opens is the live one, and a window's start (which uses it) runs.
#include <gtest/gtest.h>

#include "app/game_session.h"
#include "app/startup_warmup.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "plugins/synthetic_picture.h"
#include "support/temp_dir.h"

using namespace juggle;

TEST(StartupWarmup, HandsOverThePictureAndTheAudioSystemItMade) {
  StartupWarmup warmup;
  warmup.Start(90, 160);
  AudioOptions silent;
  silent.silent = true;
  warmup.StartAudio(silent);
  std::unique_ptr<SyntheticPicture> picture = warmup.TakePicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 90);
  EXPECT_EQ(picture->height(), 160);
  // The floor drawn on the thread is the floor drawn here.
  const SyntheticPicture fresh(90, 160);
  for (int y = 0; y < 160; y += 7)
    for (int x = 0; x < 90; x += 5)
      ASSERT_EQ(picture->FloorPixel(x, y), fresh.FloorPixel(x, y)) << x << "," << y;

  std::unique_ptr<AudioSystem> audio = warmup.TakeAudio();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(AudioSystem::Current(), audio.get());
  EXPECT_NE(audio->deviceKind(), AudioDeviceKind::None);
  EXPECT_GT(audio->VoiceCount(), 0u);
  audio.reset();
  EXPECT_EQ(AudioSystem::Current(), nullptr);

  // Everything is handed over once; waiting again is harmless.
  EXPECT_EQ(warmup.TakePicture(), nullptr);
  EXPECT_EQ(warmup.TakeAudio(), nullptr);
  warmup.Finish();
}

TEST(StartupWarmup, NothingStartedHandsOverNothing) {
  StartupWarmup warmup;
  EXPECT_EQ(warmup.TakePicture(), nullptr);
  EXPECT_EQ(warmup.TakeAudio(), nullptr);
}

TEST(StartupWarmup, AWindowsStartRunsWithWhatItMade) {
  // Not headless: the session makes its assets, picture and audio beside the window (here the test's video
  // driver has no display, so the renderer draws offscreen).
  Debug::SetEcho(false);
  test::TempDir tmp{"juggle-warmup"};
  Options options;
  options.dataDir = tmp.Path().string();
  {
    GameSession session(options, false);
    ASSERT_TRUE(session.ok()) << session.error();
    ASSERT_TRUE(session.Start()) << session.error();
    for (int i = 0; i < 5; ++i) session.Frame();
    EXPECT_NE(AudioSystem::Current(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Splash");
  }
  EXPECT_EQ(AudioSystem::Current(), nullptr);
  Debug::SetEcho(true);
}
