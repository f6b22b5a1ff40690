/*
 * Builds each singleton message in an owned string before logging it: a lookup after quit goes out
 * as a warning, a second copy as an error.
 */
#include "foundation/singleton_log.h"

#include <string>

#include "platform/engine/debug_log.h"

namespace juggle::singleton_log {

void InstanceAfterQuit(std::string_view typeName) {
  std::string line = "[Singleton] Instance '";
  line.append(typeName);
  line.append("' already destroyed on application quit. Won't create again - returning null.");
  Debug::LogWarning(line);
}

void SecondCopy(std::string_view objectName) {
  std::string line(objectName);
  line.append(" Destroy !!!");
  Debug::LogError(line);
}

}  // namespace juggle::singleton_log
