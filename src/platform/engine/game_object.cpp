/*
 * Implements the object tree and the behaviour runtime: parenting, activation, named routines,
 * methods called by name, and the free functions that create and destroy objects. An object is
 * active only while its own flag and those of its ancestors are on, so SetActive and SetParent
 * compare that result before and after a change and let PropagateActivation run hooks down the
 * tree when it flipped. Each behaviour owns its routine slots, while delayed calls and destruction
 * are handed to the current Engine. An Engine must exist before CreateGameObject or Instantiate is
 * called.
 */
#include "platform/engine/game_object.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/hot_code.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace juggle {

// ---------------------------------------------------------------- Transform

Transform* Transform::root() {
  Transform* t = this;
  while (t->m_Parent) t = t->m_Parent;
  return t;
}

// Resolves a path one level per segment: for "a/b" it looks for "b" under each direct child named
// "a", so a first "a" without a "b" does not hide a later one. Inactive children are found too.
Transform* Transform::Find(std::string_view name) const {
  std::size_t slash = name.find('/');
  std::string_view head = name.substr(0, slash);
  for (Transform* c : m_Children) {
    if (c->gameObject().name() == head && !c->gameObject().IsDestroying()) {
      if (slash == std::string_view::npos) return c;
      if (Transform* t = c->Find(name.substr(slash + 1))) return t;
    }
  }
  return nullptr;
}

// A transform counts as a child of itself; SetParent relies on this to refuse an object as its own
// parent.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->m_Parent)
    if (t == &other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!m_Parent) return 0;
  auto& c = m_Parent->m_Children;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::SetAsLastSibling() {
  if (!m_Parent) return;
  auto& c = m_Parent->m_Children;
  std::erase(c, this);
  c.push_back(this);
}

void Transform::SetAsFirstSibling() {
  if (!m_Parent) return;
  auto& c = m_Parent->m_Children;
  std::erase(c, this);
  c.insert(c.begin(), this);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == m_Parent) return;
  if (parent && parent->IsChildOf(*this)) {
    Debug::LogError(
        Format("Cannot make '{0}' a child of itself or of one of its children", m_GameObject->name()));
    return;
  }
  // Read while the old parent is still linked, because the activity is worked out along the parent
  // chain and the new local values are derived from these world values.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  bool wasActive = m_GameObject->activeInHierarchy();

  if (m_Parent) std::erase(m_Parent->m_Children, this);
  m_Parent = parent;
  if (parent) parent->m_Children.push_back(this);

  // When false, the local values stay as they are, so the object takes up the same offset under
  // its new parent.
  if (worldPositionStays) {
    if (parent) {
      Vec3 ps = parent->lossyScale();
      // Keeps the division finite when a parent axis is scaled to 0. Normally a world scale of 6
      // under a parent scale of 2 gives a local scale of 3.
      auto safe = [](float v) { return std::fabs(v) < 1e-12f ? 1e-12f : v; };
      m_LocalScale = {worldScale.x / safe(ps.x), worldScale.y / safe(ps.y), worldScale.z / safe(ps.z)};
      m_LocalRotation = parent->rotation().Inverse() * worldRot;
      m_LocalPosition = parent->InverseTransformPoint(worldPos);
    } else {
      m_LocalScale = worldScale;
      m_LocalRotation = worldRot;
      m_LocalPosition = worldPos;
    }
  }
  // A child takes its parent's scene; a detached object keeps its own, or goes to the active scene
  // if it has none.
  Scene* scene = parent ? parent->gameObject().scene() : m_GameObject->scene();
  if (!parent && Engine::Current() && !m_GameObject->scene()) scene = Engine::Current()->ActiveScene();
  m_GameObject->SetSceneRecursive(scene);
  bool nowActive = m_GameObject->activeInHierarchy();
  // Comes last so that the hooks see the final parent, local values and scene.
  if (wasActive != nowActive) m_GameObject->PropagateActivation(nowActive);
}

// ---------------------------------------------------------------- Component

const std::string& Component::name() const { return m_GameObject->name(); }
const std::string& Component::tag() const { return m_GameObject->tag(); }
bool Component::CompareTag(std::string_view tag) const { return m_GameObject->CompareTag(tag); }

// ---------------------------------------------------------------- Behaviour

