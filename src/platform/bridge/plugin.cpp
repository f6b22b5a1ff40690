/*
 * Carries calls and field reads from a PluginObject to the Plugin behind it, and turns each
 * failure into an error line instead of an exception. PluginObject handles null references and
 * unknown names; argument types are checked only when a plug-in's own Call uses CheckArgs. The
 * letter helpers serve that check: one decides whether a value fits, the others word the message.
 */
#include "platform/bridge/plugin.h"

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

namespace juggle {
namespace {

std::string_view LetterName(char c) {
  switch (c) {
    case 'I':
      return "int";
    case 'Z':
      return "boolean";
    case 'F':
      return "float";
    case 'S':
      return "String";
    case 'O':
      return "Object";
    default:
      return "?";
  }
}

// Types must match exactly, with no conversion: an int does not fit 'F'. A NullString fits both
// 'S' and 'O', while a null PluginObject fits only 'O'. An unknown letter fits nothing, so a
// mistyped signature refuses every call.
bool Fits(const PluginArg& a, char letter) {
  switch (letter) {
    case 'I':
      return a.Is<std::int32_t>();
    case 'Z':
      return a.Is<bool>();
    case 'F':
      return a.Is<float>();
    case 'S':
      return a.Is<std::string>() || a.Is<NullString>();
    case 'O':
      return a.Is<PluginObject>() || a.Is<NullString>();
    default:
      return false;
  }
}

std::string ListTypes(std::span<const PluginArg> args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += args[i].TypeName();
  }
  return out;
}

std::string ListSignature(std::string_view signature) {
  std::string out;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    if (i) out += ", ";
    out += LetterName(signature[i]);
  }
  return out;
}

}  // namespace

// The case numbers are positions in PluginArg::Value, so reordering that variant means changing
// them too. An object holding no plug-in is named "null", like a NullString.
std::string_view PluginArg::TypeName() const {
  switch (m_Value.index()) {
    case 0:
      return "int";
    case 1:
      return "boolean";
    case 2:
      return "float";
    case 3:
      return "String";
    case 4:
      return "null";
    default:
      return std::get<PluginObject>(m_Value) ? "Object" : "null";
  }
}

bool Plugin::CheckArgs(std::string_view method, std::span<const PluginArg> args,
                       std::string_view signature) const {
  // Comparing the counts first keeps signature[i] in range. For signature "IS" and the arguments 3
  // and 2.5f, the counts agree, 'I' fits and 'S' does not, so the line reads "takes (int, String)
  // but was called with (int, float)".
  bool ok = args.size() == signature.size();
  for (std::size_t i = 0; ok && i < args.size(); ++i) ok = Fits(args[i], signature[i]);
  if (!ok)
    Debug::LogError(
        Format("Plug-in method {0}.{1} takes ({2}) but was called with ({3}); the call was ignored",
               m_ClassName, method, ListSignature(signature), ListTypes(args)));
  return ok;
}

std::string_view PluginObject::className() const {
  return m_Plugin ? std::string_view(m_Plugin->className()) : std::string_view();
}

bool PluginObject::Call(std::string_view method, std::initializer_list<PluginArg> args) const {
  // The span points into the initializer list's temporary array, which lasts only for the call; a
  // plug-in that needs an argument later must copy it.
  return Call(method, std::span<const PluginArg>(args.begin(), args.size()));
}

bool PluginObject::Call(std::string_view method) const { return Call(method, std::span<const PluginArg>()); }

bool PluginObject::Call(std::string_view method, std::span<const PluginArg> args) const {
  if (!m_Plugin) {
    Debug::LogError(Format(
        "Plug-in call '{0}' on a null object: create the object from a registered class first", method));
    return false;
  }
  // False is read as an unknown method. A plug-in whose CheckArgs failed must therefore return
  // true, or a second, misleading line would follow.
  if (!m_Plugin->Call(method, args)) {
    Debug::LogError(
        Format("Plug-in class '{0}' has no method '{1}'; the call was ignored (check the method name)",
               m_Plugin->className(), method));
    return false;
  }
  return true;
}

std::optional<PluginArg> PluginObject::ReadStatic(std::string_view field) const {
  if (!m_Plugin) {
    Debug::LogError(
        Format("Plug-in static field '{0}' read on a null object: create the object first", field));
    return std::nullopt;
  }
  std::optional<PluginArg> v = m_Plugin->GetStatic(field);
  // Only nullopt counts as missing; a field holding a null string is a value and passes through to
  // GetStatic.
  if (!v)
    Debug::LogError(Format("Plug-in class '{0}' has no static field '{1}' (check the field name)",
                           m_Plugin->className(), field));
  return v;
}

void PluginObject::ReportStaticType(std::string_view field, std::string_view has,
                                    std::string_view wanted) const {
  Debug::LogError(Format("Plug-in static field {0}.{1} holds a {2}, not a {3}; read it with the right type",
                         className(), field, has, wanted));
}

}  // namespace juggle
