#pragma once
// Game objects, their transforms and their components.
//
// An object is active in the scene only if it and all its parents are active. Activating an object runs the
// created hook (Awake) of its behaviours the first time, then the enabled hook (OnEnable); deactivating runs
// OnDisable and ends the behaviours' routines. Hooks run parent first, then children, each object's
// components in the order they were added. Objects are destroyed at the end of the frame; until then they are
// skipped by every per-frame iteration.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace juggle {

class GameObject;
class Behaviour;
class Scene;
class Transform;
struct Collision2D;
class Collider2D;

using Template = std::function<GameObject&(Scene& scene, Transform* parent)>;

class Transform {
 public:
  explicit Transform(GameObject& owner) : m_GameObject(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *m_GameObject; }
  Transform* parent() const { return m_Parent; }
  Transform* root();
  std::size_t childCount() const { return m_Children.size(); }
  Transform* GetChild(std::size_t i) const { return i < m_Children.size() ? m_Children[i] : nullptr; }
  const std::vector<Transform*>& children() const { return m_Children; }
  // Direct child by name (nullptr if none); a name with '/' walks down the path.
  Transform* Find(std::string_view name) const;
  bool IsChildOf(const Transform& other) const;
  int GetSiblingIndex() const;
  void SetAsLastSibling();
  void SetAsFirstSibling();

  // Re-parents. worldPositionStays keeps the world placement (local values are recomputed); false keeps the
  // local values. A parent that is this transform or one of its children is refused with an error line.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  // Room for n children, so that parenting up to n objects here later allocates nothing.
  void ReserveChildren(std::size_t n) { m_Children.reserve(n); }

  Vec3 localPosition() const { return m_LocalPosition; }
  void SetLocalPosition(Vec3 p) { m_LocalPosition = p; }
  Quat localRotation() const { return m_LocalRotation; }
  void SetLocalRotation(Quat q) { m_LocalRotation = q; }
  Vec3 localScale() const { return m_LocalScale; }
  void SetLocalScale(Vec3 s) { m_LocalScale = s; }
  Vec3 localEulerAngles() const { return m_LocalRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { m_LocalRotation = Quat::Euler(e.x, e.y, e.z); }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e.x, e.y, e.z)); }
  // World scale as a vector (exact when parents are not rotated relative to their children's scale axes).
  Vec3 lossyScale() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation().Rotate(local); }
  void Translate(Vec3 delta) { SetPosition(position() + delta); }
  void Rotate(Vec3 eulerDeg) {
    m_LocalRotation = m_LocalRotation * Quat::Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z);
  }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* m_GameObject;
  Transform* m_Parent = nullptr;
  std::vector<Transform*> m_Children;
  Vec3 m_LocalPosition{};
  Quat m_LocalRotation{};
  Vec3 m_LocalScale{1, 1, 1};
};

// Transform's world values, inline: the physics reads and writes them for every body at every step.
inline Vec3 Transform::position() const {
  return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

inline void Transform::SetPosition(Vec3 world) {
  m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
}

inline Quat Transform::rotation() const {
  return m_Parent ? m_Parent->rotation() * m_LocalRotation : m_LocalRotation;
}

inline void Transform::SetRotation(Quat world) {
  m_LocalRotation = m_Parent ? m_Parent->rotation().Inverse() * world : world;
}

inline Vec3 Transform::lossyScale() const {
  return m_Parent ? Vec3::Scale(m_Parent->lossyScale(), m_LocalScale) : m_LocalScale;
}

inline Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = m_LocalRotation.Rotate(Vec3::Scale(local, m_LocalScale)) + m_LocalPosition;
  return m_Parent ? m_Parent->TransformPoint(p) : p;
}

