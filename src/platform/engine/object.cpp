/*
 * Gives each engine object a slot in one shared registry, so that a handle can be checked before
 * use. The constructor takes a freed slot or appends one, the destructor releases it, and Lookup
 * compares generations to reject stale handles.
 */
#include "platform/engine/object.h"

#include <vector>

namespace juggle {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

struct Registry {
  std::vector<Slot> slots{Slot{}};  // index 0 is never used
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};

Registry& Reg() {
  static Registry r;
  return r;
}

}  // namespace

Object::Object() {
  Registry& r = Reg();
  std::uint32_t index;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.push_back(Slot{});
  }
  r.slots[index].object = this;
  m_Handle = {index, r.slots[index].generation};
  ++r.live;
}

Object::~Object() {
  Registry& r = Reg();
  Slot& s = r.slots[m_Handle.index];
  s.object = nullptr;
  // Outdates the handles to this object before the slot is reused: a handle {5, 1} no longer
  // matches once slot 5 holds generation 2.
  ++s.generation;
  r.free.push_back(m_Handle.index);
  --r.live;
}

Object* Object::Lookup(ObjectHandle h) {
  if (h.index == 0) return nullptr;
  Registry& r = Reg();
  if (h.index >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

std::size_t Object::LiveCount() { return Reg().live; }

}  // namespace juggle
