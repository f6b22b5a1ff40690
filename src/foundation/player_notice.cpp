/*
 * Gathers texts for the player in one shared string until a screen takes them, and breaks text
 * into lines at word boundaries. Post appends to that string and Take swaps it out, leaving it
 * empty.
 */
#include "foundation/player_notice.h"

namespace juggle {
namespace {
std::string& Message() {
  static std::string message;
  return message;
}
}  // namespace

void PlayerNotice::Post(std::string_view text) {
  if (text.empty()) return;
  if (!Message().empty()) Message() += "\n\n";
  Message().append(text);
}

bool PlayerNotice::Pending() { return !Message().empty(); }

std::string PlayerNotice::Take() {
  std::string text;
  text.swap(Message());
  return text;
}

std::string WrapWords(std::string_view text, std::size_t columns) {
  std::string out;
  std::size_t lineLength = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      out += '\n';
      lineLength = 0;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n') ++end;
    const std::size_t length = end - i;
    // The 1 is the space before the word. "ab cd ef" at 5 columns gives "ab cd" (2 + 1 + 2 = 5),
    // then "ef" on a new line. Runs of blanks shrink to one space.
    if (lineLength > 0 && lineLength + 1 + length > columns) {
      out += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      out += ' ';
      ++lineLength;
    }
    out.append(text.substr(i, length));
    lineLength += length;
    i = end;
  }
  return out;
}

}  // namespace juggle
