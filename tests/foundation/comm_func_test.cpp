// Activation, list and hit-test helpers, on a headless engine.
#include "foundation/comm_func.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "foundation/wait_for_seconds_ext.h"
#include "platform/engine/camera.h"
#include "platform/engine/collider_query.h"
#include "platform/engine/engine.h"
#include "platform/engine/screen.h"

namespace juggle {
namespace {

// An empty component that gives the templated helpers a concrete type to work on.
class Marker : public Behaviour {};

TEST(CommFuncTest, ActivationHelpersSkipAbsentAndDestroyedTargets) {
  // The engine comes first, because the objects and components below live in it.
  Engine engine;
  GameObject& go = CreateGameObject("Ball");
  Marker& marker = go.AddComponent<Marker>();

  // Given a component, SetActive switches the whole object that carries it, while SetEnable
  // switches the component alone.
  CommFunc::SetActive(&marker, false);
  EXPECT_FALSE(go.activeSelf());
  CommFunc::SetActive(&go, true);
  EXPECT_TRUE(go.activeSelf());
  CommFunc::SetEnable(&marker, false);
  EXPECT_FALSE(marker.enabled());
  CommFunc::SetEnable(Ref<Marker>(marker), true);
  EXPECT_TRUE(marker.enabled());

  // The casts give the null a type, without which the templates could not be resolved.
  CommFunc::SetActive(static_cast<GameObject*>(nullptr), true);
  CommFunc::SetActive(static_cast<Marker*>(nullptr), true);
  CommFunc::SetEnable(static_cast<Marker*>(nullptr), true);

  Ref<GameObject> goRef(go);
  Ref<Marker> markerRef(marker);
  // Destroy takes effect at the end of the frame, so go can still be read below, yet the helper
  // already treats it as gone.
  Destroy(&go);
  CommFunc::SetActive(goRef, false);  // being destroyed: skipped
  // Still active, which proves that the SetActive(false) above was skipped.
  EXPECT_TRUE(go.activeSelf());
  // After this frame the object is really gone and the references read as null. Do not touch go or
  // marker from here on.
  engine.Frame(1.0 / 60);
  ASSERT_FALSE(goRef);
  CommFunc::SetActive(goRef, true);
  CommFunc::SetActive(markerRef, true);
  CommFunc::SetEnable(markerRef, true);
}

TEST(CommFuncTest, AddChildKeepsTheWorldPlacementAndNullMeansTheRoot) {
  Engine engine;
  GameObject& parent = CreateGameObject("Parent");
  parent.transform().SetPosition({10, 0, 0});
  Marker& p = parent.AddComponent<Marker>();
  GameObject& child = CreateGameObject("Child");
  child.transform().SetPosition({3, 4, 0});
  Marker& c = child.AddComponent<Marker>();

  // The first argument is the child and the second the parent. With the parent at x = 10, the
  // local x becomes 3 - 10 = -7, so that the world position stays (3, 4, 0).
  CommFunc::AddChild(&c, &p);
  EXPECT_EQ(child.transform().parent(), &parent.transform());
  EXPECT_EQ(child.transform().position(), (Vec3{3, 4, 0}));
  // A null parent detaches the child to the root, again without moving it. A null child, tried
  // last, does nothing.
  CommFunc::AddChild(&c, static_cast<Marker*>(nullptr));
  EXPECT_EQ(child.transform().parent(), nullptr);
  EXPECT_EQ(child.transform().position(), (Vec3{3, 4, 0}));
  CommFunc::AddChild(static_cast<Marker*>(nullptr), &p);  // no child: nothing happens
}

TEST(CommFuncTest, ListHelpers) {
  Engine engine;
  GameObject& a = CreateGameObject("a");
  GameObject& b = CreateGameObject("b");
  GameObject& gone = CreateGameObject("gone");
  std::vector<Ref<GameObject>> refs{nullptr, Ref<GameObject>(a), Ref<GameObject>(gone), Ref<GameObject>(b)};
  // Destroyed at once, so its reference is null by the time the list is cleaned. The survivors a
  // and b keep their order.
  DestroyImmediate(&gone);
  CommFunc::RemoveNullElement(&refs);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].get(), &a);
  EXPECT_EQ(refs[1].get(), &b);

