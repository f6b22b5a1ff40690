#pragma once
// The engine: owns the scenes and objects, the systems (physics, rendering, audio, input, bridge) and runs
// the frame in this order:
//   1. systems' BeginFrame (input events, plug-in messages); pending scene loads completed; Start hooks;
//   2. physics: for each fixed step due, physics-step hooks then the systems' PhysicsStep (Box2D step,
//      transforms synced, contacts dispatched);
//   3. frame hooks (Update); routines resumed; delayed calls run; LateUpdate;
//   4. the systems' BeforeDraw with the fraction of a step left over (the physics puts what it moves where it
//      is between its last two steps), the systems' RenderScene (scene camera), after-render hooks
//      (OnPostRender), the systems' RenderUi, the systems' AfterDraw (everything back at its last step);
//   5. deferred destroys; the systems' EndFrame (present).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace juggle {

struct EngineOptions {
  bool headless = true;
  double frameStep = 1.0 / 60.0;  // the fixed frame length of a headless run
  std::uint64_t seed = 1;
  std::string dataDir;        // persistent data folder (empty: none)
  bool dataReadOnly = false;  // the data folder is read but nothing is written into it
  std::string streamingDir;   // the game's shipped data folder
};

// A part of the engine that takes part in the frame.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}
  virtual void PhysicsStep(float /*dt*/) {}
  // Around the frame's drawing: stepFraction is the part of a fixed step the clock holds beyond the last
  // step run (0 to 1). What BeforeDraw changes for the picture, AfterDraw puts back exactly.
  virtual void BeforeDraw(double /*stepFraction*/) {}
  virtual void RenderScene() {}
  virtual void RenderUi() {}
  virtual void AfterDraw() {}
  virtual void EndFrame() {}
  virtual void OnQuit() {}
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this process (the last one constructed and not yet destroyed).
  static Engine* Current();
  const EngineOptions& options() const { return m_Options; }

  // Systems run in the order they were added; the engine owns them and destroys them in reverse order.
  template <typename T>
  T& AddSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    m_Systems.push_back(std::move(system));
    return ref;
  }
  template <typename T>
  T* GetSystem() const {
    for (const auto& s : m_Systems)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Runs one frame of the given unscaled length.
  void Frame(double seconds);
  // Runs frames of the fixed frame step (headless), stopping early when a quit was asked for.
  void RunFrames(std::uint64_t count);
  bool QuitRequested() const { return m_QuitRequested; }
  // Runs the quit hooks once and marks the loop to stop.
  void Quit();

  // Objects and scenes (used by GameObject, SceneManager and FindObjectOfType).
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return m_Objects; }
  Scene& PersistentScene() { return *m_Persistent; }
  Scene* ActiveScene() const { return m_Active; }
  Scene* BuildingScene() const { return m_Building; }
  const std::vector<std::unique_ptr<Scene>>& Scenes() const { return m_Scenes; }

  // Holds back created and enabled hooks of new objects until the outermost Release (template copies, loads).
  void HoldHooks() { ++m_HoldDepth; }
  void ReleaseHooks();
  bool HooksHeld() const { return m_HoldDepth > 0; }

  GameObject& NewObject(std::string name, Transform* parent);
  void QueueDestroy(GameObject& object);
  void QueueDestroy(Component& component);
  void DestroyNow(GameObject& object);
  void AddInvoke(Behaviour& b, std::string_view method, double due, float repeat);
  void CancelInvokes(const Behaviour& b, std::string_view method, bool all);
  bool HasInvoke(const Behaviour& b, std::string_view method) const;

  // Scene loading.
  void AddToBuild(std::string name, SceneBuilder builder);
  bool InBuild(std::string_view name) const;
  bool RemoveFromBuild(std::string_view name);
  std::vector<std::string> BuildNames() const;
  bool RequestLoad(std::string_view name, LoadSceneMode mode);
  bool RequestUnload(std::string_view name);
  // Completes pending loads and unloads now (the start of a frame does this).
  void CompletePendingLoads();
  Event<Scene*, LoadSceneMode>& SceneLoaded() { return m_SceneLoaded; }
  Event<Scene*>& SceneUnloaded() { return m_SceneUnloaded; }

  // Runs the hooks of behaviours that became active.
  static void ActivateBehaviour(Behaviour& b);
  static void DeactivateBehaviour(Behaviour& b);
  // An object was made or removed, a component added or removed, or a behaviour got its first routine: the
  // frame's passes make their lists of behaviours again before their next run.
  static void NoteStructureChange();
  // How many such changes there have been (over every engine): what is kept about an object's components
  // holds while this stays the same.
  static std::uint64_t StructureChanges();

 private:
  struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    bool unload;
  };
  struct PendingInvoke {
    Ref<Behaviour> target;
    char method[48];
    double due;
    float repeat;
    bool alive;
  };
  // The frame's per-behaviour passes. Each walks a list of the behaviours that declare its hook (or, for the
  // routines, that have had a routine), in object order then component order, made again when objects or
  // components changed; a pass that sees them change under it goes on over the objects themselves.
  enum Pass { kFixedUpdatePass, kUpdatePass, kLateUpdatePass, kPostRenderPass, kRoutinesPass, kPassCount };
  struct PassEntry {
    Behaviour* behaviour;
    std::uint32_t object;          // index in m_Objects
    std::uint32_t component;       // index in its object's components
    std::uint32_t componentCount;  // its object's components then
  };
  template <typename F>
  void RunPass(Pass pass, F&& f);
  void BuildPasses();
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunRoutines();
  void RunInvokes();
  void RunLateUpdate();
  void RunPostRender();
  void ProcessDestroys();
  void UnloadSceneNow(Scene& scene);
  void LoadSceneNow(const std::string& name, LoadSceneMode mode);
  void DestroyTree(GameObject& object);

  EngineOptions m_Options;
  Engine* m_Previous = nullptr;
  FixedStepClock m_Clock;
  std::vector<std::unique_ptr<EngineSystem>> m_Systems;
  std::vector<std::unique_ptr<GameObject>> m_Objects;
  std::vector<GameObject*> m_PendingHooks;
  std::vector<std::vector<GameObject*>> m_SpareLists;  // reused batches of ReleaseHooks
  std::vector<GameObject*> m_DestroyQueue;
  std::vector<Component*> m_DestroyComponents;
  std::vector<PendingInvoke> m_Invokes;
  std::vector<std::unique_ptr<Scene>> m_Scenes;
  std::vector<std::pair<std::string, SceneBuilder>> m_Build;
  std::vector<PendingLoad> m_PendingLoads;
  Scene* m_Persistent = nullptr;
  Scene* m_Active = nullptr;
  Scene* m_Building = nullptr;
  Event<Scene*, LoadSceneMode> m_SceneLoaded;
  Event<Scene*> m_SceneUnloaded;
  int m_HoldDepth = 0;
  int m_NextSceneHandle = 1;
  std::vector<PassEntry> m_Passes[kPassCount];
  std::uint64_t m_PassesBuilt = ~0ull;  // the structure count the lists were made at
  bool m_QuitRequested = false;
  std::uint64_t m_StartsSeen = ~0ull;  // the count of behaviours gone live when the last start pass began
  bool m_Destroying = false;
};