inline Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
  p = m_LocalRotation.Inverse().Rotate(p - m_LocalPosition);
  auto safe = [](float v) { return std::fabs(v) < 1e-12f ? 1e-12f : v; };
  return {p.x / safe(m_LocalScale.x), p.y / safe(m_LocalScale.y), p.z / safe(m_LocalScale.z)};
}

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;
  GameObject& gameObject() const { return *m_GameObject; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  // This component as a behaviour, or nullptr (set once when it is added).
  Behaviour* AsBehaviour() const { return m_AsBehaviour; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* m_GameObject = nullptr;
  Behaviour* m_AsBehaviour = nullptr;
};

class Behaviour : public Component {
 public:
  Behaviour();
  ~Behaviour() override;

  // Hooks. Each runs only while the behaviour is enabled and its object active in the scene, except Awake
  // (once, at the first activation) and OnDestroy.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnPostRender() {}  // after the scene camera rendered
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

  // The hooks a behaviour's class declares for itself, found when it is added (AddComponent): the engine's
  // passes and the contact hooks visit only the behaviours that declare the hook, not every behaviour.
  enum Hook : std::uint16_t {
    kFixedUpdateHook = 1 << 0,
    kUpdateHook = 1 << 1,
    kLateUpdateHook = 1 << 2,
    kPostRenderHook = 1 << 3,
    kCollisionEnterHook = 1 << 4,
    kCollisionStayHook = 1 << 5,
    kCollisionExitHook = 1 << 6,
    kTriggerEnterHook = 1 << 7,
    kTriggerExitHook = 1 << 8,
    kAllHooks = (1 << 9) - 1,
  };
  bool DeclaresHook(Hook hook) const { return (m_Hooks & hook) != 0; }

  bool enabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return m_Live; }

  // Routines. Starting a routine runs it at once up to its first wait. A name is at most 47 characters.
  void StartCoroutine(std::string_view name, Routine routine);
  void StopCoroutine(std::string_view name);
  void StopAllCoroutines();
  bool IsRunning(std::string_view name) const;
  std::size_t RoutineCount() const;

  // Methods callable by name: delayed calls (Invoke) and messages from the plug-in bridge.
  void RegisterMethod(std::string_view name, std::function<void(const std::string&)> method);
  bool HasMethod(std::string_view name) const;
  bool CallMethod(std::string_view name, const std::string& argument);
  void Invoke(std::string_view method, float delaySeconds);
  void InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
  void CancelInvoke(std::string_view method);
  void CancelInvoke();
  bool IsInvoking(std::string_view method) const;

 private:
  friend class GameObject;
  friend class Engine;
  static constexpr std::size_t kNameSize = 48;
  struct RoutineSlot {
    Routine::Handle handle;
    char name[kNameSize];
    std::uint32_t serial;
    bool running;
    bool stopRequested;
  };
  struct Method {
    std::string name;
    std::function<void(const std::string&)> fn;
  };
  void ResumeRoutines(double scaledTime, double unscaledTime, std::uint64_t frame);
  void FinishSlot(std::size_t i);

  std::vector<RoutineSlot> m_Routines;
  std::vector<Method> m_Methods;
  std::uint32_t m_NextSerial = 1;
  std::uint16_t m_Hooks = kAllHooks;
  bool m_Enabled = true;
  bool m_Awake = false;
  bool m_Started = false;
  bool m_Live = false;  // OnEnable ran and OnDisable has not
};

