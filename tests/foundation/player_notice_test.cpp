// The message for the player: messages posted before the menu starts are kept together and taken once; the
// text is wrapped to the panel's width without losing a word.
#include "foundation/player_notice.h"

#include <gtest/gtest.h>

#include <string>

namespace juggle {
namespace {

TEST(PlayerNoticeTest, PostedMessagesAreKeptTogetherAndTakenOnce) {
  PlayerNotice::Take();
  EXPECT_FALSE(PlayerNotice::Pending());
  PlayerNotice::Post("");
  EXPECT_FALSE(PlayerNotice::Pending());
  PlayerNotice::Post("The camera could not be opened.");
  PlayerNotice::Post("Level 4 cannot be played.");
  EXPECT_TRUE(PlayerNotice::Pending());
  EXPECT_EQ(PlayerNotice::Take(), "The camera could not be opened.\n\nLevel 4 cannot be played.");
  EXPECT_FALSE(PlayerNotice::Pending());
  EXPECT_EQ(PlayerNotice::Take(), "");
}

TEST(PlayerNoticeTest, WordsAreWrappedToTheColumnsAndKeepTheirBreaks) {
  const struct {
    const char* text;
    std::size_t columns;
    const char* wrapped;
  } cases[] = {
      {"one two three four", 9, "one two\nthree\nfour"},
      {"one two", 7, "one two"},
      {"  spaced   out\ttext  ", 20, "spaced out text"},
      {"a verylongwordindeed b", 6, "a\nverylongwordindeed\nb"},
      {"first\n\nsecond part", 6, "first\n\nsecond\npart"},
      {"", 10, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapWords(c.text, c.columns), c.wrapped) << c.text;
}

}  // namespace
}  // namespace juggle
