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

// Slots are reused: a message's text is assigned into a slot's existing capacity, so once the texts have
// reached their usual length, queueing and delivering allocate nothing.
struct Queue {
  std::mutex mutex;
  std::vector<Message> pending;
  std::size_t pendingCount = 0;
  // Owned by the delivering thread; swapped with `pending` under the lock.
  std::vector<Message> delivering;
  std::size_t deliveringCount = 0;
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
  SendMessage(objectName, methodName, std::string_view(text));
}

void Bridge::SendMessage(std::string_view objectName, std::string_view methodName, std::string_view text) {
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
  if (q.pendingCount == q.pending.size()) q.pending.emplace_back();
  Message& m = q.pending[q.pendingCount++];
  CopyName(m.object, objectName);
  CopyName(m.method, methodName);
  m.text.assign(text);
}

std::size_t Bridge::DeliverPending() {
  Queue& q = State();
  // A method that delivers again from inside a delivery would reuse the list being walked.
  if (q.inDelivery) return 0;
  {
    std::lock_guard lock(q.mutex);
    if (q.pendingCount == 0) return 0;
    q.pending.swap(q.delivering);
    q.deliveringCount = q.pendingCount;
    q.pendingCount = 0;
  }
  q.inDelivery = true;
  struct Done {
    Queue& q;
    ~Done() {
      q.deliveringCount = 0;  // the slots and their texts' capacity stay for reuse
      q.inDelivery = false;
    }
  } done{q};
  std::size_t delivered = 0;
  for (std::size_t i = 0; i < q.deliveringCount; ++i) {
    Message& m = q.delivering[i];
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
  return q.pendingCount;
}

void Bridge::Clear() {
  Queue& q = State();
  std::lock_guard lock(q.mutex);
  q.pendingCount = 0;
}

BridgeSystem::BridgeSystem() { Bridge::Clear(); }
BridgeSystem::~BridgeSystem() { Bridge::Clear(); }
void BridgeSystem::BeginFrame() { Bridge::DeliverPending(); }

}  // namespace juggle
