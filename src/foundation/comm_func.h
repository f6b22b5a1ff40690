#pragma once
// Small helpers every part of the game uses: null-safe activation, list helpers, JSON text and files, and
// screen-point hit tests.
//
// Null-safe: a target that is absent, or that the engine is destroying or has destroyed, is skipped. Raw
// pointers can only be checked for null; pass a Ref<T> where the object may have been destroyed.
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/json_fields.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace juggle {

// What a hit test hit: the object of the topmost collider under the point (empty when nothing was hit).
struct RaycastHit {
  Ref<GameObject> gameObject;
  Vec2 point;  // the world point the test was made at
  GameObject* collider() const { return gameObject.get(); }
  explicit operator bool() const { return static_cast<bool>(gameObject); }
};

class CommFunc {
 public:
  // ------------------------------------------------------------ activation

  static void SetActive(GameObject* object, bool active) {
    if (object && !object->IsDestroying()) object->SetActive(active);
  }
  static void SetActive(const Ref<GameObject>& object, bool active) { SetActive(object.get(), active); }

  // Activates or deactivates the component's object.
  template <typename T>
  requires std::derived_from<T, Component>
  static void SetActive(T* component, bool active) {
    if (component && !component->IsDestroying()) SetActive(&component->gameObject(), active);
  }
  template <typename T>
  requires std::derived_from<T, Component>
  static void SetActive(const Ref<T>& component, bool active) { SetActive(component.get(), active); }

  // Enables or disables a behaviour, or anything else with SetEnabled (colliders).
  template <typename T>
  requires requires(T& t) { t.SetEnabled(true); }
  static void SetEnable(T* component, bool enable) {
    if (!component) return;
    if constexpr (std::is_base_of_v<Object, T>) {
      if (component->IsDestroying()) return;
    }
    component->SetEnabled(enable);
  }
  template <typename T>
  requires requires(T& t) { t.SetEnabled(true); }
  static void SetEnable(const Ref<T>& component, bool enable) { SetEnable(component.get(), enable); }

  // Makes the parent's transform the child's parent (keeping its world placement), or moves the child to the
  // root of its scene when the parent is null. Nothing happens without a child.
  template <typename TChild, typename TParent>
  requires std::derived_from<TChild, Component> && std::derived_from<TParent, Component>
  static void AddChild(TChild* child, TParent* parent) {
    if (!child || child->IsDestroying()) return;
    Transform* p = (parent && !parent->IsDestroying()) ? &parent->transform() : nullptr;
    child->transform().SetParent(p, true);
  }

  // ------------------------------------------------------------ lists

  // True for a null reference (a null pointer, or a Ref whose object is gone).
  template <typename T>
  static bool Predicate_IsNull(const T& item) {
    if constexpr (requires { item == nullptr; }) {
      return item == nullptr;
    } else {
      return false;
    }
  }

  // Removes every null reference from the list, keeping the order of the rest. A null list is ignored.
  template <typename T>
  static void RemoveNullElement(std::vector<T>* list) {
    if (!list) return;
    std::erase_if(*list, [](const T& item) { return Predicate_IsNull(item); });
  }

  // True when the collection is null or holds no element.
  template <typename C>
  requires requires(const C& c) { c.empty(); }
  static bool IsNullOrEmpty(const C* collection) { return !collection || collection->empty(); }

  // ------------------------------------------------------------ JSON text and files
  // Records describe their fields with a JsonFields member (see json_fields.h). A JSON error is logged with
  // its full text; any other error reaches the caller.

  // Compact JSON text of the object; empty after a JSON error (such as text that is not UTF-8).
  template <typename T>
  static std::string JsonSerialize(const T& object) {
    std::string text;
    JsonWriter writer(text);
    if (!WriteGuarded([&] { JsonOpsFor<T>().write(&object, writer); })) return std::string();
    return text;
  }

  // A new object read from JSON text; nullopt after a JSON error, and for blank text or null.
  template <typename T>
  static std::optional<T> JsonDeserialize(std::string_view json) {
    if (IsNullText(json)) return std::nullopt;
    std::optional<T> object(std::in_place);
    std::string error;
    if (!JsonRead(json, JsonSlot{&*object, &JsonOpsFor<T>()}, error)) {
      Debug::LogError(error);
      return std::nullopt;
    }
    return object;
  }

  // Fills the fields of an existing object from JSON text: keys in any letter case, unknown keys skipped.
  // After a JSON error (logged) the object keeps the fields read before it. Reads without building a
  // document and, once texts and lists have grown to size, without allocating for them.
  template <typename T>
  static void JsonPopulate(std::string_view json, T& object) {
    std::string error;
    if (!TryJsonPopulate(json, object, error)) Debug::LogError(error);
  }
  // The same without a log line: false, with the error, after a JSON error.
  template <typename T>
  static bool TryJsonPopulate(std::string_view json, T& object, std::string& error) {
    return JsonRead(json, JsonSlot{&object, &JsonOpsFor<T>()}, error);
  }

  // Writes the object's JSON text to the file, replacing it. A file error is logged.
  template <typename T>
  static void JsonSavePath(const T& object, const std::string& path) {
    WriteTextFile(path, JsonSerialize(object));
  }

  // Reads a new object from a JSON file: nullopt, without a log line, when there is no file; nullopt after a
  // logged file or JSON error.
  template <typename T>
  static std::optional<T> JsonLoadPath(const std::string& path) {
    std::string text;
    if (!ReadTextFile(path, text)) return std::nullopt;
    return JsonDeserialize<T>(text);
  }

  // Fills an existing object from a JSON file. False when there is no file (or it cannot be read: logged);
  // true otherwise, even when the text was malformed (JsonPopulate logs that).
  template <typename T>
  static bool JsonPopulatePath(const std::string& path, T& object) {
    std::string text;
    if (!ReadTextFile(path, text)) return false;
    JsonPopulate(text, object);
    return true;
  }

  // ------------------------------------------------------------ hit tests
  // Each asks which collider lies under the screen point (device pixels, origin bottom left) as the main
  // camera sees it, and writes one log line per outcome. hit holds what was hit (empty when nothing was).

  // Only colliders on the mask's layers count.
  static bool HitTest(Vec3 screenPoint, RaycastHit& hit, int layerMask);
  static bool HitTest(Vec3 screenPoint, RaycastHit& hit);
  // True when the hit object has the tag.
  static bool HitTest(Vec3 screenPoint, RaycastHit& hit, std::string_view tag);
  // True when the hit object is the target.
  static bool HitTest(Vec3 screenPoint, RaycastHit& hit, GameObject* target);

 private:
  // Runs a write; a JSON error is logged and gives false.
  static bool WriteGuarded(const std::function<void()>& write);
  static bool IsNullText(std::string_view json);
  // False when there is no file (silently) or it cannot be read (logged). A UTF-8 byte order mark is dropped.
  static bool ReadTextFile(const std::string& path, std::string& text);
  static void WriteTextFile(const std::string& path, const std::string& text);
};

}  // namespace juggle
