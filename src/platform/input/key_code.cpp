/*
 * Translates between key codes and their names through one table indexed by the enum value, so
 * both directions agree.
 */
#include "platform/input/key_code.h"

#include <array>
#include <cctype>

namespace juggle {
namespace {

// The order must match KeyCode: "f1" sits at index 10 because F1 is 10. A key inserted in only one
// of them shifts every later name.
constexpr std::array<std::string_view, static_cast<int>(KeyCode::Count)> kNames = {
    "",   "escape", "return", "space", "backspace", "tab", "left", "right", "up",  "down", "f1",   "f2",
    "f3", "f4",     "f5",     "f6",    "f7",        "f8",  "f9",   "f10",   "f11", "f12",  "a",    "b",
    "c",  "d",      "e",      "f",     "g",         "h",   "i",    "j",     "k",   "l",    "m",    "n",
    "o",  "p",      "q",      "r",     "s",         "t",   "u",    "v",     "w",   "x",    "y",    "z",
    "0",  "1",      "2",      "3",     "4",         "5",   "6",    "7",     "8",   "9",    "home", "end"};

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast matters because std::tolower is undefined for negative char values other than EOF.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string_view KeyName(KeyCode key) {
  const int i = static_cast<int>(key);
  return i > 0 && i < static_cast<int>(KeyCode::Count) ? kNames[static_cast<std::size_t>(i)]
                                                       : std::string_view();
}

KeyCode KeyFromName(std::string_view name) {
  if (name.empty()) return KeyCode::None;
  // Aliases outside the table: "esc" gives Escape, whose KeyName is "escape".
  if (EqualNoCase(name, "enter")) return KeyCode::Return;
  if (EqualNoCase(name, "esc")) return KeyCode::Escape;
  // Starts at 1 because entry 0 is the blank name of None.
  for (std::size_t i = 1; i < kNames.size(); ++i)
    if (EqualNoCase(name, kNames[i])) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

}  // namespace juggle