  std::vector<GameObject*> raw{nullptr, &a, nullptr};
  CommFunc::RemoveNullElement(&raw);
  EXPECT_EQ(raw, (std::vector<GameObject*>{&a}));
  CommFunc::RemoveNullElement(static_cast<std::vector<GameObject*>*>(nullptr));

  std::vector<GameObject*> empty;
  std::vector<GameObject*> oneNull{nullptr};
  std::list<int> someList{1};
  EXPECT_TRUE(CommFunc::IsNullOrEmpty(static_cast<std::vector<int>*>(nullptr)));
  EXPECT_TRUE(CommFunc::IsNullOrEmpty(&empty));
  // A list that holds a single null has one element and is therefore not empty. Elements are not
  // looked at.
  EXPECT_FALSE(CommFunc::IsNullOrEmpty(&oneNull));
  EXPECT_FALSE(CommFunc::IsNullOrEmpty(&someList));
  EXPECT_TRUE(CommFunc::Predicate_IsNull(static_cast<GameObject*>(nullptr)));
  // A plain value such as an int can never be null.
  EXPECT_FALSE(CommFunc::Predicate_IsNull(5));
}

TEST(CommFuncTest, RoutinesAwaitTheSceneSetWait) {
  struct Waiter : Behaviour {
    WaitForSecondsExt wait;
    int steps = 0;
    Routine Doing() {
      ++steps;
      co_await wait.yield();
      ++steps;
    }
  };
  Engine engine;
  auto& w = CreateGameObject("Waiter").AddComponent<Waiter>();
  // Set before the routine starts, since the wait object takes its time at the first yield().
  w.wait._Time = 0.5f;
  w.StartCoroutine("Doing", w.Doing());
  // The 0.5 s wait must end after frame 20 and by frame 40. A step of 1/60 s fits: 0.33 s have
  // passed at the first check and 0.67 s at the second.
  engine.RunFrames(20);
  EXPECT_EQ(w.steps, 1);
  engine.RunFrames(20);
  EXPECT_EQ(w.steps, 2);
}

// Answers one object for points inside a square around the origin, on layer masks that include its layer.
class SquareQuery : public IColliderQuery {
 public:
  GameObject* object = nullptr;
  // Starts far outside the square, so a point that was really passed in can be told from the
  // initial value.
  Vec2 lastPoint{99, 99};
  GameObject* OverlapPoint(Vec2 p, int mask) override {
    lastPoint = p;
    // The mask has one bit per layer. The ball on layer 3 answers to 1 << 3 = 8 and not to 1 << 4
    // = 16.
    if (!object || (mask & (1 << object->layer())) == 0) return nullptr;
    return (p.x > -1 && p.x < 1 && p.y > -1 && p.y < 1) ? object : nullptr;
  }
};

// A ball and a second object before an orthographic camera, on a screen of 200 x 100 pixels.
class HitTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen size is shared by the whole process, so the old one is kept for TearDown.
    m_Width = Screen::width();
    m_Height = Screen::height();
    Screen::SetSize(200, 100);
    GameObject& cam = CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    // The orthographic size is half the view height: 10 units over 100 pixels.
    cam.AddComponent<Camera>().orthographicSize = 5;  // 0.1 world units per pixel
    ball = &CreateGameObject("Ball");
    ball->SetTag("Ball");
    ball->SetLayer(3);
    other = &CreateGameObject("Other");
  }
  void TearDown() override {
    // The query registered by a test is a local that is gone by now, so its pointer must not stay
    // behind for the next test.
    ColliderQuery::Set(nullptr);
    Screen::SetSize(m_Width, m_Height);
  }

  Engine engine;
  GameObject* ball = nullptr;
  GameObject* other = nullptr;
  const Vec3 centre{100, 50, 0};  // the screen centre: the world origin
  const Vec3 corner{0, 0, 0};     // world (-10, -5): outside the square
  int m_Width = 0, m_Height = 0;
};

