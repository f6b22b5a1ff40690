/*
 * Collects input events in a queue and turns them into a per-frame snapshot that the getters read.
 * The Inject functions validate and queue events; BeginFrame clears the one-frame flags, then
 * passes the events in order to Apply, which updates the shared state returned by S(). Apply can
 * refuse the end of a touch that began in the same frame, and BeginFrame then carries that event
 * over to the next frame. Back and focus callbacks run inside BeginFrame, while later events of
 * the queue are still waiting.
 */
#include "platform/input/input.h"

#include <array>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/screen.h"

namespace juggle {
namespace {

enum class EventKind : std::uint8_t { PointerMove, PointerButton, Touch, Key, Focus };

// One record serves all kinds, with fillers in the fields a kind does not use. For Focus, down
// means that focus was gained; a touch uses phase instead of down.
struct QueuedEvent {
  EventKind kind;
  bool down;
  int code;  // button, finger id or key
  TouchPhase phase;
  Vec2 position;
};

struct TouchSlot {
  bool used = false;
  bool began = false;  // began in this frame (an end in the same frame waits for the next)
  Touch touch;
  Vec2 previous;
};

constexpr std::size_t kQueueCapacity = 1024;
constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

struct State {
  // Both lists get their full capacity up front, so queueing events does not allocate during play.
  State() {
    queue.reserve(kQueueCapacity);
    deferred.reserve(kQueueCapacity);
  }
  std::vector<QueuedEvent> queue, deferred;
  bool overflowWarned = false;
  std::array<bool, Input::kMouseButtons> held{}, down{}, up{};
  Vec2 pointer, pointerPrevious;
  std::array<TouchSlot, Input::kMaxTouches> touches{};
  std::array<bool, kKeyCount> keyHeld{}, keyDown{}, keyUp{};
  Event<> back;
};

State& S() {
  static State s;
  return s;
}

void Push(const QueuedEvent& e) {
  State& s = S();
  // When full, the newest event is the one lost. The warning appears once until BeginFrame empties
  // the queue and clears the flag.
  if (s.queue.size() >= kQueueCapacity) {
    if (!s.overflowWarned) {
      Debug::LogWarning(
          "Input queue is full: events are dropped until the next frame (call Input::BeginFrame "
          "once per frame)");
      s.overflowWarned = true;
    }
    return;
  }
  s.queue.push_back(e);
}

bool ValidButton(int b) { return b >= 0 && b < Input::kMouseButtons; }
bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
std::size_t K(KeyCode k) { return static_cast<std::size_t>(k); }

void RaiseFocus(bool focused) {
  Application::SetFocused(focused);
  Debug::Log(focused ? "Application focus gained" : "Application focus lost");
  Engine* e = Engine::Current();
  if (!e) return;
  const auto& objects = e->Objects();
  // The hooks may create or destroy objects. The count taken here leaves out objects appended
  // meanwhile, and the second bound in the loop keeps the index valid if the list shrinks.
  const std::size_t count = objects.size();
  for (std::size_t i = 0; i < count && i < objects.size(); ++i) {
    GameObject* o = objects[i].get();
    if (o->IsDestroying() || !o->activeInHierarchy()) continue;
    const auto& comps = o->components();
    for (std::size_t k = 0; k < comps.size(); ++k) {
      auto* b = dynamic_cast<Behaviour*>(comps[k].get());
      if (b && !b->IsDestroying() && b->isActiveAndEnabled()) b->OnApplicationFocus(focused);
    }
  }
}

TouchSlot* FindTouch(int id) {
  for (TouchSlot& t : S().touches)
    if (t.used && t.touch.fingerId == id) return &t;
  return nullptr;
}

// Applies one event; returns false when it must wait for the next frame.
bool Apply(const QueuedEvent& e) {
  State& s = S();
  switch (e.kind) {
    case EventKind::PointerMove:
      s.pointer = e.position;
      return true;
    case EventKind::PointerButton: {
      s.pointer = e.position;
      const auto b = static_cast<std::size_t>(e.code);
      if (e.down) {
        // A repeated press while the button is held does not raise down again.
        if (!s.held[b]) s.down[b] = true;
        s.held[b] = true;
      } else {
        // A click that starts and ends between two frames sets both down and up, while held is
        // already false when the frame reads it.
        if (s.held[b] || s.down[b]) s.up[b] = true;
        s.held[b] = false;
      }
      return true;
    }
    case EventKind::Touch: {
      TouchSlot* slot = FindTouch(e.code);
      if (e.phase == TouchPhase::Began) {
        if (!slot) {
          // The first free slot is taken. A second Began for a finger already tracked skips this
          // search and restarts its slot.
          for (TouchSlot& t : s.touches)
            if (!t.used) {
              slot = &t;
              break;
            }
          if (!slot) return true;  // more fingers than tracked: ignored
        }
        slot->used = true;
        slot->began = true;
        slot->touch = Touch{e.code, e.position, Vec2{}, TouchPhase::Began};
        slot->previous = e.position;
        return true;
      }
      if (!slot) return true;  // a move or end of a touch we never saw begin
      // Each touch must show Began for one frame. If Began and Ended are queued together, frame 1
      // reports Began, frame 2 reports Ended, and frame 3 frees the slot.
      if (slot->began && (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled)) return false;
      slot->touch.position = e.position;
      if (e.phase == TouchPhase::Moved) {
        // A move in the frame of the begin updates the position but leaves the phase at Began, so
        // readers still see the touch start.
        if (slot->touch.phase != TouchPhase::Began) slot->touch.phase = TouchPhase::Moved;
      } else {
        slot->touch.phase = e.phase;
      }
      // Measured from the position at the start of the frame, so several moves add up: from x 10,
      // moves to 12 and then 15 give a delta of 5.
      slot->touch.deltaPosition = e.position - slot->previous;
      return true;
    }
    case EventKind::Key: {
      const auto k = static_cast<std::size_t>(e.code);
      if (e.down) {
        // Key repeats arrive as further downs while the key is held; they raise neither keyDown
        // nor backPressed again.
        if (!s.keyHeld[k]) {
          s.keyDown[k] = true;
          if (static_cast<KeyCode>(e.code) == KeyCode::Escape) s.back.Invoke();
        }
        s.keyHeld[k] = true;
      } else {
        if (s.keyHeld[k]) s.keyUp[k] = true;
        s.keyHeld[k] = false;
      }
      return true;
    }
    case EventKind::Focus:
      RaiseFocus(e.down);
      return true;
  }
  return true;
}

}  // namespace

bool Input::GetMouseButton(int b) { return ValidButton(b) && S().held[static_cast<std::size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().down[static_cast<std::size_t>(b)]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().up[static_cast<std::size_t>(b)]; }
Vec2 Input::pointerPosition() { return S().pointer; }
Vec2 Input::pointerDevicePosition() {
  const Vec2 p = S().pointer;
  // Flips y: on a screen 960 high, y 100 from the top becomes 860 from the bottom.
  return {p.x, static_cast<float>(Screen::height()) - p.y};
}
Vec2 Input::pointerDelta() { return S().pointer - S().pointerPrevious; }

int Input::touchCount() {
  int n = 0;
  for (const TouchSlot& t : S().touches) n += t.used ? 1 : 0;
  return n;
}

Touch Input::GetTouch(int index) {
  int n = 0;
  for (const TouchSlot& t : S().touches)
    if (t.used && n++ == index) return t.touch;
  return Touch{};
}

bool Input::GetKey(KeyCode k) { return ValidKey(k) && S().keyHeld[K(k)]; }
bool Input::GetKeyDown(KeyCode k) { return ValidKey(k) && S().keyDown[K(k)]; }
bool Input::GetKeyUp(KeyCode k) { return ValidKey(k) && S().keyUp[K(k)]; }
bool Input::GetKey(std::string_view name) { return GetKey(KeyFromName(name)); }
bool Input::GetKeyDown(std::string_view name) { return GetKeyDown(KeyFromName(name)); }
bool Input::GetKeyUp(std::string_view name) { return GetKeyUp(KeyFromName(name)); }

Event<>& Input::backPressed() { return S().back; }

void Input::InjectPointerMove(Vec2 p) { Push({EventKind::PointerMove, false, 0, TouchPhase::Began, p}); }

void Input::InjectPointerButton(int button, bool down, Vec2 p) {
  // Apply indexes its arrays with this number unchecked, so bad buttons must be stopped here;
  // InjectKey does the same for keys.
  if (!ValidButton(button)) return;
  Push({EventKind::PointerButton, down, button, TouchPhase::Began, p});
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vec2 p) {
  // Stationary is not an event: BeginFrame sets it for touches that nothing else changes.
  if (phase == TouchPhase::Stationary) return;
  Push({EventKind::Touch, false, fingerId, phase, p});
}

void Input::InjectKey(KeyCode key, bool down) {
  if (!ValidKey(key)) return;
  Push({EventKind::Key, down, static_cast<int>(key), TouchPhase::Began, {}});
}

void Input::InjectFocus(bool focused) { Push({EventKind::Focus, focused, 0, TouchPhase::Began, {}}); }

void Input::BeginFrame() {
  State& s = S();
  s.down.fill(false);
  s.up.fill(false);
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  // Must be saved before the events are applied, as pointerDelta is the movement they cause.
  s.pointerPrevious = s.pointer;
  for (TouchSlot& t : s.touches) {
    if (!t.used) continue;
    // The end was readable for the whole last frame, so the slot can be freed now.
    if (t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled) {
      t = TouchSlot{};
      continue;
    }
    t.began = false;
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = Vec2{};
    t.previous = t.touch.position;
  }
  // Events held back last frame (the end of a touch that began in that frame) go first.
  const std::size_t held = s.deferred.size();
  // The result can be ignored: only touch ends are deferred, and the loop above has cleared every
  // began flag, so none is refused twice.
  for (std::size_t i = 0; i < held; ++i) Apply(s.deferred[i]);
  s.deferred.clear();
  for (const QueuedEvent& e : s.queue)
    if (!Apply(e)) s.deferred.push_back(e);
  s.queue.clear();
  s.overflowWarned = false;
}

// Subscribers of backPressed stay connected.
void Input::Reset() {
  State& s = S();
  s.queue.clear();
  s.deferred.clear();
  s.held.fill(false);
  s.down.fill(false);
  s.up.fill(false);
  s.keyHeld.fill(false);
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  s.pointer = s.pointerPrevious = Vec2{};
  for (TouchSlot& t : s.touches) t = TouchSlot{};
}

}  // namespace juggle
