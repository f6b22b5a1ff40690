// The singleton bases: registration, set-up and teardown, lookups, the quit flag and the locks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/global_singleton.h"
#include "foundation/i_singleton.h"
#include "foundation/scene_singleton.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

namespace juggle {
namespace {

// Counts set-ups and teardowns for the whole type in statics, and set-ups of a single copy in
// m_MyInits. Comparing the two tells "one copy set up twice" from "two copies set up once each".
class LevelBoss : public SceneSingleton<LevelBoss> {
 public:
  static inline int inits = 0, deinits = 0;
  static inline bool sawItselfInInit = false;
  static inline int deinitSeesItself = 0;
  // The statics outlive each test's engine, so a test that reads them must call this first.
  static void Reset() { inits = deinits = deinitSeesItself = 0, sawItselfInInit = false; }
  // A class-level operation that checks the slot first.
  static int Inits() { return instance ? instance->m_MyInits : 0; }

 protected:
  void Init() override {
    ++inits;
    // Has to come before the check below, which expects this copy's own count to be 1 already.
    ++m_MyInits;
    // Re-entrant: the type's own lookup and class-level operations work inside Init.
    sawItselfInInit = Instance() == this && Inits() == 1;
  }
  void Deinit() override {
    ++deinits;
    // Adds 1 only if the slot still holds this copy during its teardown, so clearing the slot
    // before Deinit would show as 0.
    deinitSeesItself += Instance() == this ? 1 : 0;
  }