Behaviour::Behaviour() {
  // Room from creation for what a ball uses (four routines and delayed calls, two methods called by name):
  // a pooled copy fills these when it is first shown, during play.
  m_Routines.reserve(4);
  m_Methods.reserve(2);
}

// The slots own their routines, so unfinished ones are destroyed here, and the engine is told to
// drop the delayed calls aimed at this behaviour.
Behaviour::~Behaviour() {
  for (RoutineSlot& s : m_Routines)
    if (s.handle) Routine::DestroyChain(s.handle);
  if (Engine* e = Engine::Current()) e->CancelInvokes(*this, {}, true);
}

// On an inactive or dying object only the flag changes and no hook runs from here.
void Behaviour::SetEnabled(bool enabled) {
  if (m_Enabled == enabled) return;
  m_Enabled = enabled;
  if (!gameObject().activeInHierarchy() || IsDestroying()) return;
  if (enabled)
    Engine::ActivateBehaviour(*this);
  else
    Engine::DeactivateBehaviour(*this);
}

// Replaces a routine of the same name and runs the new one up to its first wait before returning.
void Behaviour::StartCoroutine(std::string_view name, Routine routine) {
  // After Release this function owns the handle, so each later path must either destroy the chain
  // or store it in a slot.
  Routine::Handle h = routine.Release();
  if (!h) return;
  if (!m_Live) {
    Debug::LogWarning(
        Format("Routine '{0}' couldn't be started because '{1}' is inactive", name, gameObject().name()));
    Routine::DestroyChain(h);
    return;
  }
  StopCoroutine(name);
  // A behaviour's first routine puts it on the engine's routine pass.
  if (m_Routines.empty()) Engine::NoteStructureChange();
  // Drop finished slots when nothing is running, so the list does not grow.
  if (std::none_of(m_Routines.begin(), m_Routines.end(), [](const RoutineSlot& s) { return s.running; }))
    std::erase_if(m_Routines, [](const RoutineSlot& s) { return !s.handle; });
  RoutineSlot slot{};
  slot.handle = h;
  std::size_t n = std::min(name.size(), kNameSize - 1);
  std::memcpy(slot.name, name.data(), n);
  slot.name[n] = '\0';
  slot.serial = m_NextSerial++;
  slot.running = true;
  // An index is kept rather than a reference because the step may start further routines and
  // reallocate the list. The slot is marked running meanwhile, which prevents a nested
  // StartCoroutine from erasing slots and shifting the index.
  std::size_t index = m_Routines.size();
  m_Routines.push_back(slot);
  bool done = Routine::Step(h);
  m_Routines[index].running = false;
  if (done || m_Routines[index].stopRequested) FinishSlot(index);
}

// Empties the slot without erasing it, so loops over m_Routines keep valid indexes; a later
// StartCoroutine drops empty slots once none is running.
void Behaviour::FinishSlot(std::size_t i) {
  RoutineSlot& s = m_Routines[i];
  if (s.handle) Routine::DestroyChain(s.handle);
  s.handle = {};
  s.stopRequested = false;
  s.name[0] = '\0';
}

// A running slot cannot be destroyed while its code is on the stack, so it is only marked;
// StartCoroutine or ResumeRoutines, whichever is stepping it, frees it after the step returns.
void Behaviour::StopCoroutine(std::string_view name) {
  for (std::size_t i = 0; i < m_Routines.size(); ++i) {
    RoutineSlot& s = m_Routines[i];
    if (!s.handle || name != std::string_view(s.name)) continue;
    if (s.running)
      s.stopRequested = true;  // stopped from inside itself: ends at its next wait
    else
      FinishSlot(i);
  }
}

void Behaviour::StopAllCoroutines() {
  for (std::size_t i = 0; i < m_Routines.size(); ++i) {
    RoutineSlot& s = m_Routines[i];
    if (!s.handle) continue;
    if (s.running)
      s.stopRequested = true;
    else
      FinishSlot(i);
  }
}

// A routine asked to stop no longer counts, even while its last step is still finishing.
bool Behaviour::IsRunning(std::string_view name) const {
  for (const RoutineSlot& s : m_Routines)
    if (s.handle && !s.stopRequested && name == std::string_view(s.name)) return true;
  return false;
}

std::size_t Behaviour::RoutineCount() const {
  std::size_t n = 0;
  for (const RoutineSlot& s : m_Routines) n += (s.handle && !s.stopRequested) ? 1 : 0;
  return n;
}

