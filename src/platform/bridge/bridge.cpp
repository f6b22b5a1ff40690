#include "platform/bridge/bridge.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

namespace juggle {
namespace {

struct Message {
  char object[Bridge::kMaxNameLength + 1];
  char method[Bridge::kMaxNameLength + 1];
  std::string text;
};

struct Queue {
  std::mutex mutex;
  std::vector<Message> pending;
  // Owned by the delivering thread; swapped with `pending` under the lock.
  std::vector<Message> delivering;
  bool inDelivery = false;
  Queue() {
    pending.reserve(Bridge::kReservedMessages);
    delivering.reserve(Bridge::kReservedMessages);
  }
};

Queue& State() {
  static Queue q;
  return q;
}

void CopyName(char (&to)[Bridge::kMaxNameLength + 1], std::string_view from) {
  std::memcpy(to, from.data(), from.size());
  to[from.size()] = '\0';
}

}  // namespace

void Bridge::SendMessage(std::string_view objectName, std::string_view methodName, std::string text) {
  if (objectName.size() > kMaxNameLength || methodName.size() > kMaxNameLength) {
    Debug::LogError(
        Format("Plug-in message to '{0}.{1}' dropped: object and method names may have at most {2} "
               "characters",
               objectName, methodName, static_cast<int>(kMaxNameLength)));
    return;
  }
  Queue& q = State();
  std::lock_guard lock(q.mutex);
  // Past the reserved size the queue grows (one allocation) rather than lose a message.
  Message& m = q.pending.emplace_back();
  CopyName(m.object, objectName);
  CopyName(m.method, methodName);
  m.text = std::move(text);
}

std::size_t Bridge::DeliverPending() {
  Queue& q = State();
  // A method that delivers again from inside a delivery would reuse the list being walked.
  if (q.inDelivery) return 0;
  {
    std::lock_guard lock(q.mutex);
    if (q.pending.empty()) return 0;
    q.pending.swap(q.delivering);
  }
  q.inDelivery = true;
  struct Done {
    Queue& q;
    ~Done() {
      q.delivering.clear();  // keeps the capacity
      q.inDelivery = false;
    }
  } done{q};
  std::size_t delivered = 0;
  for (Message& m : q.delivering) {
    GameObject* target = GameObject::Find(m.object);
    if (!target) {
      Debug::LogWarning(Format("Plug-in message dropped: no active object named '{0}' to receive '{1}'",
                               m.object, m.method));
      continue;
    }
    if (!target->SendMessage(m.method, m.text)) {
      Debug::LogWarning(
          Format("Plug-in message dropped: object '{0}' has no method '{1}'", m.object, m.method));
      continue;
    }
    ++delivered;
  }
  return delivered;
}

std::size_t Bridge::PendingCount() {
  Queue& q = State();
  std::lock_guard lock(q.mutex);
  return q.pending.size();
}

void Bridge::Clear() {
  Queue& q = State();
  std::lock_guard lock(q.mutex);
  q.pending.clear();
}

BridgeSystem::BridgeSystem() { Bridge::Clear(); }
BridgeSystem::~BridgeSystem() { Bridge::Clear(); }
void BridgeSystem::BeginFrame() { Bridge::DeliverPending(); }

}  // namespace juggle
