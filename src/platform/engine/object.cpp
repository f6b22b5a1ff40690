/*
 * Gives each engine object a slot number and a generation, the pair a weak reference holds.
 * Construction takes a freed slot or adds one, destruction empties it, and Lookup reads the array
 * through two static members.
 */
#include "platform/engine/object.h"

#include <vector>

namespace juggle {

struct ObjectRegistry {
  std::vector<Object::Slot> slots{Object::Slot{}};  // index 0 is never used
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
  ObjectRegistry() { Publish(); }
  ~ObjectRegistry() {
    Object::s_Slots = nullptr;
    Object::s_SlotCount = 0;
  }
  ObjectRegistry(const ObjectRegistry&) = delete;
  ObjectRegistry& operator=(const ObjectRegistry&) = delete;
  // Lookup reads the slots where they are now.
  void Publish() {
    Object::s_Slots = slots.data();
    Object::s_SlotCount = static_cast<std::uint32_t>(slots.size());
  }
};

namespace {

ObjectRegistry& Reg() {
  static ObjectRegistry r;
  return r;
}

}  // namespace

Object::Object() {
  ObjectRegistry& r = Reg();
  std::uint32_t index;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.push_back(Slot{});
    // Growing the vector may move its storage, leaving Lookup with a dangling pointer.
    r.Publish();
  }
  r.slots[index].object = this;
  m_Handle = {index, r.slots[index].generation};
  ++r.live;
}

Object::~Object() {
  ObjectRegistry& r = Reg();
  Slot& s = r.slots[m_Handle.index];
  s.object = nullptr;
  // Handle {5, 1} stops matching once slot 5 reaches generation 2, even when a new object takes
  // it.
  ++s.generation;
  r.free.push_back(m_Handle.index);
  --r.live;
}

std::size_t Object::LiveCount() { return Reg().live; }

}  // namespace juggle