 private:
  int m_MyInits = 0;
};

// No copy of this type is ever made, so its slot stays empty while LevelBoss's is filled.
class OtherBoss : public SceneSingleton<OtherBoss> {
 protected:
  void Init() override {}
};

TEST(SceneSingletonTest, FirstCopyRegistersOnceAndASecondCopyDestroysItself) {
  Engine engine;
  LevelBoss::Reset();
  LogCapture cap;
  GameObject& first = CreateGameObject("Boss A");
  LevelBoss& a = first.AddComponent<LevelBoss>();
  GameObject& second = CreateGameObject("Boss B");
  // The refused copy is only marked for destruction here. Its reference stays valid until the
  // frame below, so b can still be asked.
  LevelBoss& b = second.AddComponent<LevelBoss>();
  EXPECT_EQ(cap.Count(LogLevel::Error, "Boss B Destroy !!!"), 1);
  EXPECT_EQ(cap.Errors(), 1);
  EXPECT_TRUE(b.IsDestroying());
  // Taken before the frame, because the object itself cannot be asked once it is gone; the Ref
  // then turns empty.
  Ref<GameObject> secondRef(second);
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(LevelBoss::Instance(), &a);
  EXPECT_EQ(LevelBoss::inits, 1);
  EXPECT_TRUE(LevelBoss::sawItselfInInit);
  EXPECT_EQ(LevelBoss::deinits, 0);           // the copy's destruction leaves the slot alone
  EXPECT_EQ(OtherBoss::Instance(), nullptr);  // each type has its own slot
}

TEST(SceneSingletonTest, DestroyingTheRegisteredCopyRunsDeinitAndEmptiesTheSlot) {
  Engine engine;
  LevelBoss::Reset();
  GameObject& go = CreateGameObject("Boss");
  go.AddComponent<LevelBoss>();
  Destroy(&go);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(LevelBoss::deinits, 1);
  EXPECT_EQ(LevelBoss::deinitSeesItself, 1);
  // Counted after the teardown, so any object the lookup created would show as a difference.
  const std::size_t objects = engine.Objects().size();
  EXPECT_EQ(LevelBoss::Instance(), nullptr);  // looks afresh, finds nothing, creates nothing
  EXPECT_EQ(LevelBoss::Inits(), 0);
  EXPECT_EQ(engine.Objects().size(), objects);

  // A new copy registers and is set up again.
  CreateGameObject("Boss 2").AddComponent<LevelBoss>();
  // The type's total rises to 2 while the new copy's own count is 1: it was set up once and took
  // over nothing from the first.
  EXPECT_EQ(LevelBoss::inits, 2);
  EXPECT_EQ(LevelBoss::Inits(), 1);
}

TEST(SceneSingletonTest, ALevelSceneRegistersAtLoadAndReleasesAtUnload) {
  Engine engine;
  LevelBoss::Reset();
  // The builder runs again at each load, so the second load below makes a new copy with its own
  // set-up.
  SceneManager::AddToBuild("Level", [](Scene&) { CreateGameObject("Boss").AddComponent<LevelBoss>(); });
  SceneManager::LoadScene("Level", LoadSceneMode::Additive);
  // Loading and unloading are only requested by the calls; the frame carries them out.
  engine.Frame(1.0 / 60);
  ASSERT_NE(LevelBoss::Instance(), nullptr);
  EXPECT_EQ(LevelBoss::inits, 1);
  SceneManager::UnloadScene("Level");
  engine.Frame(1.0 / 60);
  EXPECT_EQ(LevelBoss::deinits, 1);
  EXPECT_EQ(LevelBoss::Instance(), nullptr);
  SceneManager::LoadScene("Level", LoadSceneMode::Additive);
  engine.Frame(1.0 / 60);
  EXPECT_NE(LevelBoss::Instance(), nullptr);
  EXPECT_EQ(LevelBoss::inits, 2);
}

// While a scene is built the engine holds the created hooks back; a lookup in that window finds the copy and
// registers it, and the copy still sets itself up (once) when its hook runs.
TEST(SceneSingletonTest, ACopyFoundByALookupBeforeItsCreationHookIsStillSetUpOnce) {
  Engine engine;
  LevelBoss::Reset();
  engine.HoldHooks();
  LevelBoss& boss = CreateGameObject("Boss").AddComponent<LevelBoss>();
  EXPECT_EQ(LevelBoss::Instance(), &boss);
  EXPECT_EQ(LevelBoss::inits, 0);  // a lookup never sets up
  // The hook now finds the slot already holding its own copy. It must not take that for a second
  // copy and destroy itself, and it must still run Init.
  engine.ReleaseHooks();
  EXPECT_EQ(LevelBoss::inits, 1);
  EXPECT_EQ(LevelBoss::Instance(), &boss);
}

// The quit flag belongs to each type, so quitting in the test below marks this type and leaves the
// other bosses usable.
class QuitBoss : public SceneSingleton<QuitBoss> {
 protected:
  void Init() override {}
};

TEST(SceneSingletonTest, AfterQuitTheLookupWarnsAndAnswersNullEveryTime) {
  Engine engine;
  CreateGameObject("QuitBoss").AddComponent<QuitBoss>();
  EXPECT_FALSE(QuitBoss::IsApplicationQuitting());
  engine.Quit();
  EXPECT_TRUE(QuitBoss::IsApplicationQuitting());
  EXPECT_FALSE(OtherBoss::IsApplicationQuitting());  // OtherBoss has no live copy: it heard nothing
  // Started after the quit, so only the two lookups are counted. Each must warn; a warning given
  // once would make the count 1.
  LogCapture cap;
  EXPECT_EQ(QuitBoss::Instance(), nullptr);
  EXPECT_EQ(QuitBoss::Instance(), nullptr);
  EXPECT_EQ(
      cap.Count(LogLevel::Warning,
                "[Singleton] Instance 'QuitBoss' already destroyed on application quit. Won't create again - "
                "returning null."),
      2);
}

class Bridge : public GlobalSingleton<Bridge> {
 public:
  static inline int inits = 0;

 protected:
  void Init() override {
    ++inits;
    // The slot must be filled before Init runs, otherwise this lookup would go on to create a
    // second Bridge.
    EXPECT_EQ(Instance(), this);
  }
};

TEST(GlobalSingletonTest, CreatedOnceOnDemandNamedAfterItsTypeAndKeptAcrossLoads) {
  Engine engine;
  Bridge::inits = 0;
  SceneManager::AddToBuild("Splash", [](Scene&) { CreateGameObject("Menu"); });
  // No Bridge exists yet, so this lookup creates the object, names it after the type and sets it
  // up before returning.
  Bridge* bridge = Bridge::Instance();
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->gameObject().name(), "Bridge");
  EXPECT_EQ(Bridge::inits, 1);
  EXPECT_EQ(Bridge::Instance(), bridge);
  // Counts over all objects of the engine, since comparing pointers alone would miss a stray
  // second copy.
  int bridges = 0;
  for (const auto& o : engine.Objects()) bridges += o->GetComponent<Bridge>() ? 1 : 0;
  EXPECT_EQ(bridges, 1);