TEST_F(HitTestTest, WithNoPhysicsNothingIsHit) {
  LogCapture cap;
  RaycastHit hit;
  // Filled on purpose, to show that a miss clears what an earlier test left in the hit.
  hit.gameObject = ball;
  EXPECT_FALSE(CommFunc::HitTest(centre, hit));
  EXPECT_FALSE(hit);
  EXPECT_FALSE(CommFunc::HitTest(centre, hit, 8));
  EXPECT_FALSE(CommFunc::HitTest(centre, hit, "Ball"));
  EXPECT_FALSE(CommFunc::HitTest(centre, hit, ball));
  std::vector<std::string> lines;
  for (const auto& l : cap.Lines()) {
    EXPECT_EQ(l.level, LogLevel::Info);
    lines.push_back(l.text);
  }
  // The overload with a target object has a wording of its own when nothing is under the point,
  // and logs the target's name.
  EXPECT_EQ(lines, (std::vector<std::string>{"No Hit HitTest", "No Hit HitTest : 8", "No Hit HitTest : Ball",
                                             "Nothing to Hit HitTest : Ball"}));
}

TEST_F(HitTestTest, EachOverloadLogsItsOutcome) {
  SquareQuery query;
  query.object = ball;
  ColliderQuery::Set(&query);
  // The return value and the filled hit are checked apart, because they can differ: with a wrong
  // tag or another target the test fails, yet the hit still holds the object found.
  struct Case {
    const char* what;
    std::function<bool(RaycastHit&)> test;
    bool result;
    bool hitFilled;
    std::vector<std::string> lines;
  };
  // Looking for another object logs two lines, first what was hit and then that the target was
  // missed. In the other cases one line is logged.
  const Case cases[] = {
      {"any, hit",
       [&](RaycastHit& h) { return CommFunc::HitTest(centre, h); },
       true,
       true,
       {"Hit HitTest : Ball"}},
      {"any, miss",
       [&](RaycastHit& h) { return CommFunc::HitTest(corner, h); },
       false,
       false,
       {"No Hit HitTest"}},
      {"mask with its layer",
       [&](RaycastHit& h) { return CommFunc::HitTest(centre, h, 1 << 3); },
       true,
       true,
       {"Hit HitTest : Ball"}},
      {"mask without its layer",
       [&](RaycastHit& h) { return CommFunc::HitTest(centre, h, 1 << 4); },
       false,
       false,
       {"No Hit HitTest : 16"}},
      {"tag matches",
       [&](RaycastHit& h) { return CommFunc::HitTest(centre, h, "Ball"); },
       true,
       true,
       {"Hit HitTest : Ball"}},
      {"other tag",
       [&](RaycastHit& h) { return CommFunc::HitTest(centre, h, "Wall"); },
       false,
       true,
       {"No Hit HitTest : Wall"}},
      {"target hit",
       [&](RaycastHit& h) { return CommFunc::HitTest(centre, h, ball); },
       true,
       true,
       {"Hit HitTest : Ball"}},
      {"another object hit",
       [&](RaycastHit& h) { return CommFunc::HitTest(centre, h, other); },
       false,
       true,
       {"Hit HitTest : Ball", "No Hit HitTest : Other"}},
      {"nothing hit",
       [&](RaycastHit& h) { return CommFunc::HitTest(corner, h, other); },
       false,
       false,
       {"Nothing to Hit HitTest : Other"}},
  };
  for (const Case& c : cases) {
    // A fresh capture and a fresh hit per case keep lines and results of one case out of the next.
    LogCapture cap;
    RaycastHit hit;
    EXPECT_EQ(c.test(hit), c.result) << c.what;
    EXPECT_EQ(static_cast<bool>(hit), c.hitFilled) << c.what;
    if (c.hitFilled) {
      EXPECT_EQ(hit.collider(), ball) << c.what;
    }
    std::vector<std::string> lines;
    for (const auto& l : cap.Lines()) lines.push_back(l.text);
    EXPECT_EQ(lines, c.lines) << c.what;
  }
  // The screen point goes through the camera: the bottom-left pixel is world (-10, -5).
  RaycastHit hit;
  // The offset from the centre (100, 50) is scaled by 0.1: (0 - 100) * 0.1 = -10 and (0 - 50) *
  // 0.1 = -5.
  CommFunc::HitTest(corner, hit);
  EXPECT_NEAR(query.lastPoint.x, -10.f, 1e-4);
  EXPECT_NEAR(query.lastPoint.y, -5.f, 1e-4);
}

}  // namespace
}  // namespace juggle
