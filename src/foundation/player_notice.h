#pragma once
// A message for the player that the next screen able to show one puts up in a panel: why the game could not
// start what was asked (a level that is not in this build, a vision back end that did not start). The code
// that finds the problem posts it; the menu takes it when it starts.
#include <string>
#include <string_view>

namespace juggle {

class PlayerNotice {
 public:
  // Adds text to the messages not yet shown (a blank line between two).
  static void Post(std::string_view text);
  static bool Pending();
  // The message, and none pending any more.
  static std::string Take();
};

// The words of text in lines of at most columns characters (a longer word gets a line of its own); the line
// breaks already in text are kept.
std::string WrapWords(std::string_view text, std::size_t columns);

}  // namespace juggle
