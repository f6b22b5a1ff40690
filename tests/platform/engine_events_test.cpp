/*
 * Checks that Event calls its listeners in registration order, copes with list changes during a
 * raise and skips listeners on destroyed engine objects, and that LogCapture records what Debug
 * writes. Listeners push encoded numbers into one shared vector, so a single comparison shows who
 * ran, in what order and with which argument.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/event.h"

using namespace juggle;

namespace {

// Entries are id * 100 + v, so listener 2 raised with 5 leaves 205; OnOther negates its entry to
// tell the two methods apart. RemoveOther and AddOther dereference event, so it must be set before
// they run.
struct Listener {
  std::vector<int>* out;
  int id;
  Event<int>* event = nullptr;
  Listener* other = nullptr;
  void OnValue(int v) { out->push_back(id * 100 + v); }
  void OnOther(int v) { out->push_back(-(id * 100 + v)); }
  void RemoveOther(int v) {
    out->push_back(id * 100 + v);
    event->RemoveListener(other, &Listener::OnValue);
  }
  void AddOther(int v) {
    out->push_back(id * 100 + v);
    event->AddListener(other, &Listener::OnValue);
  }
};

TEST(Events, OrderDuplicatesAndRemovalByObjectAndMethod) {
  std::vector<int> out;
  Event<int> e;
  Listener a{&out, 1}, b{&out, 2};
  e.AddListener(&a, &Listener::OnValue);
  e.AddListener(&b, &Listener::OnValue);
  e.AddListener(&a, &Listener::OnValue);
  e.AddListener(&a, &Listener::OnOther);
  e.Invoke(5);
  EXPECT_EQ(out, (std::vector<int>{105, 205, 105, -105}));
  out.clear();
  e.RemoveListener(&a, &Listener::OnValue);  // one registration goes
  e.Invoke(1);
  // 101 still comes before 201, so the later of a's two OnValue registrations is the one that
  // went.
  EXPECT_EQ(out, (std::vector<int>{101, 201, -101}));
  EXPECT_EQ(e.ListenerCount(), 3u);
  e.RemoveListener(&b, &Listener::OnOther);  // not registered: nothing happens
  EXPECT_EQ(e.ListenerCount(), 3u);
}

TEST(Events, ListenersMayChangeTheListDuringARaise) {
  std::vector<int> out;
  Event<int> e;
  Listener a{&out, 1, &e}, b{&out, 2, &e}, c{&out, 3, &e};
  a.other = &b;
  c.other = &c;
  e.AddListener(&a, &Listener::RemoveOther);
  e.AddListener(&b, &Listener::OnValue);
  e.AddListener(&c, &Listener::AddOther);
  e.Invoke(1);
  EXPECT_EQ(out, (std::vector<int>{101, 301}));  // b removed before its turn; c's new listener waits
  out.clear();
  e.Invoke(2);
  // By now b is already gone, and c runs twice: AddOther, then the OnValue it added during the
  // first raise.
  EXPECT_EQ(out, (std::vector<int>{102, 302, 302}));
}

TEST(Events, ListenersOnDestroyedEngineObjectsAreSkipped) {
  struct Target : Behaviour {
    int calls = 0;
    void On(int) { ++calls; }
  };
  Engine engine;
  Event<int> e;
  GameObject& o = CreateGameObject("t");
  Target& t = o.AddComponent<Target>();
  e.AddListener(&t, &Target::On);
  e.Invoke(1);
  EXPECT_EQ(t.calls, 1);
  Destroy(&o);
  // Destroy only marks the object; this frame carries it out. t dangles from here on, so calls
  // must not be read again.
  engine.Frame(1.0 / 60);
  e.Invoke(2);  // must not touch the destroyed object
  EXPECT_EQ(e.ListenerCount(), 0u);
}

TEST(DebugLog, CapturesLevelsAndStackTraceSwitch) {
  LogCapture cap;
  Debug::Log("info line");
  Debug::LogWarning("warning line");
  Debug::LogError("error line");
  ASSERT_EQ(cap.Lines().size(), 3u);
  EXPECT_EQ(cap.Lines()[1].level, LogLevel::Warning);
  EXPECT_EQ(cap.Errors(), 1);
  EXPECT_TRUE(cap.Contains("info line"));
  Debug::SetStackTrace(LogLevel::Info, true);
  EXPECT_TRUE(Debug::StackTrace(LogLevel::Info));
  Debug::SetStackTrace(LogLevel::Info, false);
  EXPECT_FALSE(Debug::StackTrace(LogLevel::Info));
}

}  // namespace
