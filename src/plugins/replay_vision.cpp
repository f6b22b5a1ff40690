#include "plugins/replay_vision.h"

namespace juggle {

ReplayVision::ReplayVision(std::shared_ptr<const std::vector<ReplayLine>> lines)
    : m_Lines(lines ? std::move(lines) : std::make_shared<const std::vector<ReplayLine>>()),
      m_Worker([this] { Run(); }) {}

ReplayVision::~ReplayVision() {
  {
    std::lock_guard lock(m_Mutex);
    m_Stop = true;
  }
  m_Wake.notify_all();
  m_Worker.join();
}

void ReplayVision::OnFrame(CommEnum::VisionMode /*mode*/, std::int32_t /*texture*/) {
  {
    std::lock_guard lock(m_Mutex);
    ++m_Requested;
  }
  m_Wake.notify_one();
}

std::uint64_t ReplayVision::framesAnswered() const {
  std::lock_guard lock(m_Mutex);
  return m_Answered;
}

void ReplayVision::Run() {
  std::unique_lock lock(m_Mutex);
  for (;;) {
    m_Wake.wait(lock, [this] { return m_Stop || m_Answered < m_Requested; });
    if (m_Stop) return;
    const std::uint64_t index = m_Answered;
    lock.unlock();
    // Answers go out in order: this thread is the only one that sends them.
    Answer(index < m_Lines->size() ? (*m_Lines)[index].text : std::string());
    lock.lock();
    ++m_Answered;
  }
}

}  // namespace juggle
