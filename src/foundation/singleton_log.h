#pragma once
// The log lines shared by the singleton bases.
#include <string_view>

namespace juggle::singleton_log {

// A lookup after the application quit.
void InstanceAfterQuit(std::string_view typeName);
// A second copy of a component singleton; objectName is the copy's object.
void SecondCopy(std::string_view objectName);

}  // namespace juggle::singleton_log
