#pragma once
// Base of the managers that exist once for the whole run and are created on first use (the vision bridge).
//
//   class NativeManager : public GlobalSingleton<NativeManager> {
//    protected:
//     void Init() override { ... }
//   };
//   NativeManager* native = NativeManager::Instance();  // creates an object "NativeManager" if none exists
//
// Instance() searches the loaded scenes for an active T and, when there is none, creates an object named
// after the type with a T component; the new copy registers itself and runs Init before Instance() returns
// it. The registered copy's object (when it is a root object) is kept across scene loads, so the manager is
// set up once per run. A second copy logs "<its object's name> Destroy !!!" and destroys its object. There is
// no Deinit. After the application quit, Instance() logs a warning and answers null.
#include <mutex>

#include "foundation/singleton_log.h"
#include "foundation/type_name.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace juggle {

template <typename T>
class GlobalSingleton : public Behaviour {
 public:
  // The registered instance of T, created when none exists; null after the application quit or without an
  // engine.
  static T* Instance() {
    if (applicationIsQuitting) {
      singleton_log::InstanceAfterQuit(TypeName<T>());
      return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(_lock);
    if (!instance) instance = FindObjectOfType<T>();
    if (!instance && Engine::Current()) {
      GameObject& object = CreateGameObject(TypeName<T>());
      T& created = object.AddComponent<T>();
      // Adding the component runs its creation hook, unless the engine is holding hooks back while a scene or
      // a template copy is built: then run it now, so that Init is done when the caller gets the instance.
      if (!instance) Engine::ActivateBehaviour(created);
    }
    return instance.get();
  }

  static bool IsApplicationQuitting() { return applicationIsQuitting; }

 protected:
  GlobalSingleton() = default;

  // Set-up, once, when this copy becomes the registered one.
  virtual void Init() = 0;

  void Awake() final {
    std::lock_guard<std::recursive_mutex> lock(_lock);
    T* self = static_cast<T*>(this);
    T* current = instance.get();
    if (!current) {
      instance = self;
      KeepAcrossLoads();
      RunInit();
    } else if (current != self) {
      singleton_log::SecondCopy(gameObject().name());
      Destroy(&gameObject());
    } else if (!m_SingletonInitDone) {
      // A lookup found this copy before its creation hook ran: it is registered, its set-up is still due.
      KeepAcrossLoads();
      RunInit();
    }
  }

  void OnDestroy() final {
    if (instance.get() == static_cast<T*>(this)) instance.Reset();
  }

  void OnApplicationQuit() final { applicationIsQuitting = true; }

  // Class-level state of T. Derived classes read `instance` directly in their class-level operations.
  inline static Ref<T> instance;
  inline static std::recursive_mutex _lock;
  inline static bool applicationIsQuitting = false;

 private:
  void KeepAcrossLoads() {
    if (!gameObject().transform().parent()) gameObject().DontDestroyOnLoad();
  }
  void RunInit() {
    m_SingletonInitDone = true;
    Init();
  }

  bool m_SingletonInitDone = false;
};

}  // namespace juggle
