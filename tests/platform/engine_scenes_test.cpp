/*
 * Checks that scene loads and unloads take effect in the next frame, and what each does to
 * objects, counters and the active scene. SetUp registers scenes A and B, whose builders each
 * create one object with a Counter; the tests request a change, run a frame and look the objects
 * up by name. Counter's totals are static, so SetUp resets them for each test.
 */
#include <gtest/gtest.h>

#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"

using namespace juggle;

namespace {

struct Counter : Behaviour {
  static inline int awakes = 0;
  static inline int destroys = 0;
  void Awake() override { ++awakes; }
  void OnDestroy() override { ++destroys; }
};

class EngineScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    Counter::awakes = Counter::destroys = 0;
    SceneManager::AddToBuild("A", [](Scene&) { CreateGameObject("inA").AddComponent<Counter>(); });
    SceneManager::AddToBuild("B", [](Scene&) { CreateGameObject("inB").AddComponent<Counter>(); });
  }
  Engine engine;
};

TEST_F(EngineScenes, LoadCompletesAtTheStartOfTheNextFrame) {
  ASSERT_TRUE(SceneManager::LoadScene("A"));
  EXPECT_EQ(GameObject::Find("inA"), nullptr);
  EXPECT_EQ(Counter::awakes, 0);
  engine.Frame(1.0 / 60);
  EXPECT_NE(GameObject::Find("inA"), nullptr);
  EXPECT_EQ(Counter::awakes, 1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "A");
}

TEST_F(EngineScenes, SingleReplacesAdditiveAddsUnloadRemoves) {
  SceneManager::LoadScene("A");
  engine.Frame(1.0 / 60);
  SceneManager::LoadScene("B", LoadSceneMode::Additive);
  engine.Frame(1.0 / 60);
  EXPECT_NE(GameObject::Find("inA"), nullptr);
  EXPECT_NE(GameObject::Find("inB"), nullptr);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  SceneManager::UnloadScene("B");
  engine.Frame(1.0 / 60);
  EXPECT_EQ(GameObject::Find("inB"), nullptr);
  EXPECT_EQ(Counter::destroys, 1);
  // Without a mode the load replaces what is loaded, so A leaves and the scene count is 1 again.
  SceneManager::LoadScene("B");
  engine.Frame(1.0 / 60);
  EXPECT_EQ(GameObject::Find("inA"), nullptr);
  EXPECT_NE(GameObject::Find("inB"), nullptr);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(EngineScenes, PersistentObjectsSurviveLoads) {
  SceneManager::LoadScene("A");
  engine.Frame(1.0 / 60);
  GameObject* a = GameObject::Find("inA");
  a->DontDestroyOnLoad();
  SceneManager::LoadScene("B");
  engine.Frame(1.0 / 60);
  // Comparing the pointer shows that the same object survived, not a new one of that name.
  EXPECT_EQ(GameObject::Find("inA"), a);
  EXPECT_TRUE(a->scene()->persistent());
}

TEST_F(EngineScenes, UnknownSceneIsRefusedWithAnErrorNamingIt) {
  SceneManager::LoadScene("A");
  engine.Frame(1.0 / 60);
  LogCapture cap;
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  engine.Frame(1.0 / 60);
  // The refusal is logged at the call, and the frame after it adds no second error. A stays
  // loaded, since nothing was queued to replace it.
  EXPECT_EQ(cap.Count(LogLevel::Error, "Nowhere"), 1);
  EXPECT_NE(GameObject::Find("inA"), nullptr);
}

TEST_F(EngineScenes, SceneLoadedEventRunsAfterCreatedHooks) {
  struct Listener {
    int awakesSeen = -1;
    std::string name;
    void OnLoaded(Scene* s, LoadSceneMode) {
      // Copied inside the handler, because reading the counter after the frame could not tell
      // whether Awake came before or after the event.
      awakesSeen = Counter::awakes;
      name = s->name();
    }
  } listener;
  SceneManager::sceneLoaded().AddListener(&listener, &Listener::OnLoaded);
  SceneManager::LoadScene("A");
  engine.Frame(1.0 / 60);
  EXPECT_EQ(listener.awakesSeen, 1);
  EXPECT_EQ(listener.name, "A");
  // The event holds a pointer to a local, so the listener must come off before it goes out of
  // scope.
  SceneManager::sceneLoaded().RemoveListener(&listener, &Listener::OnLoaded);
}

TEST_F(EngineScenes, ObjectsMovedUnderAnotherScenesRootLeaveWithThatScene) {
  SceneManager::LoadScene("A");
  engine.Frame(1.0 / 60);
  SceneManager::LoadScene("B", LoadSceneMode::Additive);
  engine.Frame(1.0 / 60);
  GameObject* inB = GameObject::Find("inB");
  // Parenting across scenes hands the object to its new parent's scene, so unloading B no longer
  // takes it.
  inB->transform().SetParent(&GameObject::Find("inA")->transform());
  SceneManager::UnloadScene("B");
  engine.Frame(1.0 / 60);
  EXPECT_NE(GameObject::Find("inB"), nullptr);  // it now belongs to A
  SceneManager::UnloadScene("A");
  engine.Frame(1.0 / 60);
  EXPECT_EQ(GameObject::Find("inB"), nullptr);
}

}  // namespace
