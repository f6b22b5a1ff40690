// The environment a window opens in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/render_system.h"

namespace juggle {
namespace {

// Sets (or unsets) the variables for a test and puts back what the process had.
class Environment {
 public:
  explicit Environment(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const char* v = std::getenv(n);
      m_Saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  ~Environment() {
    for (const auto& [name, value] : m_Saved)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }
  static void Set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  static std::string Get(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "(unset)";
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

// The compose table of the X input method is left empty (the game reads keys, never typed text), and a
// session bus that cannot be found is not looked for, but what the player set stays theirs, and a bus at
// $XDG_RUNTIME_DIR/bus is still found.
TEST(WindowSystem, PreparedEnvironmentKeepsWhatThePlayerSetAndAReachableBus) {
  Environment saved({"XCOMPOSEFILE", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
  const std::filesystem::path runtime =
      std::filesystem::temp_directory_path() / ("juggle-window-env-" + std::to_string(::getpid()));
  std::filesystem::create_directories(runtime);
  std::ofstream(runtime / "bus").put('\n');  // stands for the user's bus socket
  const std::string withBus = runtime.string();
  const std::string withoutBus = (runtime / "nothing-here").string();

  struct Case {
    const char* compose;
    const char* bus;
    const char* runtimeDir;
    const char* composeAfter;
    const char* busAfter;
  } cases[] = {
      {nullptr, nullptr, nullptr, "/dev/null", "disabled:"},
      {nullptr, nullptr, withoutBus.c_str(), "/dev/null", "disabled:"},
      {nullptr, nullptr, withBus.c_str(), "/dev/null", "(unset)"},
      {"/home/player/.XCompose", "unix:path=/run/user/1000/bus", nullptr, "/home/player/.XCompose",
       "unix:path=/run/user/1000/bus"},
  };
  for (const Case& c : cases) {
    Environment::Set("XCOMPOSEFILE", c.compose);
    Environment::Set("DBUS_SESSION_BUS_ADDRESS", c.bus);
    Environment::Set("XDG_RUNTIME_DIR", c.runtimeDir);
    PrepareWindowSystem();
    SCOPED_TRACE(std::string("runtime dir ") + (c.runtimeDir ? c.runtimeDir : "(unset)"));
    EXPECT_EQ(Environment::Get("XCOMPOSEFILE"), c.composeAfter);
    EXPECT_EQ(Environment::Get("DBUS_SESSION_BUS_ADDRESS"), c.busAfter);
  }
  std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace juggle
