#pragma once
// Plug-ins: objects of named classes that the game creates and calls by method name, the way a phone game
// reaches its Java classes. A plug-in answers the game by queueing messages with Bridge::SendMessage.
//
//   // null (and an error line) when the class is unknown:
//   PluginObject vision = PluginRegistry::Create("com.example.Vision");
//   if (vision) vision.Call("Detection", {PluginArg(textureHandle)});
//   PluginObject activity = player.GetStatic<PluginObject>("currentActivity");
//
// Methods return nothing; arguments are ints, booleans, floats, strings, null strings and plug-in objects.
// Calls run on the thread that makes them (the main thread in the game); a plug-in that works on threads of
// its own hands results back only through the message queue.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace juggle {

class Plugin;
class PluginArg;

// A reference to a plug-in object; copies share the object. Default-constructed: null.
class PluginObject {
 public:
  PluginObject() = default;
  explicit PluginObject(std::shared_ptr<Plugin> plugin) : m_Plugin(std::move(plugin)) {}

  explicit operator bool() const { return m_Plugin != nullptr; }
  Plugin* get() const { return m_Plugin.get(); }
  // The class the object was created from; empty for a null reference.
  std::string_view className() const;

  // Calls a void method. Returns false, with an error line, when the reference is null, the class has no such
  // method or the arguments do not fit it.
  bool Call(std::string_view method, std::initializer_list<PluginArg> args) const;
  bool Call(std::string_view method, std::span<const PluginArg> args) const;
  bool Call(std::string_view method) const;

  // Reads a static field of the object's class. A missing field or one of another type gives an error line
  // and T's neutral value (0, false, the empty text, a null object).
  template <typename T>
  T GetStatic(std::string_view field) const;

  bool operator==(const PluginObject& o) const { return m_Plugin == o.m_Plugin; }

 private:
  std::optional<PluginArg> ReadStatic(std::string_view field) const;
  void ReportStaticType(std::string_view field, std::string_view has, std::string_view wanted) const;
  std::shared_ptr<Plugin> m_Plugin;
};

// The Java null passed where a String is expected.
struct NullString {
  bool operator==(const NullString&) const = default;
};

// One argument of a plug-in call (or the value of a static field).
class PluginArg {
 public:
  using Value = std::variant<std::int32_t, bool, float, std::string, NullString, PluginObject>;

  PluginArg(std::int32_t v) : m_Value(v) {}                   // NOLINT: arguments read like Java's
  PluginArg(bool v) : m_Value(v) {}                           // NOLINT
  PluginArg(float v) : m_Value(v) {}                          // NOLINT
  PluginArg(std::string v) : m_Value(std::move(v)) {}         // NOLINT
  PluginArg(std::string_view v) : m_Value(std::string(v)) {}  // NOLINT
  // A null pointer is a null string.
  PluginArg(const char* v) : m_Value(v ? Value(std::string(v)) : Value(NullString{})) {}  // NOLINT
  PluginArg(std::nullptr_t) : m_Value(NullString{}) {}                                    // NOLINT
  PluginArg(NullString) : m_Value(NullString{}) {}                                        // NOLINT
  PluginArg(PluginObject v) : m_Value(std::move(v)) {}                                    // NOLINT
  // An absent text is a null string.
  PluginArg(const std::optional<std::string_view>& v)  // NOLINT
      : m_Value(v ? Value(std::string(*v)) : Value(NullString{})) {}

  template <typename T>
  bool Is() const {
    return std::holds_alternative<T>(m_Value);
  }
  // The value if it has type T, else nullptr.
  template <typename T>
  const T* If() const {
    return std::get_if<T>(&m_Value);
  }
  bool IsNull() const { return Is<NullString>() || (Is<PluginObject>() && !std::get<PluginObject>(m_Value)); }
  const Value& value() const { return m_Value; }
  // The Java name of the type: "int", "boolean", "float", "String", "null", "Object".
  std::string_view TypeName() const;

  bool operator==(const PluginArg& o) const { return m_Value == o.m_Value; }

 private:
  Value m_Value;
};

// Base of every plug-in class.
class Plugin {
 public:
  virtual ~Plugin() = default;

  // Runs a void method. Returns false when the class has no method of that name; a method that exists but is
  // given the wrong arguments logs an error (see CheckArgs) and returns true.
  virtual bool Call(std::string_view method, std::span<const PluginArg> args) = 0;
  // The value of a static field; nullopt when the class has none of that name.
  virtual std::optional<PluginArg> GetStatic(std::string_view /*field*/) const { return std::nullopt; }

  const std::string& className() const { return m_ClassName; }

 protected:
  // Checks the arguments against a signature, one letter per argument: 'I' int, 'Z' boolean, 'F' float,
  // 'S' String (null allowed), 'O' object (null allowed). Logs an error naming the method and both argument
  // lists when they do not match.
  bool CheckArgs(std::string_view method, std::span<const PluginArg> args, std::string_view signature) const;

 private:
  friend class PluginRegistry;
  std::string m_ClassName;
};

template <typename T>
T PluginObject::GetStatic(std::string_view field) const {
  static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, bool> || std::is_same_v<T, float> ||
                    std::is_same_v<T, std::string> || std::is_same_v<T, PluginObject>,
                "GetStatic reads int, bool, float, std::string or PluginObject");
  std::optional<PluginArg> v = ReadStatic(field);
  if (!v) return T{};
  if (const T* t = v->If<T>()) return *t;
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, PluginObject>) {
    if (v->Is<NullString>()) return T{};
  }
  ReportStaticType(field, v->TypeName(),
                   std::is_same_v<T, std::int32_t>  ? "int"
                   : std::is_same_v<T, bool>        ? "boolean"
                   : std::is_same_v<T, float>       ? "float"
                   : std::is_same_v<T, std::string> ? "String"
                                                    : "Object");
  return T{};
}

}  // namespace juggle
