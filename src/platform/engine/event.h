#pragma once
// Typed events: an ordered list of listeners, each bound to an object and one of its methods, compared by
// both.
//
//   Event<BallType, FootType> OnScore;
//   OnScore.AddListener(this, &GameManager::OnScore);
//   OnScore.Invoke(type, foot);
//
// Adding the same listener twice makes it run twice; removing takes away one registration (the last one).
// Raising is safe when listeners add or remove listeners during the raise: a listener added during a raise
// runs from the next raise on; a listener removed during a raise is not called any more in it. A listener
// whose object is an engine object that has been destroyed is skipped and dropped.
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/engine/object.h"

namespace juggle {

template <typename... Args>
class Event {
 public:
  Event() { m_Listeners.reserve(4); }

  template <typename T>
  void AddListener(T* object, void (T::*method)(Args...)) {
    m_Listeners.push_back(Make(object, method));
  }

  template <typename T>
  void RemoveListener(T* object, void (T::*method)(Args...)) {
    Listener key = Make(object, method);
    for (std::size_t i = m_Listeners.size(); i-- > 0;) {
      Listener& l = m_Listeners[i];
      if (l.alive && l.Same(key)) {
        l.alive = false;
        if (m_Depth == 0)
          m_Listeners.erase(m_Listeners.begin() + static_cast<std::ptrdiff_t>(i));
        else
          m_Dirty = true;
        return;
      }
    }
  }

  template <typename T>
  bool HasListener(T* object, void (T::*method)(Args...)) const {
    Listener key = Make(object, method);
    for (const Listener& l : m_Listeners)
      if (l.alive && l.Same(key)) return true;
    return false;
  }

  void Invoke(Args... args) {
    ++m_Depth;
    const std::size_t count = m_Listeners.size();
    for (std::size_t i = 0; i < count; ++i) {
      Listener l = m_Listeners[i];  // copy: the list may grow during the call
      if (!l.alive) continue;
      if (l.tracked && Object::Lookup(l.handle) == nullptr) {
        m_Listeners[i].alive = false;
        m_Dirty = true;
        continue;
      }
      l.call(l.object, l.method, args...);
    }
    if (--m_Depth == 0 && m_Dirty) {
      std::erase_if(m_Listeners, [](const Listener& l) { return !l.alive; });
      m_Dirty = false;
    }
  }

  std::size_t ListenerCount() const {
    std::size_t n = 0;
    for (const Listener& l : m_Listeners) n += l.alive ? 1 : 0;
    return n;
  }

  void RemoveAllListeners() {
    if (m_Depth == 0) {
      m_Listeners.clear();
      return;
    }
    for (Listener& l : m_Listeners) l.alive = false;
    m_Dirty = true;
  }

 private:
  static constexpr std::size_t kMethodSize = 16;
  struct Listener {
    void* object = nullptr;
    ObjectHandle handle;
    bool tracked = false;
    bool alive = true;
    void (*call)(void*, const unsigned char*, Args...) = nullptr;
    unsigned char method[kMethodSize] = {};
    bool Same(const Listener& o) const {
      return object == o.object && call == o.call && std::memcmp(method, o.method, kMethodSize) == 0;
    }
  };

  template <typename T>
  static Listener Make(T* object, void (T::*method)(Args...)) {
    using M = void (T::*)(Args...);
    static_assert(sizeof(M) <= kMethodSize, "method pointer too large");
    Listener l;
    l.object = object;
    if constexpr (std::is_base_of_v<Object, T>) {
      l.tracked = object != nullptr;
      if (object) l.handle = static_cast<const Object*>(object)->Handle();
    }
    std::memcpy(l.method, &method, sizeof(M));
    l.call = [](void* obj, const unsigned char* m, Args... a) {
      M fn;
      std::memcpy(&fn, m, sizeof(M));
      (static_cast<T*>(obj)->*fn)(a...);
    };
    return l;
  }

  std::vector<Listener> m_Listeners;
  int m_Depth = 0;
  bool m_Dirty = false;
};

}  // namespace juggle
