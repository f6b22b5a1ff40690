#pragma once
// Base of every engine object (game objects and components) and the weak reference Ref<T>.
// A Ref reads as null once its object has been destroyed: the engine's "null-safe" rule.
#include <cstdint>
#include <type_traits>

namespace juggle {

struct ObjectHandle {
  std::uint32_t index = 0;  // 0 = none
  std::uint32_t generation = 0;
  constexpr bool operator==(const ObjectHandle&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectHandle Handle() const { return m_Handle; }
  // Set once Destroy was asked for; the object still exists until the end of the frame.
  bool IsDestroying() const { return m_Destroying; }

  // Looks an object up by handle; nullptr once it was destroyed.
  static Object* Lookup(ObjectHandle h) {
    if (h.index == 0 || h.index >= s_SlotCount) return nullptr;
    const Slot& s = s_Slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
  }
  // Number of live engine objects (for tests and leak checks).
  static std::size_t LiveCount();

 protected:
  bool m_Destroying = false;
  friend class Engine;
  friend class GameObject;

 private:
  // The registry's slots (a handle's index; 0 is never used), read by Lookup where it is called.
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  friend struct ObjectRegistry;
  static inline const Slot* s_Slots = nullptr;
  static inline std::uint32_t s_SlotCount = 0;
  ObjectHandle m_Handle;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                                                                 // NOLINT
  Ref(T* p) : m_Handle(p ? static_cast<const Object*>(p)->Handle() : ObjectHandle{}) {}  // NOLINT
  Ref(T& p) : m_Handle(static_cast<const Object&>(p).Handle()) {}                        // NOLINT
  template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : m_Handle(o.Handle()) {}  // NOLINT

  T* get() const {
    Object* o = Object::Lookup(m_Handle);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  ObjectHandle Handle() const { return m_Handle; }
  void Reset() { m_Handle = {}; }

 private:
  ObjectHandle m_Handle;
};

}  // namespace juggle