// The hooks of Behaviour::Hook that T (or a class between it and Behaviour) declares. A hook counts as
// declared unless `&T::Hook` names Behaviour's own: an override that cannot be named from here (a private
// one) or a name with overloads counts as declared, and is called as before.
template <typename T>
constexpr std::uint16_t DeclaredHooks() {
  using Plain = void (Behaviour::*)();
  using OnCollision = void (Behaviour::*)(const Collision2D&);
  using OnTrigger = void (Behaviour::*)(Collider2D&);
  std::uint16_t hooks = 0;
  if (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Plain>; })
    hooks |= Behaviour::kFixedUpdateHook;
  if (!requires { requires std::is_same_v<decltype(&T::Update), Plain>; }) hooks |= Behaviour::kUpdateHook;
  if (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Plain>; })
    hooks |= Behaviour::kLateUpdateHook;
  if (!requires { requires std::is_same_v<decltype(&T::OnPostRender), Plain>; })
    hooks |= Behaviour::kPostRenderHook;
  if (!requires { requires std::is_same_v<decltype(&T::OnCollisionEnter2D), OnCollision>; })
    hooks |= Behaviour::kCollisionEnterHook;
  if (!requires { requires std::is_same_v<decltype(&T::OnCollisionStay2D), OnCollision>; })
    hooks |= Behaviour::kCollisionStayHook;
  if (!requires { requires std::is_same_v<decltype(&T::OnCollisionExit2D), OnCollision>; })
    hooks |= Behaviour::kCollisionExitHook;
  if (!requires { requires std::is_same_v<decltype(&T::OnTriggerEnter2D), OnTrigger>; })
    hooks |= Behaviour::kTriggerEnterHook;
  if (!requires { requires std::is_same_v<decltype(&T::OnTriggerExit2D), OnTrigger>; })
    hooks |= Behaviour::kTriggerExitHook;
  return hooks;
}

class GameObject final : public Object {
 public:
  explicit GameObject(std::string name);
  ~GameObject() override;

  const std::string& name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  const std::string& tag() const { return m_Tag; }
  void SetTag(std::string tag) { m_Tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
  int layer() const { return m_Layer; }
  void SetLayer(int layer) { m_Layer = layer; }

  Transform& transform() { return m_Transform; }
  const Transform& transform() const { return m_Transform; }
  Scene* scene() const { return m_Scene; }

  bool activeSelf() const { return m_ActiveSelf; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  template <typename T, typename... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    if constexpr (std::is_base_of_v<Behaviour, T>) static_cast<Behaviour&>(ref).m_Hooks = DeclaredHooks<T>();
    Attach(std::move(c));
    return ref;
  }
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : m_Components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : m_Components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : m_Transform.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    GetComponents<T>(out);
    for (Transform* child : m_Transform.children())
      child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const Transform* t = &m_Transform; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return m_Components; }

  // Calls the named method (see Behaviour::RegisterMethod) on every behaviour of this object that has it.
  // Returns false (and logs nothing) when none has it.
  bool SendMessage(std::string_view method, const std::string& argument = {});

  // Survives scene loads: moves this root object to the persistent scene.
  void DontDestroyOnLoad();

  // Finds an active object by name in the loaded scenes; nullptr if none.
  static GameObject* Find(std::string_view name);

 private:
  friend class Engine;
  friend class Transform;
  friend class Scene;
  void Attach(std::unique_ptr<Component> c);
  void SetSceneRecursive(Scene* scene);
  // Runs the hooks of this object and its children after its activeInHierarchy changed.
  void PropagateActivation(bool active);

  std::string m_Name;
  std::string m_Tag = "Untagged";
  int m_Layer = 0;
  bool m_ActiveSelf = true;
  bool m_HooksPending = false;  // created while hooks were held back (scene load, template copy)
  Scene* m_Scene = nullptr;
  Transform m_Transform;
  std::vector<std::unique_ptr<Component>> m_Components;
};

inline Transform& Component::transform() const { return m_GameObject->transform(); }

template <typename T>
T* Component::GetComponent() const {
  return m_GameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return m_GameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
  return m_GameObject->GetComponentInParent<T>();
}

// Creates an object under the parent (or at the root of the scene being built, else of the active scene).
GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
// Copies a template under a parent: calls its builder, then runs the new objects' hooks.
GameObject& Instantiate(const Template& tmpl, Transform* parent = nullptr);
// Destroys an object (with its children) or a component at the end of the frame. A second call is a no-op.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Destroys at once (outside play: tests, teardown).
void DestroyImmediate(GameObject* object);

// Finds an active component of type T in the loaded scenes; nullptr if none.
template <typename T>
T* FindObjectOfType(bool includeInactive = false);

}  // namespace juggle
