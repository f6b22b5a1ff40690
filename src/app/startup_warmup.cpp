#include "app/startup_warmup.h"

#include <string>
#include <system_error>

#include "assets/asset_library.h"
#include "plugins/synthetic_picture.h"

namespace juggle {

StartupWarmup::~StartupWarmup() { Finish(); }

void StartupWarmup::Start(int pictureWidth, int pictureHeight) {
  Finish();
  auto picture = std::make_unique<SyntheticPicture>(pictureWidth, pictureHeight);
  SyntheticPicture* raw = picture.get();
  m_Picture = std::move(picture);
  // Each group is made once, whoever asks first: a main thread that needs one meanwhile waits for it. A group
  // that fails is made again (and its failure reported) by the main thread's first use.
  try {
    m_Thread = std::thread([raw] {
      try {
        (void)raw->FloorPixel(0, 0);  // makes the images (side by side) and draws the floor
      } catch (...) {
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: the picture draws its floor at its first use.
  }
  try {
    // The sounds one group after another on a thread of their own: few threads, so that the main thread keeps
    // its core while the window opens.
    m_SoundThread = std::thread([] {
      try {
        for (const std::string& name : assets::SoundNames()) (void)assets::GetSound(name);
      } catch (...) {
      }
    });
  } catch (const std::system_error&) {
    // Made at their first use.
  }
}

void StartupWarmup::StartAudio(const AudioOptions& options) {
  if (m_AudioThread.joinable()) m_AudioThread.join();
  m_Audio.reset();
  try {
    m_AudioThread = std::thread([this, options] {
      try {
        m_Audio = std::make_unique<AudioSystem>(options);
      } catch (...) {
        m_Audio.reset();  // opened again by the caller, which reports what fails
      }
    });
  } catch (const std::system_error&) {
    // No thread: the caller opens the audio system itself.
  }
}

std::unique_ptr<AudioSystem> StartupWarmup::TakeAudio() {
  if (m_AudioThread.joinable()) m_AudioThread.join();
  return std::move(m_Audio);
}

void StartupWarmup::Finish() {
  if (m_Thread.joinable()) m_Thread.join();
  if (m_SoundThread.joinable()) m_SoundThread.join();
  if (m_AudioThread.joinable()) m_AudioThread.join();
}

std::unique_ptr<SyntheticPicture> StartupWarmup::TakePicture() {
  if (m_Thread.joinable()) m_Thread.join();
  return std::move(m_Picture);
}

}  // namespace juggle
