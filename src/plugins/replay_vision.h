#pragma once
// The vision back end that answers with results recorded earlier (see replay_file.h): the first frame sent
// gets the first line, the next frame the next line, and so on; after the last line every frame gets an empty
// text. Answers come from a thread of its own, so they cross to the main thread as a real plug-in's do.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plugins/replay_file.h"
#include "plugins/vision_plugin.h"

namespace juggle {

class ReplayVision final : public VisionPlugin {
 public:
  explicit ReplayVision(std::shared_ptr<const std::vector<ReplayLine>> lines);
  ~ReplayVision() override;
  ReplayVision(const ReplayVision&) = delete;
  ReplayVision& operator=(const ReplayVision&) = delete;

  // Frames answered so far (any thread).
  std::uint64_t framesAnswered() const;
  std::size_t lineCount() const { return m_Lines->size(); }

 protected:
  void OnFrame(CommEnum::VisionMode mode, std::int32_t texture) override;

 private:
  void Run();

  std::shared_ptr<const std::vector<ReplayLine>> m_Lines;
  mutable std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::uint64_t m_Requested = 0;  // frames sent
  std::uint64_t m_Answered = 0;   // frames answered
  bool m_Stop = false;
  std::thread m_Worker;
};

}  // namespace juggle