void Behaviour::ResumeRoutines(double scaledTime, double unscaledTime, std::uint64_t frame) {
  // Fixed before the loop: routines started by a step have already had their first step in
  // StartCoroutine and wait for the next pass. The loop also ends as soon as a step leaves the
  // behaviour no longer live.
  const std::size_t count = m_Routines.size();
  for (std::size_t i = 0; i < count && m_Live; ++i) {
    if (!m_Routines[i].handle || m_Routines[i].stopRequested || m_Routines[i].running) continue;
    if (!Routine::Ready(m_Routines[i].handle, scaledTime, unscaledTime, frame)) continue;
    m_Routines[i].running = true;
    bool done = Routine::Step(m_Routines[i].handle);
    m_Routines[i].running = false;
    if (done || m_Routines[i].stopRequested) FinishSlot(i);
  }
}

// Registering a name again replaces its function, so each name has one entry.
void Behaviour::RegisterMethod(std::string_view name, std::function<void(const std::string&)> method) {
  for (Method& m : m_Methods)
    if (m.name == name) {
      m.fn = std::move(method);
      return;
    }
  m_Methods.push_back({std::string(name), std::move(method)});
}

bool Behaviour::HasMethod(std::string_view name) const {
  return std::any_of(m_Methods.begin(), m_Methods.end(), [&](const Method& m) { return m.name == name; });
}

bool Behaviour::CallMethod(std::string_view name, const std::string& argument) {
  for (Method& m : m_Methods)
    if (m.name == name) {
      auto fn = m.fn;  // the method may register others
      fn(argument);
      return true;
    }
  return false;
}

void Behaviour::Invoke(std::string_view method, float delaySeconds) {
  InvokeRepeating(method, delaySeconds, 0);
}

// The method must be registered first, or the call is refused with an error. The due time is
// absolute: a delay of 0.5 asked for at time 10 is due at 10.5.
void Behaviour::InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
  if (!HasMethod(method)) {
    Debug::LogError(
        Format("Trying to Invoke method: {0}.{1} couldn't be called.", gameObject().name(), method));
    return;
  }
  if (Engine* e = Engine::Current()) e->AddInvoke(*this, method, Time::time() + delaySeconds, repeatSeconds);
}

void Behaviour::CancelInvoke(std::string_view method) {
  if (Engine* e = Engine::Current()) e->CancelInvokes(*this, method, false);
}

void Behaviour::CancelInvoke() {
  if (Engine* e = Engine::Current()) e->CancelInvokes(*this, {}, true);
}

bool Behaviour::IsInvoking(std::string_view method) const {
  Engine* e = Engine::Current();
  return e && e->HasInvoke(*this, method);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name) : m_Name(std::move(name)), m_Transform(*this) {}

GameObject::~GameObject() = default;

JUGGLE_HOT_CODE bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &m_Transform; t; t = t->parent())
    if (!t->gameObject().m_ActiveSelf) return false;
  return true;
}

JUGGLE_HOT_CODE void GameObject::SetActive(bool active) {
  if (m_ActiveSelf == active) return;
  // Under an inactive parent the result is false both before and after, so flipping the flag there
  // runs no hooks.
  bool was = activeInHierarchy();
  m_ActiveSelf = active;
  bool now = activeInHierarchy();
  if (was != now && !IsDestroying()) PropagateActivation(now);
}

// Handles this object's behaviours first, then its children. The loops go by index and read the
// size again because hooks may add components or move children, which would invalidate iterators.
void GameObject::PropagateActivation(bool active) {
  if (m_HooksPending) return;  // its hooks run when the template copy or load completes
  if (active) {
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
      if (!activeInHierarchy()) return;  // a hook deactivated it again
      Component* c = m_Components[i].get();
      if (auto* b = c->AsBehaviour(); b && !c->IsDestroying()) Engine::ActivateBehaviour(*b);
    }
  } else {
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
      if (auto* b = m_Components[i]->AsBehaviour()) Engine::DeactivateBehaviour(*b);
    }
  }
  // Children whose own flag is on follow; the list is copied because hooks may re-parent.
  std::size_t n = m_Transform.m_Children.size();
  // n leaves out children appended by hooks, and the second bound guards against the list having
  // shrunk.
  for (std::size_t i = 0; i < n && i < m_Transform.m_Children.size(); ++i) {
    GameObject& child = m_Transform.m_Children[i]->gameObject();
    // A child whose own flag is off was inactive before and stays so, and its whole subtree with
    // it.
    if (!child.m_ActiveSelf || child.IsDestroying()) continue;
    if (active && !activeInHierarchy()) return;
    child.PropagateActivation(active);
  }
}

