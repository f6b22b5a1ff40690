/*
 * Checks how engine frames drive behaviours: the order of their hooks, when enabling, activation
 * and destruction take effect, and what happens when a hook changes the objects in the middle of a
 * pass. Many tests use behaviours that append "id.Hook" to a list reached through a global
 * pointer; a test clears the list, steps frames and compares the whole list, so a hook that is
 * extra, missing or out of place fails it. Others cover transforms, look-ups, messages, templates
 * and quitting. Objects are created without naming an engine, while the test's own Engine is
 * alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"

using namespace juggle;

namespace {

// Null outside the fixture's tests; whoever writes to it must check first.
std::vector<std::string>* g_Trace = nullptr;

struct Hooks : Behaviour {
  std::string id;
  explicit Hooks(std::string i) : id(std::move(i)) {}
  void Note(const char* what) {
    if (g_Trace) g_Trace->push_back(id + "." + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

class EngineObjects : public ::testing::Test {
 protected:
  void SetUp() override { g_Trace = &trace; }
  // The fixture's members are destroyed after this, so a hook that runs while the engine goes away
  // finds null and writes nothing.
  void TearDown() override { g_Trace = nullptr; }
  std::vector<std::string> trace;
  Engine engine;
};

TEST_F(EngineObjects, HooksRunInOrderAndStartBeforeFirstUpdate) {
  GameObject& a = CreateGameObject("a");
  a.AddComponent<Hooks>("a");
  // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the first frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  trace.clear();
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "a.Update", "a.Update"}));
}

struct Enabler : Behaviour {
  Behaviour* target = nullptr;
  void Start() override { target->SetEnabled(true); }
};

TEST_F(EngineObjects, ABehaviourEnabledAfterTheStartPassesStartsAtTheNextFrame) {
  // Enabled by a later object's Start: the pass has gone past it, so it starts at the next frame.
  GameObject& early = CreateGameObject("early");
  auto& e = early.AddComponent<Hooks>("e");
  e.SetEnabled(false);
  CreateGameObject("late").AddComponent<Enabler>().target = &e;
  // Drops the notes made while e was added and disabled, so that only what the frames cause is
  // compared.
  trace.clear();
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  // The first frame yields only e.OnEnable: a behaviour that is enabled but not yet started gets
  // no Update. Start and Update both follow in the second.
  EXPECT_EQ(trace, (std::vector<std::string>{"e.OnEnable", "e.Start", "e.Update"}));
  // Enabled between frames, long after the last behaviour went live.
  GameObject& later = CreateGameObject("later");
  auto& l = later.AddComponent<Hooks>("l");
  l.SetEnabled(false);
  engine.Frame(1.0 / 60);
  trace.clear();
  l.SetEnabled(true);
  engine.Frame(1.0 / 60);
  // l.Start comes before e.Update although e is the older object, because the start pass finishes
  // before the update pass begins.
  EXPECT_EQ(trace, (std::vector<std::string>{"l.OnEnable", "l.Start", "e.Update", "l.Update"}));
}

// What the frame's passes find in a behaviour's class: an override is seen wherever it is declared, and one
// that cannot be named from outside (private) still counts, so that it is called.
struct UpdatesOnly : Behaviour {
  void Update() override {}
};
// Adds a collision hook of its own to the inherited Update, so its mask must hold both bits.
struct InheritsUpdate : UpdatesOnly {
  void OnCollisionStay2D(const Collision2D&) override {}
};
class PrivateLate : public Behaviour {
  void LateUpdate() override { ++calls; }

 public:
  int calls = 0;
};
// Checked at compile time, so a hook missed by the detection stops the build. The base class
// declares the hooks itself but must count as overriding none.
static_assert(DeclaredHooks<Behaviour>() == 0);
static_assert(DeclaredHooks<UpdatesOnly>() == Behaviour::kUpdateHook);
static_assert(DeclaredHooks<InheritsUpdate>() == (Behaviour::kUpdateHook | Behaviour::kCollisionStayHook));
static_assert(DeclaredHooks<PrivateLate>() == Behaviour::kLateUpdateHook);

TEST_F(EngineObjects, APrivateOverrideOfAFrameHookIsCalled) {
  auto& late = CreateGameObject("late").AddComponent<PrivateLate>();
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(late.calls, 2);
}

// Changes the objects during its Update: makes an object, adds a component to a later object (which has
// none yet that updates), destroys another, each once.
struct Changer : Hooks {
  using Hooks::Hooks;
  GameObject* addTo = nullptr;
  GameObject* destroy = nullptr;
  void Update() override {
    // Noted first, so a.Update stands in the trace ahead of the hooks its changes set off.
    Hooks::Update();
    if (addTo) addTo->AddComponent<Hooks>("added");
    if (destroy) Destroy(destroy);
    if (addTo || destroy) CreateGameObject("made").AddComponent<Hooks>("made");
    // Cleared after use; otherwise every later frame would add and create again.
    addTo = destroy = nullptr;
  }
};
struct PostRenders : Behaviour {
  std::string id;
  GameObject* addTo = nullptr;
  explicit PostRenders(std::string i) : id(std::move(i)) {}
  void OnPostRender() override {
    if (g_Trace) g_Trace->push_back(id + ".OnPostRender");
    // The exchange empties addTo before the component is added, so this happens once. The new
    // component has a null addTo of its own, which ends the chain at "e+".
    if (addTo) std::exchange(addTo, nullptr)->AddComponent<PostRenders>(id + "+");
  }
};

TEST_F(EngineObjects, AFramePassGoesOnInOrderWhenAHookChangesTheObjects) {
  GameObject& a = CreateGameObject("a");
  GameObject& b = CreateGameObject("b");
  GameObject& c = CreateGameObject("c");
  GameObject& d = CreateGameObject("d");
  auto& changer = a.AddComponent<Changer>("a");
  b.AddComponent<Hooks>("b");
  c.AddComponent<Hooks>("c");
  d.AddComponent<Hooks>("d");
  // Uses up the four Starts, so the next trace holds only what the changes cause.
  engine.Frame(1.0 / 60);
  trace.clear();
  changer.addTo = &d;
  changer.destroy = &b;
  // AddComponent runs Awake and OnEnable at once, inside a's Update, while Destroy only marks b.
  // Its OnDisable and OnDestroy therefore come last, after the updates.
  engine.Frame(1.0 / 60);
  // b is skipped once destroyed; the component added to d and the object made wait for their start.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Update", "added.Awake", "added.OnEnable", "made.Awake",
                                             "made.OnEnable", "c.Update", "d.Update", "b.OnDisable",
                                             "b.OnDestroy"}));
  trace.clear();
  engine.Frame(1.0 / 60);
  EXPECT_EQ(trace, (std::vector<std::string>{"added.Start", "made.Start", "a.Update", "c.Update", "d.Update",
                                             "added.Update", "made.Update"}));
  // A hook with no start to wait for: a component added to a later object during the pass is reached in it.
  GameObject& e = CreateGameObject("e");
  GameObject& f = CreateGameObject("f");
  e.AddComponent<PostRenders>("e").addTo = &f;
  f.AddComponent<PostRenders>("f");
  trace.clear();
  engine.Frame(1.0 / 60);
  // e+ follows f.OnPostRender because it was added to f after the component already there.
  EXPECT_EQ(trace,
            (std::vector<std::string>{"a.Update", "c.Update", "d.Update", "added.Update", "made.Update",
                                      "e.OnPostRender", "f.OnPostRender", "e+.OnPostRender"}));
}

TEST_F(EngineObjects, ActivationFollowsTheHierarchy) {
  GameObject& parent = CreateGameObject("p");
  GameObject& child = CreateGameObject("c", &parent.transform());
  child.AddComponent<Hooks>("c");
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  // The child is already inactive through its parent, so this changes only its own flag and runs
  // no hook.
  child.SetActive(false);
  parent.SetActive(true);  // the child's own flag keeps it inactive
  EXPECT_FALSE(child.activeInHierarchy());
  child.SetActive(true);
  // Hooks follow the effective state, not the flags: five SetActive calls change it only twice,
  // and Awake is not repeated on the second OnEnable.
  EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"}));
}

TEST_F(EngineObjects, AwakeWaitsForFirstActivationOfAnInactiveTemplateCopy) {
  Template tmpl = [](Scene&, Transform* parent) -> GameObject& {
    GameObject& o = CreateGameObject("item", parent);
    o.AddComponent<Hooks>("item");
    o.SetActive(false);
    return o;
  };
  // The builder adds the component while the object is still active and only then switches it off.
  // The empty trace shows that Instantiate holds the hooks back until the builder has returned.
  GameObject& copy = Instantiate(tmpl, nullptr);
  EXPECT_TRUE(trace.empty());
  copy.SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"item.Awake", "item.OnEnable"}));
}

TEST_F(EngineObjects, TemplateHooksRunAfterTheBuilderConfiguredEverything) {
  struct Configured : Behaviour {
    int value = 0;
    int seenInAwake = -1;
    void Awake() override { seenInAwake = value; }
  };
  Template tmpl = [](Scene&, Transform* parent) -> GameObject& {
    GameObject& o = CreateGameObject("cfg", parent);
    // The value is set after AddComponent returns. Had Awake run inside that call it would have
    // seen 0, and -1 would mean it never ran.
    o.AddComponent<Configured>().value = 7;
    return o;
  };
  GameObject& copy = Instantiate(tmpl, nullptr);
  EXPECT_EQ(copy.GetComponent<Configured>()->seenInAwake, 7);
}

TEST_F(EngineObjects, DestroyIsDeferredSkippedAndSafeTwice) {
  struct Killer : Behaviour {
    GameObject* victim = nullptr;
    void Update() override {
      Destroy(victim);
      Destroy(victim);  // a second call is a no-op
    }
  };
  // Created before the victim, so its Update comes first and the victim's is skipped.
  GameObject& killer = CreateGameObject("killer");
  GameObject& victim = CreateGameObject("victim");
  victim.AddComponent<Hooks>("v");
  killer.AddComponent<Killer>().victim = &victim;
  Ref<GameObject> ref(victim);
  trace.clear();
  engine.Frame(1.0 / 60);  // Start for v runs in the start phase; killer marks v before v's Update
  // One OnDisable and one OnDestroy in spite of two Destroy calls, and no v.Update.
  EXPECT_EQ(trace, (std::vector<std::string>{"v.Start", "v.OnDisable", "v.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameObject::Find("victim"), nullptr);
}

TEST_F(EngineObjects, RefReadsNullAfterDestructionOfAComponent) {
  GameObject& o = CreateGameObject("o");
  Hooks& h = o.AddComponent<Hooks>("h");
  Ref<Hooks> ref(h);
  EXPECT_EQ(ref.get(), &h);
  Destroy(&h);
  EXPECT_TRUE(ref);  // still there until the end of the frame
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(ref);
  // Only the component is gone; its object lives on. From here h refers to a destroyed component,
  // so only the Ref and the object may be asked.
  EXPECT_EQ(o.GetComponent<Hooks>(), nullptr);
}

TEST_F(EngineObjects, ReparentingKeepsWorldOrLocalPlacement) {
  GameObject& root = CreateGameObject("root");
  root.transform().SetLocalPosition({10, 0, 0});
  root.transform().SetLocalScale({2, 2, 2});
  GameObject& a = CreateGameObject("a");
  a.transform().SetLocalPosition({14, 4, 0});
  // True keeps the world placement, so the local values are worked out against the root: (14 - 10)
  // / 2 = 2, 4 / 2 = 2, and scale 1 / 2 = 0.5.
  a.transform().SetParent(&root.transform(), true);
  EXPECT_FLOAT_EQ(a.transform().localPosition().x, 2);
  EXPECT_FLOAT_EQ(a.transform().localPosition().y, 2);
  EXPECT_FLOAT_EQ(a.transform().position().x, 14);
  EXPECT_FLOAT_EQ(a.transform().localScale().x, 0.5f);

  GameObject& b = CreateGameObject("b");
  b.transform().SetLocalPosition({1, 1, 0});
  // False keeps the local values and lets the world placement move: 10 + 1 * 2 = 12.
  b.transform().SetParent(&root.transform(), false);
  EXPECT_FLOAT_EQ(b.transform().localPosition().x, 1);
  EXPECT_FLOAT_EQ(b.transform().position().x, 12);
  EXPECT_FLOAT_EQ(b.transform().lossyScale().y, 2);
  EXPECT_EQ(root.transform().Find("b"), &b.transform());

  LogCapture cap;
  // b is a child of root, so this would close a loop. It is refused with one error and root keeps
  // having no parent.
  root.transform().SetParent(&b.transform());
  EXPECT_EQ(cap.Errors(), 1);
  EXPECT_EQ(root.transform().parent(), nullptr);
}

TEST_F(EngineObjects, RotationComposesThroughParents) {
  GameObject& p = CreateGameObject("p");
  p.transform().SetLocalRotation(Quat::AngleZ(90));
  GameObject& c = CreateGameObject("c", &p.transform());
  c.transform().SetLocalPosition({1, 0, 0});
  // A quarter turn about z carries the child's local (1, 0, 0) to (0, 1, 0) in the world; rounding
  // in the rotation calls for a tolerance.
  Vec3 w = c.transform().position();
  EXPECT_NEAR(w.x, 0, 1e-5);
  EXPECT_NEAR(w.y, 1, 1e-5);
  EXPECT_NEAR(c.transform().eulerAngles().z, 90, 1e-3);
}

TEST_F(EngineObjects, FindByTypeAndNameSeeOnlyActiveObjects) {
  GameObject& o = CreateGameObject("finder");
  o.AddComponent<Hooks>("f");
  EXPECT_NE(FindObjectOfType<Hooks>(), nullptr);
  EXPECT_EQ(GameObject::Find("finder"), &o);
  o.SetActive(false);
  EXPECT_EQ(FindObjectOfType<Hooks>(), nullptr);
  // Passing true includes inactive objects, which shows that o still exists and is merely hidden
  // from the plain search.
  EXPECT_NE(FindObjectOfType<Hooks>(true), nullptr);
  EXPECT_EQ(GameObject::Find("finder"), nullptr);
}

TEST_F(EngineObjects, AHookMayDeactivateItsOwnObject) {
  struct SelfOff : Behaviour {
    int updates = 0;
    void Update() override {
      ++updates;
      gameObject().SetActive(false);
    }
  };
  GameObject& o = CreateGameObject("o");
  SelfOff& s = o.AddComponent<SelfOff>();
  // Three frames but one update: the first Update switches its own object off, and the pass must
  // survive that.
  engine.RunFrames(3);
  EXPECT_EQ(s.updates, 1);
}

TEST_F(EngineObjects, MessagesReachNamedMethods) {
  struct Receiver : Behaviour {
    std::string got;
    Receiver() {
      // Messages find a method by this registered text, not by its C++ name; a text nobody
      // registered makes SendMessage return false.
      RegisterMethod("SetJsonData", [this](const std::string& s) { got = s; });
    }
  };
  GameObject& o = CreateGameObject("NativeManager");
  Receiver& r = o.AddComponent<Receiver>();
  EXPECT_TRUE(o.SendMessage("SetJsonData", "{}"));
  EXPECT_EQ(r.got, "{}");
  EXPECT_FALSE(o.SendMessage("Nope", "x"));
}

TEST_F(EngineObjects, QuitRunsQuitHooksOnce) {
  struct Q : Behaviour {
    int quits = 0;
    void OnApplicationQuit() override { ++quits; }
  };
  GameObject& o = CreateGameObject("o");
  Q& q = o.AddComponent<Q>();
  // The hooks run inside Quit itself, as no frame is stepped here. The second call must not run
  // them again.
  Application::Quit();
  Application::Quit();
  EXPECT_EQ(q.quits, 1);
  EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace

namespace {

// A hook that copies a template while the created hooks of a scene load are still running: every object of
// the load must still get its hooks, and the copies get theirs before the copy returns.
TEST(EngineHooks, TemplateCopiesInsideCreatedHooksLeaveNoObjectWithoutHooks) {
  struct Marker : Behaviour {
    bool awake = false;
    void Awake() override { awake = true; }
  };
  struct Spawner : Behaviour {
    bool copyWasAwake = false;
    void Awake() override {
      Template t = [](Scene&, Transform* parent) -> GameObject& {
        GameObject& o = CreateGameObject("copy", parent);
        o.AddComponent<Marker>();
        return o;
      };
      GameObject& copy = Instantiate(t, &transform());
      // Read straight after Instantiate returns; if the copy's hooks were merely queued behind
      // those of the load, this would be false.
      copyWasAwake = copy.GetComponent<Marker>()->awake;
    }
  };
  Engine engine;
  SceneManager::AddToBuild("S", [](Scene&) {
    // Must be created first: its Awake then runs, and copies the template, while the hooks of
    // second and third are still pending.
    CreateGameObject("first").AddComponent<Spawner>();
    CreateGameObject("second").AddComponent<Marker>();
    CreateGameObject("third").AddComponent<Marker>();
  });
  SceneManager::LoadScene("S");
  // The objects are looked up only after this frame, by which time the requested scene has been
  // loaded.
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(GameObject::Find("first")->GetComponent<Spawner>()->copyWasAwake);
  EXPECT_TRUE(GameObject::Find("second")->GetComponent<Marker>()->awake);
  EXPECT_TRUE(GameObject::Find("third")->GetComponent<Marker>()->awake);
}

}  // namespace