  SceneManager::LoadScene("Splash");
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Bridge::Instance(), bridge);
  EXPECT_EQ(Bridge::inits, 1);

  LogCapture cap;
  // A copy added by hand is refused as with the scene singletons, and the one that survived the
  // load keeps the slot.
  CreateGameObject("Bridge copy").AddComponent<Bridge>();
  EXPECT_EQ(cap.Count(LogLevel::Error, "Bridge copy Destroy !!!"), 1);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Bridge::Instance(), bridge);
  EXPECT_EQ(Bridge::inits, 1);
}

TEST(GlobalSingletonTest, AskedForWhileASceneIsBuiltItIsSetUpBeforeTheAnswer) {
  Engine engine;
  Bridge::inits = 0;
  // Starts at -1 so that a builder that never ran cannot be mistaken for one that saw no set-up.
  int initsSeen = -1;
  SceneManager::AddToBuild("Level", [&](Scene&) {
    CreateGameObject("Camera");
    // Hooks are held while a scene is built, yet Init must have run when this returns, because the
    // caller uses the object right away. A scene singleton's lookup does not do that. The final
    // count of 1 shows the released hook does not set it up again.
    Bridge::Instance();
    initsSeen = Bridge::inits;
  });
  SceneManager::LoadScene("Level");
  engine.Frame(1.0 / 60);
  EXPECT_EQ(initsSeen, 1);
  EXPECT_EQ(Bridge::inits, 1);
}

TEST(GlobalSingletonTest, DestroyedItIsMadeAgainOnTheNextRequest) {
  Engine engine;
  Bridge::inits = 0;
  // The lookup creates the first Bridge only to destroy it, so the next request after the frame
  // has to make a second one and bring the count to 2.
  Destroy(&Bridge::Instance()->gameObject());
  engine.Frame(1.0 / 60);
  ASSERT_NE(Bridge::Instance(), nullptr);
  EXPECT_EQ(Bridge::inits, 2);
}

class QuitBridge : public GlobalSingleton<QuitBridge> {
 protected:
  void Init() override {}
};

TEST(GlobalSingletonTest, AfterQuitNothingIsCreated) {
  Engine engine;
  // Makes a live copy before the quit, as a type without one does not hear of it.
  QuitBridge::Instance();
  engine.Quit();
  const std::size_t objects = engine.Objects().size();
  LogCapture cap;
  EXPECT_EQ(QuitBridge::Instance(), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Warning,
                      "[Singleton] Instance 'QuitBridge' already destroyed on application quit."),
            1);
  EXPECT_EQ(engine.Objects().size(), objects);
}

// A plain object with no engine behind it. The counter is atomic so that it stays correct even if
// several threads ran Init at once, which is what the test looks for.
class Store : public ISingleton<Store> {
 public:
  static inline std::atomic<int> inits{0};
  Store* seenInInit = nullptr;
  void Init() override {
    ++inits;
    // Asking for the instance inside its own Init must neither deadlock nor make a second object.
    seenInInit = Instance();
  }

 private:
  // The constructor is private, so only the base, as a friend, can make a Store.
  friend class ISingleton<Store>;
  Store() = default;
};

TEST(ISingletonTest, MadeOnceOnFirstAccessEvenFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<Store*> seen(8, nullptr);
  // The vector has its full size beforehand and each thread writes only its own element, so no
  // lock is needed. The index is captured by value because the loop goes on changing it.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = Store::Instance(); });
  // Joining first makes the threads' writes visible to the reads below.
  for (auto& t : threads) t.join();
  Store* store = Store::Instance();
  for (Store* s : seen) EXPECT_EQ(s, store);
  EXPECT_EQ(Store::inits, 1);
  EXPECT_EQ(store->seenInInit, store);
}

}  // namespace
}  // namespace juggle