// The back pointer and the behaviour pointer are set before any hook runs, since hooks may reach
// the object through the component.
void GameObject::Attach(std::unique_ptr<Component> c) {
  c->m_GameObject = this;
  c->m_AsBehaviour = dynamic_cast<Behaviour*>(c.get());
  Component* raw = c.get();
  m_Components.push_back(std::move(c));
  Engine::NoteStructureChange();
  if (m_HooksPending || IsDestroying()) return;
  if (auto* b = raw->AsBehaviour(); b && activeInHierarchy()) Engine::ActivateBehaviour(*b);
}

void GameObject::SetSceneRecursive(Scene* scene) {
  m_Scene = scene;
  for (Transform* c : m_Transform.m_Children) c->gameObject().SetSceneRecursive(scene);
}

// CallMethod stands before the "|| any", so every behaviour not being destroyed gets the message
// even after one has handled it. Inactive ones get it too.
bool GameObject::SendMessage(std::string_view method, const std::string& argument) {
  bool any = false;
  for (std::size_t i = 0; i < m_Components.size(); ++i) {
    if (auto* b = m_Components[i]->AsBehaviour(); b && !b->IsDestroying())
      any = b->CallMethod(method, argument) || any;
  }
  return any;
}

// Moves the whole subtree to the persistent scene. Only roots qualify, as a child shares its
// parent's scene.
void GameObject::DontDestroyOnLoad() {
  Engine* e = Engine::Current();
  if (!e) return;
  if (m_Transform.parent()) {
    Debug::LogWarning(Format("DontDestroyOnLoad only works for root objects ('{0}' has a parent)", m_Name));
    return;
  }
  SetSceneRecursive(&e->PersistentScene());
}

// Returns the first match in the engine's object order and, unlike Transform::Find, skips inactive
// objects.
GameObject* GameObject::Find(std::string_view name) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (const auto& o : e->Objects())
    if (!o->IsDestroying() && o->activeInHierarchy() && o->name() == name) return o.get();
  return nullptr;
}

// ---------------------------------------------------------------- free functions

GameObject& CreateGameObject(std::string name, Transform* parent) {
  return Engine::Current()->NewObject(std::move(name), parent);
}

GameObject& Instantiate(const Template& tmpl, Transform* parent) {
  Engine& e = *Engine::Current();
  // The parent's scene comes first, then a scene being built, then the active one.
  Scene* scene =
      parent ? parent->gameObject().scene() : (e.BuildingScene() ? e.BuildingScene() : e.ActiveScene());
  // Holding the hooks lets the copy be fully built and parented before any of them runs. Holds
  // nest, so inside a scene load they wait for the outermost release.
  e.HoldHooks();
  GameObject& o = tmpl(*scene, parent);
  // Passing false keeps the local placement the template gave the object.
  if (parent && o.transform().parent() != parent) o.transform().SetParent(parent, false);
  e.ReleaseHooks();
  return o;
}

// Only queues the object, which therefore stays valid for the rest of the frame's hooks; null and
// repeated calls are ignored.
void Destroy(GameObject* object) {
  if (!object || object->IsDestroying()) return;
  if (Engine* e = Engine::Current()) e->QueueDestroy(*object);
}

void Destroy(Component* component) {
  if (!component || component->IsDestroying()) return;
  if (Engine* e = Engine::Current()) e->QueueDestroy(*component);
}

// Bypasses the queue, so the object is destroyed during this call.
void DestroyImmediate(GameObject* object) {
  if (!object) return;
  if (Engine* e = Engine::Current()) e->DestroyNow(*object);
}

// Scans every object of the engine, since membership is read from each object's scene pointer.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  if (Engine* e = Engine::Current())
    for (const auto& o : e->Objects())
      if (o->scene() == this && !o->transform().parent() && !o->IsDestroying()) out.push_back(o.get());
  return out;
}

}  // namespace juggle