template <typename T>
T* FindObjectOfType(bool includeInactive) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (const auto& o : e->Objects()) {
    if (o->IsDestroying()) continue;
    if (!includeInactive && !o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) {
        if constexpr (std::is_base_of_v<Behaviour, T>) {
          if (!includeInactive && !t->enabled()) continue;
        }
        return t;
      }
  }
  return nullptr;
}

// Finds every component of type T in the loaded scenes (allocates).
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  Engine* e = Engine::Current();
  if (!e) return out;
  for (const auto& o : e->Objects()) {
    if (o->IsDestroying() || (!includeInactive && !o->activeInHierarchy())) continue;
    for (const auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
  }
  return out;
}

class Application {
 public:
  // The frame rate a window's loop keeps to when the display does not pace it (no vsync); 0 or less: as
  // fast as it can. Headless runs step their fixed frame whatever it says.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  // How long a window's loop waits after a frame that took frameSeconds so as to keep to the target frame
  // rate: 0 when the display paces the frames (vsync) or there is no target.
  static double FrameWaitSeconds(double frameSeconds, bool displayPaced);
  static void Quit();
  static bool isQuitting();
  static const char* platform() { return "LinuxPlayer"; }
  static std::string persistentDataPath();
  // True when this run may read the data folder but must not write into it (another copy owns it).
  static bool persistentDataReadOnly();
  static std::string streamingAssetsPath();
  static bool isFocused();
  static void SetFocused(bool focused);
  static bool isHeadless();
};

}  // namespace juggle
