#pragma once
// Base of the managers that live in a scene (the level managers, the level loader, the pools, ...).
//
//   class GameManager : public SceneSingleton<GameManager> {
//    public:
//     static void StartGame() {
//       if (instance) instance->DoStartGame();     // class-level operations check the slot first
//     }
//    protected:
//     void Init() override { /* subscribe to events, find labels */ }
//     void Deinit() override { /* unsubscribe */ }
//   };
//
// The first copy created registers itself and runs Init once; a later copy logs "<its object's name>
// Destroy !!!" and destroys its object, unless the registered copy is already being destroyed: then that one
// runs its Deinit at once and the later copy registers. Destroying the registered copy runs Deinit and
// empties the slot, so a later scene may register a new copy. Instance() looks the slot up, searching the
// loaded scenes when it is empty; it never creates an object. After the application quit, Instance() logs a
// warning and answers null.
//
// Slot, lock and quit flag are per T. The lock is re-entrant: Init and Deinit may call Instance() and the
// class-level operations of their own type. The creation, destruction and quit hooks belong to the base
// (they are final); derived classes set up in Init and tear down in Deinit.
#include <mutex>

#include "foundation/singleton_log.h"
#include "foundation/type_name.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace juggle {

template <typename T>
class SceneSingleton : public Behaviour {
 public:
  // The registered instance of T, or null.
  static T* Instance() {
    if (applicationIsQuitting) {
      singleton_log::InstanceAfterQuit(TypeName<T>());
      return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(_lock);
    if (!instance) instance = FindObjectOfType<T>();
    return instance.get();
  }

  static bool IsApplicationQuitting() { return applicationIsQuitting; }

 protected:
  SceneSingleton() = default;

  // Set-up, once, when this copy becomes the registered one.
  virtual void Init() = 0;
  // Teardown, when the registered copy is destroyed.
  virtual void Deinit() {}

  void Awake() final {
    std::lock_guard<std::recursive_mutex> lock(_lock);
    T* self = static_cast<T*>(this);
    T* current = instance.get();
    if (!current) {
      instance = self;
      RunInit();
    } else if (current != self && current->IsDestroying()) {
      // The registered copy is on its way out (the UI it came with was replaced by the next level scene's):
      // it tears down now and this copy takes its place.
      SceneSingleton* leaving = current;
      if (leaving->m_SingletonInitDone) leaving->Deinit();
      leaving->m_SingletonInitDone = false;
      instance = self;
      RunInit();
    } else if (current != self) {
      singleton_log::SecondCopy(gameObject().name());
      Destroy(&gameObject());
    } else if (!m_SingletonInitDone) {
      // A lookup found this copy before its creation hook ran: it is registered, its set-up is still due.
      RunInit();
    }
  }

  void OnDestroy() final {
    std::lock_guard<std::recursive_mutex> lock(_lock);
    if (instance.get() != static_cast<T*>(this)) return;
    if (m_SingletonInitDone) Deinit();
    instance.Reset();
  }

  void OnApplicationQuit() final { applicationIsQuitting = true; }

  // Class-level state of T. Derived classes read `instance` directly in their class-level operations.
  inline static Ref<T> instance;
  inline static std::recursive_mutex _lock;
  inline static bool applicationIsQuitting = false;

 private:
  void RunInit() {
    m_SingletonInitDone = true;
    Init();
  }

  bool m_SingletonInitDone = false;
};

}  // namespace juggle
