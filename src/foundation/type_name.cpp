/*
 * Demangles a type name through the C++ ABI and cuts off its leading namespaces, or works on the
 * raw name when demangling fails.
 */
#include "foundation/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace juggle {

std::string UnqualifiedTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string full = (status == 0 && demangled) ? std::string(demangled.get()) : std::string(type.name());
  // Cut at the last "::" that is outside template arguments.
  std::size_t start = 0;
  int depth = 0;
  // For a::Pool<b::C> the cut falls after "a::"; the inner "::" is at depth 1, so the result is
  // Pool<b::C>.
  for (std::size_t i = 0; i + 1 < full.size(); ++i) {
    char c = full[i];
    if (c == '<')
      ++depth;
    else if (c == '>')
      --depth;
    else if (c == ':' && full[i + 1] == ':' && depth == 0)
      start = i + 2;
  }
  return full.substr(start);
}

}  // namespace juggle
