/*
 * Checks how script text becomes steps, without running any: good lines turn into a list in their
 * order, and a line that is not a step makes Parse return nothing and fill the error string with
 * the script's name, the line number and the reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/input_script.h"

using namespace juggle;

namespace {

TEST(InputScript, ReadsEveryStepSkippingBlankLinesAndComments) {
  std::string error;
  // Spaces before key, after escape and doubled before a slider's value must be dropped, while the
  // single spaces inside "Big Slider" and "Buy these shoes?" belong to the argument.
  auto script = InputScript::Parse(
      "# a demo\n\nclick PLAY LEVELS\n  key escape \nwait 1.5\nexpect-scene Shop\nexpect-text Buy these "
      "shoes?\nscreenshot a b.png\nfocus off\nset-slider MUSIC 0.25\nset-slider Big Slider  1\n",
      "demo", error);
  ASSERT_TRUE(script) << error;
  using K = ScriptStep::Kind;
  const std::vector<std::pair<K, std::string>> want = {{K::Click, "PLAY LEVELS"},
                                                       {K::Key, "escape"},
                                                       {K::Wait, "1.5"},
                                                       {K::ExpectScene, "Shop"},
                                                       {K::ExpectText, "Buy these shoes?"},
                                                       {K::Screenshot, "a b.png"},
                                                       {K::Focus, "off"},
                                                       {K::SetSlider, "MUSIC"},
                                                       {K::SetSlider, "Big Slider"}};
  ASSERT_EQ(script->steps().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(script->steps()[i].kind, want[i].first) << i;
    EXPECT_EQ(script->steps()[i].argument, want[i].second) << i;
  }
  EXPECT_DOUBLE_EQ(script->steps()[2].seconds, 1.5);
  // For set-slider, seconds holds the slider's value. It is the last word of the line, and the
  // words before it form the name.
  EXPECT_DOUBLE_EQ(script->steps()[7].seconds, 0.25);
  EXPECT_DOUBLE_EQ(script->steps()[8].seconds, 1);
  EXPECT_EQ(script->steps()[0].line, 3);
}

TEST(InputScript, ALineThatIsNotAStepIsRefusedWithItsPlaceAndWhatIsAllowed) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c :
       {Case{"jump high",
             "s:1: unknown step 'jump' (known: click, key, wait, set-slider, expect-scene, expect-text, "
             "screenshot, focus)"},
        Case{"set-slider MUSIC", "s:1: set-slider needs a slider's name and a value from 0 to 1"},
        Case{"set-slider MUSIC 1.5", "s:1: set-slider needs a slider's name and a value from 0 to 1"},
        Case{"set-slider MUSIC loud", "s:1: set-slider needs a slider's name and a value from 0 to 1"},
        Case{"set-slider 0.5", "s:1: set-slider needs a slider's name and a value from 0 to 1"},
        Case{"wait 1\nwait soon", "s:2: wait needs a number of seconds from 0 to 3600, got 'soon'"},
        Case{"wait -1", "s:1: wait needs a number"}, Case{"wait 1e9", "s:1: wait needs a number"},
        Case{"key warp", "s:1: unknown key 'warp'"}, Case{"click", "s:1: click needs a value"},
        Case{"expect-scene   ", "s:1: expect-scene needs a value"},
        Case{"focus maybe", "s:1: focus needs on or off"}}) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, "s", error)) << c.text;
    // Searching backwards from position 0 can match only at the very start, so a case may give
    // just the beginning of its message, as "wait -1" does.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  std::string error;
  EXPECT_FALSE(InputScript::Load("/nonexistent/steps.txt", error));
  EXPECT_NE(error.find("cannot read the input script"), std::string::npos) << error;
}

}  // namespace
