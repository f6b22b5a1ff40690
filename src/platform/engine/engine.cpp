/*
 * Owns the objects, scenes and systems, and drives them one frame at a time. Frame advances the
 * clocks, completes queued scene loads, runs starts, fixed steps, updates, routines, invokes and
 * drawing, and only then deletes what was queued for destruction. Hooks may create, destroy or
 * load while a walk is under way, so the walks go by index, and loads and queued destroys are put
 * off to a fixed point of the frame. Per-hook lists of behaviours spare a full walk in each pass;
 * a process-wide change counter tells when they are stale. The SceneManager and Application
 * functions at the end forward to the current engine.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/hot_code.h"
#include "platform/engine/random.h"

namespace juggle {
namespace {
Engine* g_Current = nullptr;
// Frame rate and focus belong to the process: making a new engine does not reset them.
int g_TargetFrameRate = 60;
bool g_Focused = true;
// Behaviours that went live before their start, counted over every engine (see RunStarts).
std::uint64_t g_WentLive = 0;

// Objects made or removed, components added or removed, first routines, over every engine (see RunPass).
std::uint64_t g_StructureChanges = 0;
constexpr std::size_t kAtArrival = ~std::size_t{0};

// Visits the live behaviours of the first `count` objects, in object order then component order, from
// component `first` of object `from` on; that object's components up to `firstCount` (kAtArrival: as many
// as it has when it is reached, as for every later object).
template <typename F>
void ForEachLiveBehaviourFrom(const std::vector<std::unique_ptr<GameObject>>& objects, std::size_t count,
                              std::size_t from, std::size_t first, std::size_t firstCount, F&& f) {
  // A hook may add objects, which can move the vector's storage, or remove them, which shortens
  // it. Hence indices instead of iterators, and both bounds: `count` keeps out objects appended
  // during the walk, the size check guards against a shorter list.
  for (std::size_t i = from; i < count && i < objects.size(); ++i) {
    GameObject* o = objects[i].get();
    if (o->IsDestroying()) continue;
    const auto& comps = o->components();
    const bool resumed = i == from;
    // On the resumed object, components added by the hook that caused the resumption lie past
    // firstCount and are left out of this pass.
    const std::size_t n = resumed && firstCount != kAtArrival ? firstCount : comps.size();
    for (std::size_t k = resumed ? first : 0; k < n && k < comps.size(); ++k) {
      Component* c = comps[k].get();
      if (c->IsDestroying()) continue;
      Behaviour* b = c->AsBehaviour();
      if (b && b->isActiveAndEnabled()) f(*b);
    }
  }
}

template <typename F>
void ForEachLiveBehaviour(const std::vector<std::unique_ptr<GameObject>>& objects, F&& f) {
  ForEachLiveBehaviourFrom(objects, objects.size(), 0, 0, kAtArrival, f);
}
}  // namespace

void Engine::NoteStructureChange() { ++g_StructureChanges; }
std::uint64_t Engine::StructureChanges() { return g_StructureChanges; }

Engine::Engine(EngineOptions options) : m_Options(std::move(options)), m_Clock(1.0 / 60.0, 0.25, 15) {
  // Engines stack: the destructor makes the previous one current again, so they must be destroyed
  // in the reverse order of their making.
  m_Previous = g_Current;
  g_Current = this;
  Time::Reset();
  Random::InitState(m_Options.seed);
  m_Objects.reserve(1024);
  m_PendingHooks.reserve(256);
  m_DestroyQueue.reserve(64);
  m_DestroyComponents.reserve(16);
  m_Invokes.reserve(32);
  for (auto& list : m_Passes) list.reserve(256);
  m_Scenes.push_back(std::make_unique<Scene>("DontDestroyOnLoad", 0, true));
  m_Persistent = m_Scenes.back().get();
  m_Persistent->m_Loaded = true;
  // An empty start scene so that objects made before any load have a home.
  m_Scenes.push_back(std::make_unique<Scene>("Untitled", m_NextSceneHandle++, false));
  m_Active = m_Scenes.back().get();
  m_Active->m_Loaded = true;
}

Engine::~Engine() {
  // Tells DestroyTree to leave m_Objects alone, since the loop below is iterating over it.
  m_Destroying = true;
  // Objects go first (their hooks may still reach systems), then systems in reverse order.
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
    GameObject& o = **it;
    // Only roots are taken here; each takes its descendants with it. The objects themselves live
    // until the clear below.
    if (!o.transform().parent() && !o.IsDestroying()) {
      o.m_Destroying = true;
      DestroyTree(o);
    }
  }
  m_Objects.clear();
  while (!m_Systems.empty()) m_Systems.pop_back();
  g_Current = m_Previous;
}

JUGGLE_HOT_CODE Engine* Engine::Current() { return g_Current; }

// Awake runs once in a behaviour's life, even if it is disabled; OnEnable runs each time it goes
// live. The conditions for going live are tested after Awake because Awake may disable or destroy
// the behaviour. Each flag is set before its hook, so a hook that leads back here does not run
// twice.
void Engine::ActivateBehaviour(Behaviour& b) {
  if (!b.m_Awake) {
    b.m_Awake = true;
    b.Awake();
  }
  if (b.m_Enabled && !b.m_Live && !b.IsDestroying() && b.gameObject().activeInHierarchy()) {
    b.m_Live = true;
    if (!b.m_Started) ++g_WentLive;
    b.OnEnable();
  }
}

void Engine::DeactivateBehaviour(Behaviour& b) {
  // A behaviour that is not live gets no OnDisable, which keeps the calls paired with OnEnable.
  if (!b.m_Live) return;
  b.m_Live = false;
  b.StopAllCoroutines();
  b.OnDisable();
}

void Engine::ReleaseHooks() {
  // Only the outermost release runs the hooks: at depth 2 the first call lowers the depth to 1 and
  // returns, the second goes on. The depth is 0 while hooks run, so a hold and release inside a
  // hook runs its own batch at once.
  if (m_HoldDepth == 0 || --m_HoldDepth > 0) return;
  // Created hooks run in creation order (parents before their children). A hook may copy templates itself:
  // those copies collect in a fresh list and run in the nested release, so each batch is taken out first.
  while (!m_PendingHooks.empty()) {
    std::vector<GameObject*> batch;
    // Finished lists are kept for reuse with their capacity, so repeated releases need not
    // allocate. Each nested release takes a list of its own.
    if (!m_SpareLists.empty()) {
      batch.swap(m_SpareLists.back());
      m_SpareLists.pop_back();
    }
    batch.swap(m_PendingHooks);
    // The flags are cleared for the whole batch first, so objects later in it no longer count as
    // pending while the earlier hooks run.
    for (GameObject* o : batch) o->m_HooksPending = false;
    for (GameObject* o : batch) {
      if (o->IsDestroying() || !o->activeInHierarchy()) continue;
      const auto& comps = o->components();
      // By index, with the size read each time: an Awake may add components to this very object,
      // and those are reached too.
      for (std::size_t k = 0; k < comps.size(); ++k) {
        if (!o->activeInHierarchy()) break;
        if (auto* b = comps[k]->AsBehaviour(); b && !b->IsDestroying()) ActivateBehaviour(*b);
      }
    }
    batch.clear();
    m_SpareLists.push_back(std::move(batch));
  }
}

GameObject& Engine::NewObject(std::string name, Transform* parent) {
  NoteStructureChange();
  m_Objects.push_back(std::make_unique<GameObject>(std::move(name)));
  GameObject& o = *m_Objects.back();
  // An object made while a scene is being built belongs to that scene, otherwise to the active
  // one. A parent overrides both, so a child starts in its parent's scene.
  Scene* scene = m_Building ? m_Building : m_Active;
  o.m_Scene = scene;
  if (parent) {
    o.m_Transform.m_Parent = parent;
    parent->m_Children.push_back(&o.m_Transform);
    o.m_Scene = parent->gameObject().scene();
  }
  if (m_HoldDepth > 0) {
    // While hooks are held the object only joins the list; ReleaseHooks activates its behaviours.
    o.m_HooksPending = true;
    m_PendingHooks.push_back(&o);
  }
  return o;
}

// Marks the whole tree at once, so later passes skip it, but frees nothing: pointers to these
// objects stay good until ProcessDestroys. Only the root enters the queue, as DestroyTree finds
// the descendants itself.
void Engine::QueueDestroy(GameObject& object) {
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->m_Destroying = true;
    for (auto& c : o->m_Components) c->m_Destroying = true;
    for (Transform* t : o->transform().children()) stack.push_back(&t->gameObject());
  }
  m_DestroyQueue.push_back(&object);
}

void Engine::QueueDestroy(Component& component) {
  component.m_Destroying = true;
  m_DestroyComponents.push_back(&component);
}

// Works in separate sweeps over the tree, so that OnDisable and OnDestroy hooks can still reach
// the other objects and components in it; nothing is deleted until both sweeps are done.
void Engine::DestroyTree(GameObject& object) {
  // Disabled hooks first (parent first), then destroyed hooks, children before parents are deleted.
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    o->m_Destroying = true;
    const auto& ch = o->transform().children();
    // Children are pushed last to first so that the stack yields them in order: a root with
    // children A and B gives root, A, A's descendants, B.
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (GameObject* o : order)
    for (auto& c : o->m_Components)
      if (auto* b = c->AsBehaviour()) DeactivateBehaviour(*b);
  for (GameObject* o : order)
    for (auto& c : o->m_Components) {
      c->m_Destroying = true;
      // A behaviour that never had its Awake gets no OnDestroy either.
      if (auto* b = c->AsBehaviour(); b && b->m_Awake) b->OnDestroy();
    }
  // Unlinks the root from a parent that survives, which would otherwise keep a pointer to a
  // deleted transform.
  if (Transform* p = object.transform().parent()) std::erase(p->m_Children, &object.transform());
  object.transform().m_Parent = nullptr;
  for (GameObject* o : order) {
    o->transform().m_Children.clear();
    o->m_Components.clear();  // components die before their object
  }
  // The pass lists hold bare pointers to the deleted behaviours; the new count makes them be
  // rebuilt before the next pass.
  NoteStructureChange();
  if (!m_Destroying) {
    // Remove from the object list (keeps creation order).
    std::erase_if(m_Objects, [&](const std::unique_ptr<GameObject>& p) {
      return std::find(order.begin(), order.end(), p.get()) != order.end();
    });
  }
}

void Engine::DestroyNow(GameObject& object) {
  if (Object::Lookup(object.Handle()) == nullptr) return;
  // The queue holds bare pointers, so an object deleted early must leave it or ProcessDestroys
  // would meet it again.
  std::erase(m_DestroyQueue, &object);
  DestroyTree(object);
}

void Engine::ProcessDestroys() {
  // The size is read on each turn, so components queued by an OnDestroy are handled in the same
  // loop.
  for (std::size_t i = 0; i < m_DestroyComponents.size(); ++i) {
    Component* c = m_DestroyComponents[i];
    GameObject& o = c->gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      DeactivateBehaviour(*b);
      if (b->m_Awake) b->OnDestroy();
    }
    std::erase_if(o.m_Components, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    NoteStructureChange();
  }
  m_DestroyComponents.clear();
  // Destroy hooks may queue more destroys; take them in rounds.
  while (!m_DestroyQueue.empty()) {
    GameObject* o = m_DestroyQueue.front();
    m_DestroyQueue.erase(m_DestroyQueue.begin());
    // Skip objects whose parent was queued too: they go with it.
    bool parentQueued = false;
    for (Transform* p = o->transform().parent(); p; p = p->parent())
      if (std::find(m_DestroyQueue.begin(), m_DestroyQueue.end(), &p->gameObject()) != m_DestroyQueue.end())
        parentQueued = true;
    if (!parentQueued) DestroyTree(*o);
  }
}

void Engine::AddInvoke(Behaviour& b, std::string_view method, double due, float repeat) {
  PendingInvoke p{};
  // Held as a reference that can come up empty, so the behaviour may die before its call is due;
  // RunInvokes then drops the entry.
  p.target = Ref<Behaviour>(b);
  // One byte is kept for the terminator.
  std::size_t n = std::min(method.size(), sizeof(p.method) - 1);
  std::memcpy(p.method, method.data(), n);
  p.method[n] = '\0';
  p.due = due;
  p.repeat = repeat;
  p.alive = true;
  m_Invokes.push_back(p);
}

// Only marks entries dead. RunInvokes may be in the middle of the list when a method cancels, and
// erasing here would shift the entries under it.
void Engine::CancelInvokes(const Behaviour& b, std::string_view method, bool all) {
  for (PendingInvoke& p : m_Invokes)
    if (p.alive && p.target.Handle() == b.Handle() && (all || method == std::string_view(p.method)))
      p.alive = false;
}

// An empty method name asks whether the behaviour has any invoke waiting.
bool Engine::HasInvoke(const Behaviour& b, std::string_view method) const {
  for (const PendingInvoke& p : m_Invokes)
    if (p.alive && p.target.Handle() == b.Handle() &&
        (method.empty() || method == std::string_view(p.method)))
      return true;
  return false;
}

void Engine::RunInvokes() {
  const double now = Time::time();
  // Invokes added by the methods called below lie past this count and wait for the next frame.
  const std::size_t count = m_Invokes.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The small tolerance lets a call due at 1.0 run when rounding has left the time at 0.9999995.
    if (!m_Invokes[i].alive || m_Invokes[i].due > now + 1e-6) continue;
    Behaviour* b = m_Invokes[i].target.get();
    if (!b || b->IsDestroying()) {
      m_Invokes[i].alive = false;
      continue;
    }
    char method[48];
    // The name is copied out because the call may add invokes and move the vector's storage.
    std::memcpy(method, m_Invokes[i].method, sizeof(method));
    // The entry is settled before the call, so the method can cancel its own repeat. The next due
    // time counts from the last due time, not from now, which avoids drift: with repeat 0.1, due
    // 1.0 and now 1.25, one call is made and due becomes 1.1, so the late calls follow one a
    // frame.
    if (m_Invokes[i].repeat > 0)
      m_Invokes[i].due += m_Invokes[i].repeat;
    else
      m_Invokes[i].alive = false;
    b->CallMethod(method, std::string());
  }
  std::erase_if(m_Invokes, [](const PendingInvoke& p) { return !p.alive; });
}

// ---------------------------------------------------------------- scenes

void Engine::AddToBuild(std::string name, SceneBuilder builder) {
  for (auto& [n, b] : m_Build)
    if (n == name) {
      // A known name gets the new builder in place and keeps its position in BuildNames.
      b = std::move(builder);
      return;
    }
  m_Build.emplace_back(std::move(name), std::move(builder));
}

bool Engine::InBuild(std::string_view name) const {
  return std::any_of(m_Build.begin(), m_Build.end(), [&](const auto& e) { return e.first == name; });
}

bool Engine::RemoveFromBuild(std::string_view name) {
  return std::erase_if(m_Build, [&](const auto& e) { return e.first == name; }) > 0;
}

std::vector<std::string> Engine::BuildNames() const {
  std::vector<std::string> out;
  for (const auto& e : m_Build) out.push_back(e.first);
  return out;
}

bool Engine::RequestLoad(std::string_view name, LoadSceneMode mode) {
  if (!InBuild(name)) {
    Debug::LogError(
        Format("Scene '{0}' couldn't be loaded because it is not in the build data (add its builder with "
               "SceneManager::AddToBuild)",
               name));
    return false;
  }
  // Only queued: the load happens at the start of a frame, so the caller's own scene is not torn
  // down beneath it. True means accepted, not loaded.
  m_PendingLoads.push_back({std::string(name), mode, false});
  return true;
}

bool Engine::RequestUnload(std::string_view name) {
  Scene* s = nullptr;
  for (auto& sc : m_Scenes)
    if (sc->name() == name && sc->isLoaded() && !sc->persistent()) s = sc.get();
  if (!s) {
    Debug::LogWarning(Format("Scene '{0}' couldn't be unloaded because it is not loaded", name));
    return false;
  }
  // The mode is not used for an unload.
  m_PendingLoads.push_back({std::string(name), LoadSceneMode::Additive, true});
  return true;
}

void Engine::UnloadSceneNow(Scene& scene) {
  scene.m_Unloading = true;
  for (std::size_t i = m_Objects.size(); i-- > 0;) {
    // DestroyTree removes a whole tree from the list, so the index may now lie past the end. Going
    // backwards, removals move no unvisited object out of the walk's way.
    if (i >= m_Objects.size()) continue;
    GameObject& o = *m_Objects[i];
    if (o.scene() == &scene && !o.transform().parent()) DestroyTree(o);
  }
  scene.m_Loaded = false;
  // Listeners run when the scene's objects are gone but the Scene itself still exists; it is
  // deleted at the end of this method, so they must not keep the pointer.
  m_SceneUnloaded.Invoke(&scene);
  if (m_Active == &scene) {
    m_Active = nullptr;
    // The last loaded scene in the list takes over, or none. The one being unloaded is ruled out
    // because m_Loaded is already false.
    for (auto& s : m_Scenes)
      if (s->isLoaded() && !s->persistent()) m_Active = s.get();
  }
  std::erase_if(m_Scenes, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
}

void Engine::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    // Collected first, because UnloadSceneNow erases from m_Scenes.
    std::vector<Scene*> old;
    for (auto& s : m_Scenes)
      if (!s->persistent()) old.push_back(s.get());
    for (Scene* s : old) UnloadSceneNow(*s);
  }
  SceneBuilder builder;
  for (auto& [n, b] : m_Build)
    if (n == name) builder = b;
  m_Scenes.push_back(std::make_unique<Scene>(name, m_NextSceneHandle++, false));
  Scene* scene = m_Scenes.back().get();
  // Put back after the builder has run, so that a load made inside another builder leaves the
  // outer scene as the home of new objects.
  Scene* previousBuilding = m_Building;
  m_Building = scene;
  if (mode == LoadSceneMode::Single || !m_Active) m_Active = scene;
  // Holding the hooks lets the builder finish the whole scene before the first Awake, so an Awake
  // can find objects built after its own. The scene is also marked loaded by then.
  HoldHooks();
  builder(*scene);
  m_Building = previousBuilding;
  scene->m_Loaded = true;
  ReleaseHooks();
  // Comes after the hooks released above and before RunStarts, so when no outer hold is in force
  // listeners see awake objects that have not started.
  m_SceneLoaded.Invoke(scene, mode);
}

void Engine::CompletePendingLoads() {
  // Loads asked for while completing these wait for the next frame.
  if (m_PendingLoads.empty()) return;
  std::vector<PendingLoad> loads;
  loads.swap(m_PendingLoads);
  for (const PendingLoad& l : loads) {
    if (l.unload) {
      for (auto& s : m_Scenes)
        if (s->name() == l.name && s->isLoaded() && !s->persistent()) {
          UnloadSceneNow(*s);
          // UnloadSceneNow has erased from m_Scenes, so the loop must not take another step.
          break;
        }
    } else {
      LoadSceneNow(l.name, l.mode);
    }
  }
}

// ---------------------------------------------------------------- the frame

void Engine::RunStarts() {
  // Only a behaviour that went live since the last pass can still be waiting for its start: with none, the
  // pass is skipped. One that goes live during the pass (a start enabling another) is counted for the next.
  if (m_StartsSeen == g_WentLive) return;
  // Noted before the pass, so a behaviour that goes live during it makes the counts differ again.
  m_StartsSeen = g_WentLive;
  ForEachLiveBehaviour(m_Objects, [](Behaviour& b) {
    if (!b.m_Started) {
      b.m_Started = true;
      b.Start();
    }
  });
}

// Lists the behaviours for each pass in object order, then component order. Disabled ones are
// listed too: enabling is not a structure change and does not trigger a rebuild, so RunPass tests
// the live state itself.
void Engine::BuildPasses() {
  for (auto& list : m_Passes) list.clear();
  // Indexed by pass number below, so the order must match the Pass values before kRoutinesPass.
  constexpr Behaviour::Hook kHooks[] = {Behaviour::kFixedUpdateHook, Behaviour::kUpdateHook,
                                        Behaviour::kLateUpdateHook, Behaviour::kPostRenderHook};
  for (std::size_t i = 0; i < m_Objects.size(); ++i) {
    const GameObject& o = *m_Objects[i];
    if (o.IsDestroying()) continue;  // never live again
    const auto& comps = o.components();
    for (std::size_t k = 0; k < comps.size(); ++k) {
      Behaviour* b = comps[k]->AsBehaviour();
      if (!b || b->IsDestroying()) continue;
      // The positions and the component count let RunPass resume from this entry once the list is
      // stale.
      const PassEntry e{b, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k),
                        static_cast<std::uint32_t>(comps.size())};
      for (int p = 0; p < kRoutinesPass; ++p)
        if (b->DeclaresHook(kHooks[p])) m_Passes[p].push_back(e);
      if (!b->m_Routines.empty()) m_Passes[kRoutinesPass].push_back(e);
    }
  }
  m_PassesBuilt = g_StructureChanges;
}

template <typename F>
void Engine::RunPass(Pass pass, F&& f) {
  if (m_PassesBuilt != g_StructureChanges) BuildPasses();
  const std::uint64_t built = m_PassesBuilt;
  // Taken before the first hook, so objects made during the pass wait for the next one, also after
  // a switch to the full walk.
  const std::size_t objectCount = m_Objects.size();
  const std::vector<PassEntry>& list = m_Passes[pass];
  for (std::size_t j = 0; j < list.size(); ++j) {
    const PassEntry& e = list[j];
    Behaviour& b = *e.behaviour;
    if (!b.IsDestroying() && !b.gameObject().IsDestroying() && b.isActiveAndEnabled()) f(b);
    // From here on only the entry is read, not the behaviour, which its own hook may have deleted.
    // If component 0 of object 3 changes the structure, the walk resumes at component 1 of object
    // 3. That walk does not check which hooks a behaviour declares.
    if (g_StructureChanges != built) {
      // A hook made or removed objects or components (or started a first routine): the rest of the pass
      // goes over the objects as they are now, from the next component on.
      ForEachLiveBehaviourFrom(m_Objects, objectCount, e.object, e.component + 1, e.componentCount, f);
      return;
    }
  }
}

void Engine::RunFixedUpdate() {
  RunPass(kFixedUpdatePass, [](Behaviour& b) {
    // A behaviour that went live after this frame's RunStarts has no Start yet and is passed over
    // until it has.
    if (b.m_Started) b.FixedUpdate();
  });
}

void Engine::RunUpdate() {
  RunPass(kUpdatePass, [](Behaviour& b) {
    if (b.m_Started) b.Update();
  });
}

void Engine::RunRoutines() {
  // Read once, so that all routines resumed in this pass are given the same times and frame
  // number.
  const double t = Time::time(), u = Time::unscaledTime();
  const std::uint64_t f = Time::frameCount();
  RunPass(kRoutinesPass, [&](Behaviour& b) {
    if (!b.m_Routines.empty()) b.ResumeRoutines(t, u, f);
  });
}

void Engine::RunLateUpdate() {
  RunPass(kLateUpdatePass, [](Behaviour& b) {
    if (b.m_Started) b.LateUpdate();
  });
}

void Engine::RunPostRender() {
  RunPass(kPostRenderPass, [](Behaviour& b) { b.OnPostRender(); });
}

// Runs one frame for `seconds` of real time; a negative value counts as 0. Unscaled time takes the
// full amount, game time the clamped and scaled one: with a MaxFrame of 0.25 and timeScale 1, a 2
// s stall adds 2 to unscaledTime and 0.25 to time.
void Engine::Frame(double seconds) {
  Time::State& t = Time::Current();
  if (seconds < 0) seconds = 0;
  t.unscaledDeltaTime = static_cast<float>(seconds);
  t.unscaledTime += seconds;
  // One time budget for the frame: a stalled frame is clamped once, and the game clock and the physics steps
  // both count what is left, so they never drift apart.
  const double budget = std::min(seconds, m_Clock.MaxFrame());
  const double scaled = budget * t.timeScale;
  t.deltaTime = static_cast<float>(scaled);
  t.time += scaled;
  ++t.frameCount;

  for (auto& s : m_Systems) s->BeginFrame();
  // Loads come before the starts, so behaviours that go live in a new scene start and update in
  // this same frame.
  CompletePendingLoads();
  RunStarts();

  // May be 0 or several steps, depending on the time carried over in the clock.
  int steps = m_Clock.Advance(budget, t.timeScale);
  for (int i = 0; i < steps; ++i) {
    t.inFixedStep = true;
    // FixedUpdate goes before the physics step, so what it sets counts in that step.
    RunFixedUpdate();
    for (auto& s : m_Systems) s->PhysicsStep(t.fixedDeltaTime);
    // Counted in the clock's own double step: adding the float step would drift by 0.2 ms an hour.
    t.fixedTime += m_Clock.Step();
    t.inFixedStep = false;
  }

  RunUpdate();
  RunRoutines();
  RunInvokes();
  RunLateUpdate();

  // How far the time left over reaches into the next fixed step, which lets systems draw between
  // two physics states.
  const double fraction = std::clamp(m_Clock.Alpha(), 0.0, 1.0);
  for (auto& s : m_Systems) s->BeforeDraw(fraction);
  for (auto& s : m_Systems) s->RenderScene();
  // Placed between the two drawing stages, so what these hooks draw lies over the scene and under
  // the UI.
  RunPostRender();
  for (auto& s : m_Systems) s->RenderUi();
  for (auto& s : m_Systems) s->AfterDraw();

  // Deleting waits until all hooks and drawing of the frame are over, so pointers to queued
  // objects hold until here.
  ProcessDestroys();
  for (auto& s : m_Systems) s->EndFrame();
}

void Engine::RunFrames(std::uint64_t count) {
  // A quit lets the current frame finish and prevents the next.
  for (std::uint64_t i = 0; i < count && !m_QuitRequested; ++i) Frame(m_Options.frameStep);
}

void Engine::Quit() {
  if (m_QuitRequested) return;
  // Set before the hooks, so an OnApplicationQuit that calls Quit returns at once.
  m_QuitRequested = true;
  ForEachLiveBehaviour(m_Objects, [](Behaviour& b) { b.OnApplicationQuit(); });
  for (auto& s : m_Systems) s->OnQuit();
}

// ---------------------------------------------------------------- SceneManager and Application

void SceneManager::AddToBuild(std::string name, SceneBuilder builder) {
  // The SceneManager functions need an engine to exist; the Application ones below also answer
  // without one.
  Engine::Current()->AddToBuild(std::move(name), std::move(builder));
}
bool SceneManager::InBuild(std::string_view name) { return Engine::Current()->InBuild(name); }
bool SceneManager::RemoveFromBuild(std::string_view name) { return Engine::Current()->RemoveFromBuild(name); }
std::vector<std::string> SceneManager::BuildNames() { return Engine::Current()->BuildNames(); }
bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  return Engine::Current()->RequestLoad(name, mode);
}
bool SceneManager::UnloadScene(std::string_view name) { return Engine::Current()->RequestUnload(name); }
Scene* SceneManager::GetActiveScene() { return Engine::Current()->ActiveScene(); }
Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (auto& s : Engine::Current()->Scenes())
    if (s->name() == name && s->isLoaded()) return s.get();
  return nullptr;
}
bool SceneManager::IsLoaded(std::string_view name) { return GetSceneByName(name) != nullptr; }
int SceneManager::sceneCount() {
  int n = 0;
  for (auto& s : Engine::Current()->Scenes()) n += (s->isLoaded() && !s->persistent()) ? 1 : 0;
  return n;
}
Scene* SceneManager::GetSceneAt(int index) {
  // The index counts only loaded scenes other than the persistent one: with Untitled and then Menu
  // loaded, index 1 is Menu.
  int n = 0;
  for (auto& s : Engine::Current()->Scenes())
    if (s->isLoaded() && !s->persistent() && n++ == index) return s.get();
  return nullptr;
}
Event<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() { return Engine::Current()->SceneLoaded(); }
Event<Scene*>& SceneManager::sceneUnloaded() { return Engine::Current()->SceneUnloaded(); }

int Application::targetFrameRate() { return g_TargetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_TargetFrameRate = fps; }
double Application::FrameWaitSeconds(double frameSeconds, bool displayPaced) {
  if (displayPaced || g_TargetFrameRate <= 0) return 0;
  // At a target of 60 a frame that took 0.010 s waits about 0.0067 s; one that took longer than
  // 1/60 s does not wait.
  return std::max(0.0, 1.0 / g_TargetFrameRate - std::max(0.0, frameSeconds));
}
void Application::Quit() {
  if (Engine* e = Engine::Current()) e->Quit();
}
bool Application::isQuitting() { return Engine::Current() && Engine::Current()->QuitRequested(); }
std::string Application::persistentDataPath() {
  return Engine::Current() ? Engine::Current()->options().dataDir : std::string();
}
bool Application::persistentDataReadOnly() {
  return Engine::Current() && Engine::Current()->options().dataReadOnly;
}
std::string Application::streamingAssetsPath() {
  return Engine::Current() ? Engine::Current()->options().streamingDir : std::string();
}
bool Application::isFocused() { return g_Focused; }
void Application::SetFocused(bool focused) { g_Focused = focused; }
// Without an engine there is nothing to draw with, so the answer is true.
bool Application::isHeadless() { return !Engine::Current() || Engine::Current()->options().headless; }

}  // namespace juggle
