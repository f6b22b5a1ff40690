#pragma once
// How a record tells the JSON helpers (CommFunc::Json*) its fields: a member template JsonFields that names
// each field once, in the order it is written.
//
//   struct Recognition {
//     std::string Category;
//     float x = 0;
//     template <typename F>
//     void JsonFields(F&& field) {
//       field("Category", Category);
//       field("x", x);
//     }
//   };
//
// Field types: bool, integers, float, double, std::string, enumerations (numbers; the CommEnum ones also by
// member name), std::vector and std::optional of these, and records with JsonFields. Reading matches keys
// exactly first, then ignoring letter case; keys a record does not know are skipped. A number may come as a
// text ("12.5") and a text field takes a number as its text; null empties a text, a list or an optional and
// resets a record. Anything else that does not fit (a word for a number, 1.5 for an integer, an object for a
// number) is an error.
//
// The reader fills the record while it reads (no document is built), reusing the capacity of texts and lists
// already there; a list is refilled from the start.
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/comm_enum.h"

namespace juggle {

struct JsonTypeOps;

// Where a value read goes: an object of the type that ops describes.
struct JsonSlot {
  void* target = nullptr;
  const JsonTypeOps* ops = nullptr;
  const char* name = nullptr;  // the field name (for error paths), or null
};

// Compact JSON text writer used by JsonSerialize.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : m_Out(out) {}
  void BeginObject();
  void Key(std::string_view key);
  void EndObject();
  void BeginArray();
  void EndArray();
  void Null();
  void Bool(bool v);
  void Int(std::int64_t v);
  void UInt(std::uint64_t v);
  void Float(float v);
  void Double(double v);
  // Throws a JSON error on text that is not valid UTF-8.
  void String(std::string_view v);

 private:
  void Separate();
  std::string& m_Out;
  bool m_First = true;
  bool m_AfterKey = false;
};

// What the reader can do with an object of one type. Every operation answers false when the value does not
// fit the type.
struct JsonTypeOps {
  const char* typeName;
  bool (*setNull)(void* target);
  bool (*setBool)(void* target, bool v);
  bool (*setInt)(void* target, std::int64_t v);
  bool (*setUInt)(void* target, std::uint64_t v);
  bool (*setFloat)(void* target, double v, std::string_view raw);
  bool (*setString)(void* target, std::string_view v);
  // Prepares the target to be filled from a JSON object; record is the object whose fields are looked up.
  bool (*beginObject)(void* target, JsonSlot& record);
  // The field of a record for a key (exact, then ignoring letter case).
  bool (*findField)(void* record, std::string_view key, JsonSlot& field);
  // Prepares the target to be filled from a JSON array (empties it); list is the container to append to.
  bool (*beginArray)(void* target, JsonSlot& list);
  void (*appendElement)(void* list, JsonSlot& element);
  void (*removeLast)(void* list);
  void (*write)(const void* source, JsonWriter& out);
};

namespace json_detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename U, typename A>
struct IsVector<std::vector<U, A>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};

struct FieldProbe {
  template <typename F>
  void operator()(const char*, F&) {}
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool ParseDouble(std::string_view text, double& out);
bool ParseInt(std::string_view text, std::int64_t& out);
std::string_view FormatDouble(double v, char (&buffer)[32]);
std::string_view FormatInt(std::int64_t v, char (&buffer)[32]);
std::string_view FormatUInt(std::uint64_t v, char (&buffer)[32]);

}  // namespace json_detail

template <typename T>
concept JsonRecord = std::is_class_v<T> && requires(T& t, json_detail::FieldProbe probe) {
  t.JsonFields(probe);
};

template <typename T>
concept JsonValue = std::same_as<T, bool> || std::is_integral_v<T> || std::is_floating_point_v<T> ||
    std::is_enum_v<T> || std::same_as<T, std::string> || json_detail::IsVector<T>::value ||
    json_detail::IsOptional<T>::value || JsonRecord<T>;

template <typename T>
constexpr const JsonTypeOps& JsonOpsFor();

