// Input: one-frame states of keys, buttons and touches fed through the Inject functions, focus changes
// reaching the behaviours, and the back key.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/debug_log.h"
#include "platform/engine/screen.h"
#include "platform/input/input.h"
#include "platform/render/render_system.h"

namespace juggle {
namespace {

// Input is reached through static functions, so the constructor resets it to keep one test's
// events from reaching the next. Tests inject events and then call Frame, which applies them.
class InputTest : public ::testing::Test {
 protected:
  InputTest() : engine(EngineOptions{}) {
    Input::Reset();
    engine.AddSystem(std::make_unique<InputSystem>());
  }
  void Frame() { engine.Frame(1.0 / 60); }
  Engine engine;
};

TEST_F(InputTest, KeysAreDownForOneFrameHeldUntilReleasedAndUpForOneFrame) {
  Input::InjectKey(KeyCode::Space, true);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "applied at the start of the next frame";
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey("space"));
  // Key names match in any letter case.
  EXPECT_TRUE(Input::GetKeyDown("SPACE"));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  Input::InjectKey(KeyCode::Space, true);  // a repeat while held is not a new press
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  Input::InjectKey(KeyCode::Space, false);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
  // An unknown name reads as a key that is not held.
  EXPECT_FALSE(Input::GetKey("no such key"));
  EXPECT_EQ(KeyFromName("f11"), KeyCode::F11);
  EXPECT_EQ(KeyName(KeyCode::Escape), "escape");
}

TEST_F(InputTest, PointerPressAndReleaseInOneFrameAreBothSeen) {
  Screen::SetSize(540, 960);
  Input::InjectPointerButton(0, true, {100, 200});
  Input::InjectPointerButton(0, false, {110, 210});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // Down and Up report what happened during the frame and can both be true; GetMouseButton reports
  // the state at its end, which is released.
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::pointerPosition(), (Vec2{110, 210}));
  // With the height of 960 set above, y = 960 - 210 = 750.
  EXPECT_EQ(Input::pointerDevicePosition(), (Vec2{110, 750})) << "device pixels count from the bottom";
  Input::InjectPointerMove({150, 250});
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  // The movement since the previous frame's position: (150 - 110, 250 - 210).
  EXPECT_EQ(Input::pointerDelta(), (Vec2{40, 40}));
  EXPECT_FALSE(Input::GetMouseButton(7)) << "unknown buttons are never down";
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndAQuickTapIsNotLost) {
  Input::InjectTouch(1, TouchPhase::Began, {10, 10});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  // A touch that gets no event in a frame stays in the list and turns Stationary.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::InjectTouch(1, TouchPhase::Moved, {20, 15});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The change from the last position: (20 - 10, 15 - 10).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{10, 5}));
  Input::InjectTouch(1, TouchPhase::Ended, {20, 15});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  // An ended touch stays in the list for one frame, so that its Ended phase can be read, and is
  // then removed.
  EXPECT_EQ(Input::touchCount(), 0);

  // Began and ended between two frames: seen as began, then as ended in the next frame.
  Input::InjectTouch(2, TouchPhase::Began, {5, 5});
  Input::InjectTouch(2, TouchPhase::Ended, {5, 5});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  // No new event is injected here: the Ended queued above was held back for this frame, so code
  // that polls the phase sees both.
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  Input::InjectTouch(9, TouchPhase::Ended, {1, 1});  // the end of a touch that never began
  Frame();
  // The event is dropped, and no touch is made for an id that is not down.
  EXPECT_EQ(Input::touchCount(), 0);
}

// Keeps each value in order of arrival, so that one comparison checks both the number of calls and
// their sequence.
class FocusWatcher : public Behaviour {
 public:
  void OnApplicationFocus(bool focused) override { seen.push_back(focused); }
  std::vector<bool> seen;
};

TEST_F(InputTest, FocusChangesAreLoggedAndReachTheBehaviours) {
  FocusWatcher& w = CreateGameObject("Watcher").AddComponent<FocusWatcher>();
  FocusWatcher& off = CreateGameObject("Off").AddComponent<FocusWatcher>();
  // A disabled behaviour gets no focus calls, though its object stays active.
  off.SetEnabled(false);
  LogCapture cap;
  Input::InjectFocus(false);
  Frame();
  EXPECT_FALSE(Application::isFocused());
  EXPECT_TRUE(cap.Contains("Application focus lost"));
  Input::InjectFocus(true);
  Frame();
  EXPECT_TRUE(Application::isFocused());
  EXPECT_TRUE(cap.Contains("Application focus gained"));
  EXPECT_EQ(w.seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(off.seen.empty());
}

class BackListener : public Behaviour {
 public:
  void OnBack() { ++backs; }
  int backs = 0;
};

// Covers the two outcomes of Escape on separate engines. The inner braces destroy the first engine
// before the second is built, so the two never exist together and the quit state of one is not
// read from the other.
TEST(InputBack, EscapeRaisesBackAndQuitsOnlyWhenNobodyListens) {
  {
    Engine engine{EngineOptions{}};
    // The test adds a RenderSystem and no InputSystem, unlike the fixture above, so the injected
    // Escape has to take effect with this system alone.
    engine.AddSystem(std::make_unique<RenderSystem>(RenderOptions{}));
    BackListener& l = CreateGameObject("Menu").AddComponent<BackListener>();
    Input::backPressed().AddListener(&l, &BackListener::OnBack);
    Input::InjectKey(KeyCode::Escape, true);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(l.backs, 1);
    EXPECT_FALSE(engine.QuitRequested()) << "the listener decides";
    // backPressed is reached statically, so a listener left on it could count as somebody
    // listening in the second half, and it would point to a component whose engine is gone.
    Input::backPressed().RemoveListener(&l, &BackListener::OnBack);
  }
  Engine engine{EngineOptions{}};
  engine.AddSystem(std::make_unique<RenderSystem>(RenderOptions{}));
  // Must exist before the frame that raises back, since it is checked for the line logged there.
  LogCapture cap;
  Input::InjectKey(KeyCode::Escape, true);
  engine.Frame(1.0 / 60);
  // With no listener on backPressed, Escape turns into a quit request within the same frame.
  EXPECT_TRUE(engine.QuitRequested());
  EXPECT_TRUE(cap.Contains("Back pressed: quitting"));
}

}  // namespace
}  // namespace juggle
