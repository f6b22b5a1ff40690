#pragma once
// The unqualified class name of a type ("GameManager", not "juggle::GameManager"), for log lines and for the
// names of objects the singleton bases create.
#include <string>
#include <typeinfo>

namespace juggle {

// Demangles a type_info name and drops the namespaces in front of the class name.
std::string UnqualifiedTypeName(const std::type_info& type);

template <typename T>
const std::string& TypeName() {
  static const std::string name = UnqualifiedTypeName(typeid(T));
  return name;
}

}  // namespace juggle