namespace json_detail {

inline bool Reject0(void*) { return false; }
inline bool RejectBool(void*, bool) { return false; }
inline bool RejectInt(void*, std::int64_t) { return false; }
inline bool RejectUInt(void*, std::uint64_t) { return false; }
inline bool RejectFloat(void*, double, std::string_view) { return false; }
inline bool RejectString(void*, std::string_view) { return false; }
inline bool RejectSlot(void*, JsonSlot&) { return false; }
inline bool RejectField(void*, std::string_view, JsonSlot&) { return false; }
inline void NoAppend(void*, JsonSlot&) {}
inline void NoRemove(void*) {}

template <typename I>
bool StoreInt(void* target, std::int64_t v) {
  if constexpr (std::is_signed_v<I>) {
    if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
      return false;
  } else {
    if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
      return false;
  }
  *static_cast<I*>(target) = static_cast<I>(v);
  return true;
}

template <typename I>
bool StoreUInt(void* target, std::uint64_t v) {
  if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
  *static_cast<I*>(target) = static_cast<I>(v);
  return true;
}

template <typename I>
bool StoreIntFromDouble(void* target, double v) {
  if (!std::isfinite(v) || v != std::trunc(v) || v < -9.2e18 || v > 9.2e18) return false;
  return StoreInt<I>(target, static_cast<std::int64_t>(v));
}

template <typename T>
constexpr JsonTypeOps MakeOps() {
  JsonTypeOps ops{"value",      &Reject0,      &RejectBool, &RejectInt,   &RejectUInt,
                  &RejectFloat, &RejectString, &RejectSlot, &RejectField, &RejectSlot,
                  &NoAppend,    &NoRemove,     nullptr};
  if constexpr (std::same_as<T, bool>) {
    ops.typeName = "bool";
    ops.setBool = [](void* t, bool v) {
      *static_cast<bool*>(t) = v;
      return true;
    };
    ops.setInt = [](void* t, std::int64_t v) {
      *static_cast<bool*>(t) = v != 0;
      return true;
    };
    ops.setUInt = [](void* t, std::uint64_t v) {
      *static_cast<bool*>(t) = v != 0;
      return true;
    };
    ops.setString = [](void* t, std::string_view v) {
      if (EqualsIgnoreCase(v, "true"))
        *static_cast<bool*>(t) = true;
      else if (EqualsIgnoreCase(v, "false"))
        *static_cast<bool*>(t) = false;
      else
        return false;
      return true;
    };
    ops.write = [](const void* s, JsonWriter& w) { w.Bool(*static_cast<const bool*>(s)); };
  } else if constexpr (std::is_enum_v<T>) {
    using U = std::underlying_type_t<T>;
    ops.typeName = "enum";
    if constexpr (CommEnum::NamedEnum<T>) ops.typeName = CommEnum::EnumTraits<T>::typeName.data();
    ops.setInt = [](void* t, std::int64_t v) {
      U u{};
      if (!StoreInt<U>(&u, v)) return false;
      *static_cast<T*>(t) = static_cast<T>(u);
      return true;
    };
    ops.setUInt = [](void* t, std::uint64_t v) {
      U u{};
      if (!StoreUInt<U>(&u, v)) return false;
      *static_cast<T*>(t) = static_cast<T>(u);
      return true;
    };
    ops.setString = [](void* t, std::string_view v) {
      if constexpr (CommEnum::NamedEnum<T>) {
        return CommEnum::TryParse(v, *static_cast<T*>(t), true);
      } else {
        std::int64_t n = 0;
        U u{};
        if (!ParseInt(v, n) || !StoreInt<U>(&u, n)) return false;
        *static_cast<T*>(t) = static_cast<T>(u);
        return true;
      }
    };
    ops.write = [](const void* s, JsonWriter& w) {
      w.Int(static_cast<std::int64_t>(static_cast<U>(*static_cast<const T*>(s))));
    };
  } else if constexpr (std::is_integral_v<T>) {
    ops.typeName = std::is_signed_v<T> ? "integer" : "unsigned integer";
    ops.setInt = &StoreInt<T>;
    ops.setUInt = &StoreUInt<T>;
    ops.setFloat = [](void* t, double v, std::string_view) { return StoreIntFromDouble<T>(t, v); };
    ops.setString = [](void* t, std::string_view v) {
      std::int64_t n = 0;
      double d = 0;
      if (ParseInt(v, n)) return StoreInt<T>(t, n);
      return ParseDouble(v, d) && StoreIntFromDouble<T>(t, d);
    };
    ops.write = [](const void* s, JsonWriter& w) {
      if constexpr (std::is_signed_v<T>)
        w.Int(*static_cast<const T*>(s));
      else
        w.UInt(*static_cast<const T*>(s));
    };
  } else if constexpr (std::is_floating_point_v<T>) {
    ops.typeName = std::same_as<T, float> ? "float" : "double";
    ops.setInt = [](void* t, std::int64_t v) {
      *static_cast<T*>(t) = static_cast<T>(v);
      return true;
    };
    ops.setUInt = [](void* t, std::uint64_t v) {
      *static_cast<T*>(t) = static_cast<T>(v);
      return true;
    };
    ops.setFloat = [](void* t, double v, std::string_view) {
      *static_cast<T*>(t) = static_cast<T>(v);
      return true;
    };
    ops.setString = [](void* t, std::string_view v) {
      double d = 0;
      if (!ParseDouble(v, d)) return false;
      *static_cast<T*>(t) = static_cast<T>(d);
      return true;
    };
    ops.write = [](const void* s, JsonWriter& w) {
      if constexpr (std::same_as<T, float>)
        w.Float(*static_cast<const float*>(s));
      else
        w.Double(static_cast<double>(*static_cast<const T*>(s)));
    };
  } else if constexpr (std::same_as<T, std::string>) {
    ops.typeName = "string";
    ops.setNull = [](void* t) {
      static_cast<std::string*>(t)->clear();
      return true;
    };
    ops.setBool = [](void* t, bool v) {
      static_cast<std::string*>(t)->assign(v ? "true" : "false");
      return true;
    };
    ops.setInt = [](void* t, std::int64_t v) {
      char buffer[32];
      static_cast<std::string*>(t)->assign(FormatInt(v, buffer));
      return true;
    };
    ops.setUInt = [](void* t, std::uint64_t v) {
      char buffer[32];
      static_cast<std::string*>(t)->assign(FormatUInt(v, buffer));
      return true;
    };
    ops.setFloat = [](void* t, double, std::string_view raw) {
      static_cast<std::string*>(t)->assign(raw);
      return true;
    };
    ops.setString = [](void* t, std::string_view v) {
      static_cast<std::string*>(t)->assign(v);
      return true;
    };
    ops.write = [](const void* s, JsonWriter& w) { w.String(*static_cast<const std::string*>(s)); };
  } else if constexpr (IsVector<T>::value) {
    using E = typename T::value_type;
    ops.typeName = "list";
    ops.setNull = [](void* t) {
      static_cast<T*>(t)->clear();
      return true;
    };
    ops.beginArray = [](void* t, JsonSlot& list) {
      static_cast<T*>(t)->clear();
      list = JsonSlot{t, &JsonOpsFor<T>(), nullptr};
      return true;
    };
    ops.appendElement = [](void* l, JsonSlot& element) {
      T& v = *static_cast<T*>(l);
      v.emplace_back();
      element = JsonSlot{&v.back(), &JsonOpsFor<E>(), nullptr};
    };
    ops.removeLast = [](void* l) {
      T& v = *static_cast<T*>(l);
      if (!v.empty()) v.pop_back();
    };
    ops.write = [](const void* s, JsonWriter& w) {
      w.BeginArray();
      for (const E& e : *static_cast<const T*>(s)) JsonOpsFor<E>().write(&e, w);
      w.EndArray();
    };
  } else if constexpr (IsOptional<T>::value) {
    using E = typename T::value_type;
    ops.typeName = JsonOpsFor<E>().typeName;
    ops.setNull = [](void* t) {
      static_cast<T*>(t)->reset();
      return true;
    };
    ops.setBool = [](void* t, bool v) { return JsonOpsFor<E>().setBool(&static_cast<T*>(t)->emplace(), v); };
    ops.setInt = [](void* t, std::int64_t v) {
      return JsonOpsFor<E>().setInt(&static_cast<T*>(t)->emplace(), v);
    };
    ops.setUInt = [](void* t, std::uint64_t v) {
      return JsonOpsFor<E>().setUInt(&static_cast<T*>(t)->emplace(), v);
    };
    ops.setFloat = [](void* t, double v, std::string_view raw) {
      return JsonOpsFor<E>().setFloat(&static_cast<T*>(t)->emplace(), v, raw);
    };
    ops.setString = [](void* t, std::string_view v) {
      return JsonOpsFor<E>().setString(&static_cast<T*>(t)->emplace(), v);
    };
    ops.beginObject = [](void* t, JsonSlot& record) {
      T& o = *static_cast<T*>(t);
      if (!o) o.emplace();
      return JsonOpsFor<E>().beginObject(&*o, record);
    };
    ops.beginArray = [](void* t, JsonSlot& list) {
      T& o = *static_cast<T*>(t);
      if (!o) o.emplace();
      return JsonOpsFor<E>().beginArray(&*o, list);
    };
    ops.write = [](const void* s, JsonWriter& w) {
      const T& o = *static_cast<const T*>(s);
      if (o)
        JsonOpsFor<E>().write(&*o, w);
      else
        w.Null();
    };
  } else if constexpr (JsonRecord<T>) {
    ops.typeName = "object";
    ops.setNull = [](void* t) {
      *static_cast<T*>(t) = T{};
      return true;
    };
    ops.beginObject = [](void* t, JsonSlot& record) {
      record = JsonSlot{t, &JsonOpsFor<T>(), nullptr};
      return true;
    };
    ops.findField = [](void* r, std::string_view key, JsonSlot& field) {
      T& record = *static_cast<T*>(r);
      bool found = false;
      record.JsonFields([&](const char* name, auto& member) {
        if (!found && key == name) {
          field = JsonSlot{&member, &JsonOpsFor<std::remove_cvref_t<decltype(member)>>(), name};
          found = true;
        }
      });
      if (found) return true;
      record.JsonFields([&](const char* name, auto& member) {
        if (!found && EqualsIgnoreCase(key, name)) {
          field = JsonSlot{&member, &JsonOpsFor<std::remove_cvref_t<decltype(member)>>(), name};
          found = true;
        }
      });
      return found;
    };
    ops.write = [](const void* s, JsonWriter& w) {
      // Writing does not change the record; JsonFields is one member template for reading and writing.
      T& record = const_cast<T&>(*static_cast<const T*>(s));
      w.BeginObject();
      record.JsonFields([&](const char* name, auto& member) {
        w.Key(name);
        JsonOpsFor<std::remove_cvref_t<decltype(member)>>().write(&member, w);
      });
      w.EndObject();
    };
  }
  return ops;
}

template <typename T>
inline constexpr JsonTypeOps kOps = MakeOps<T>();

}  // namespace json_detail

template <typename T>
constexpr const JsonTypeOps& JsonOpsFor() {
  static_assert(
      JsonValue<T>,
      "this type cannot be read or written as JSON: give it a JsonFields member (see json_fields.h)");
  return json_detail::kOps<T>;
}

// Fills the object that root describes from JSON text. Returns false after a JSON error (malformed text, or a
// value that does not fit its field); error then holds the error's full text and the object keeps what was
// read before it (a list keeps its whole entries). Empty or blank text and the literal null change nothing.
// A root slot without a target only checks the text.
bool JsonRead(std::string_view text, JsonSlot root, std::string& error);

}  // namespace juggle
