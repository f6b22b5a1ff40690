// The environment a window opens in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/render_system.h"

namespace juggle {
namespace {

// The compose table of the X input method is left empty (the game reads keys, never typed text), but a
// compose file the player named stays theirs.
TEST(WindowSystem, ComposeTableIsEmptyUnlessThePlayerNamedOne) {
  const char* before = std::getenv("XCOMPOSEFILE");
  const std::string saved = before ? before : "";

  unsetenv("XCOMPOSEFILE");
  PrepareWindowSystem();
  ASSERT_NE(std::getenv("XCOMPOSEFILE"), nullptr);
  EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/dev/null");

  setenv("XCOMPOSEFILE", "/home/player/.XCompose", 1);
  PrepareWindowSystem();
  EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/home/player/.XCompose");

  if (before)
    setenv("XCOMPOSEFILE", saved.c_str(), 1);
  else
    unsetenv("XCOMPOSEFILE");
}

}  // namespace
}  // namespace juggle
