/*
 * Sends text messages by object and method name and checks when, where and in what order they
 * arrive. SendMessage puts a message in a queue from whichever thread calls it; the BridgeSystem
 * that the fixture adds to the engine empties the queue during a frame, and some tests empty it
 * directly with DeliverPending. The receiving component notes the thread and frame of each
 * delivery, so the tests can tell a queued hand-over from a direct call.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/bridge/bridge.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"

using namespace juggle;

namespace {

struct Receiver : Behaviour {
  struct Got {
    std::string method;
    std::string text;
    std::thread::id thread;
    std::uint64_t frame;
    // True when Update had already run in the frame of the delivery; messages are expected ahead
    // of it, so the tests want false.
    bool updatedThisFrame;
  };
  std::vector<Got> got;
  std::uint64_t lastUpdateFrame = 0;
  void Awake() override {
    for (const char* m : {"OnText", "Other"})
      RegisterMethod(m, [this, m](const std::string& t) {
        got.push_back(
            {m, t, std::this_thread::get_id(), Time::frameCount(), lastUpdateFrame == Time::frameCount()});
      });
  }
  void Update() override { lastUpdateFrame = Time::frameCount(); }
};

class BridgeMessages : public ::testing::Test {
 protected:
  BridgeMessages() { engine.AddSystem(std::make_unique<BridgeSystem>()); }
  Engine engine;
  // Created before the constructor body adds the BridgeSystem, and after the engine, which is
  // declared first.
  Receiver& receiver = CreateGameObject("Receiver").AddComponent<Receiver>();
};

TEST_F(BridgeMessages, MessagesFromAnotherThreadArriveOnTheMainThreadAtTheStartOfTheNextFrame) {
  engine.Frame(1.0 / 60);
  std::thread sender([] {
    Bridge::SendMessage("Receiver", "OnText", "first");
    Bridge::SendMessage("Receiver", "Other", "");
    Bridge::SendMessage("Receiver", "OnText", "third");
  });
  // Joining before the checks fixes the state: three messages are queued and no frame has run to
  // deliver them.
  sender.join();
  EXPECT_TRUE(receiver.got.empty());
  EXPECT_EQ(Bridge::PendingCount(), 3u);

  engine.Frame(1.0 / 60);
  ASSERT_EQ(receiver.got.size(), 3u);
  const char* texts[] = {"first", "", "third"};
  const char* methods[] = {"OnText", "Other", "OnText"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(receiver.got[i].text, texts[i]);
    EXPECT_EQ(receiver.got[i].method, methods[i]);
    EXPECT_EQ(receiver.got[i].thread, std::this_thread::get_id());
    EXPECT_EQ(receiver.got[i].frame, Time::frameCount());
    EXPECT_FALSE(receiver.got[i].updatedThisFrame) << "delivered before the frame's Update hooks";
  }
  EXPECT_EQ(Bridge::PendingCount(), 0u);
}

TEST_F(BridgeMessages, UnknownObjectOrMethodIsLoggedAndDropped) {
  LogCapture cap;
  Bridge::SendMessage("Nobody", "OnText", "x");
  Bridge::SendMessage("Receiver", "NoSuchMethod", "y");
  Bridge::SendMessage("Receiver", "OnText", "z");
  // Returns the number delivered, so the two bad messages do not count, and they do not hold up
  // the good one behind them.
  EXPECT_EQ(Bridge::DeliverPending(), 1u);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "'Nobody'"), 1);
  EXPECT_TRUE(cap.Contains("'Nobody' to receive 'OnText'"));
  EXPECT_TRUE(cap.Contains("object 'Receiver' has no method 'NoSuchMethod'"));
  ASSERT_EQ(receiver.got.size(), 1u);
  EXPECT_EQ(receiver.got[0].text, "z");
  // Dropped, not kept for later.
  EXPECT_EQ(Bridge::DeliverPending(), 0u);
}

TEST_F(BridgeMessages, InactiveObjectDoesNotReceiveAndOverlongNamesAreRefused) {
  LogCapture cap;
  receiver.gameObject().SetActive(false);
  Bridge::SendMessage("Receiver", "OnText", "x");
  Bridge::DeliverPending();
  EXPECT_TRUE(receiver.got.empty());
  EXPECT_EQ(cap.Count(LogLevel::Warning, "no active object named 'Receiver'"), 1);

  // One character over the limit, 64 against 63. The name is refused on sending, so nothing
  // reaches the queue.
  Bridge::SendMessage(std::string(Bridge::kMaxNameLength + 1, 'a'), "OnText", "x");
  EXPECT_EQ(Bridge::PendingCount(), 0u);
  EXPECT_EQ(cap.Count(LogLevel::Error, "at most 63 characters"), 1);
}

// A delivery pass handles what was queued when it began. Otherwise a method that answers its own
// message could keep one frame busy forever.
TEST_F(BridgeMessages, MessageSentWhileDeliveringWaitsForTheNextFrame) {
  receiver.RegisterMethod("Echo",
                          [](const std::string& t) { Bridge::SendMessage("Receiver", "OnText", t + "!"); });
  Bridge::SendMessage("Receiver", "Echo", "a");
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(receiver.got.empty());
  engine.Frame(1.0 / 60);
  ASSERT_EQ(receiver.got.size(), 1u);
  EXPECT_EQ(receiver.got[0].text, "a!");
}

TEST_F(BridgeMessages, ManySendersWhileFramesRunLoseNothingAndKeepEachSendersOrder) {
  constexpr int kThreads = 4, kEach = 2000;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t)
    senders.emplace_back([t] {
      // The number carries its sender: 4005 is message 5 of thread 2, since 4005 / 2000 = 2.
      for (int i = 0; i < kEach; ++i)
        Bridge::SendMessage("Receiver", "OnText", std::to_string(t * kEach + i));
    });
  // The frame limit ends the loop if a message is lost, so the test fails instead of hanging.
  while (receiver.got.size() < static_cast<std::size_t>(kThreads * kEach) && Time::frameCount() < 100000)
    engine.Frame(1.0 / 60);
  for (auto& s : senders) s.join();
  // Delivers anything still queued, so that a surplus message would show up in the exact count
  // below.
  engine.Frame(1.0 / 60);
  ASSERT_EQ(receiver.got.size(), static_cast<std::size_t>(kThreads * kEach));
  int last[kThreads] = {-1, -1, -1, -1};
  for (const auto& g : receiver.got) {
    const int v = std::stoi(g.text), t = v / kEach;
    // Strictly greater, so a repeated message fails as well as one out of order. Starting at -1
    // lets thread 0 begin with 0.
    EXPECT_GT(v, last[t]);
    last[t] = v;
  }
}

}  // namespace
