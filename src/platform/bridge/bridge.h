#pragma once
// Messages from plug-ins to scene objects. A plug-in, on any thread, queues a text for a named object's named
// method; the main thread delivers the queue at the start of the next frame (BridgeSystem), in the order the
// messages were sent: GameObject::Find(objectName), then SendMessage(methodName, text), which calls the
// method registered with Behaviour::RegisterMethod. A message to an object or a method that does not exist is
// logged as a warning naming both and dropped.
//
// The queue is reserved up front, so queueing and delivering allocate nothing beyond the message text itself.
// Object and method names are kept in fixed buffers of kMaxNameLength characters.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"

namespace juggle {

class Bridge {
 public:
  static constexpr std::size_t kMaxNameLength = 63;
  static constexpr std::size_t kReservedMessages = 64;

  // Any thread. A name longer than kMaxNameLength is refused with an error line (the message is dropped).
  static void SendMessage(std::string_view objectName, std::string_view methodName, std::string text);
  // The same, copying the text into a reused slot (no allocation once texts have reached their usual length).
  static void SendMessage(std::string_view objectName, std::string_view methodName, std::string_view text);
  static void SendMessage(std::string_view objectName, std::string_view methodName, const char* text) {
    SendMessage(objectName, methodName, std::string_view(text ? text : ""));
  }

  // Main thread. Delivers every message queued before the call; messages queued while delivering wait for the
  // next call. Returns the number delivered to a method.
  static std::size_t DeliverPending();

  static std::size_t PendingCount();
  // Drops every queued message (a new engine starts with an empty queue).
  static void Clear();
};

// Delivers the plug-ins' messages at the start of every frame.
class BridgeSystem final : public EngineSystem {
 public:
  BridgeSystem();
  ~BridgeSystem() override;
  void BeginFrame() override;
};

}  // namespace juggle
