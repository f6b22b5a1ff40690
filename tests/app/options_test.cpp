/*
 * Checks the command line parser and the frame time statistics. The option tests go through a
 * small Parse helper: one long command line must fill the matching fields, and a table of bad ones
 * must be refused with a telling message. The statistics test feeds known durations and compares
 * quantiles, count and extremes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/frame_stats.h"
#include "app/options.h"

using namespace juggle;

namespace {

// The error pointer may be left out by tests that look at the options alone; otherwise it receives
// the parser's message.
std::optional<Options> Parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::string e;
  auto o = ParseOptions(args, e);
  if (error) *error = e;
  return o;
}

TEST(Options, ReadsEveryValueOption) {
  auto o = Parse({"--headless",
                  "--frames",
                  "600",
                  "--seed",
                  "7",
                  "--data-dir",
                  "d",
                  "--vision",
                  "replay:f.txt",
                  "--record-vision",
                  "r.txt",
                  "--level",
                  "2",
                  "--levels",
                  "3",
                  "--skill",
                  "expert",
                  "--screenshot",
                  "s.png",
                  "--screenshot-frame",
                  "99",
                  "--demo",
                  "physics",
                  "--scene",
                  "Settings",
                  "--camera",
                  "1",
                  "--input-script",
                  "steps.txt",
                  "--ui-state",
                  "ui.txt",
                  "--set",
                  "FISH_WALLET_CURRENT=100",
                  "--set",
                  "currentLevel=-2"});
  // Stops here if the line was refused, since everything below dereferences the result.
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(*o->frames, 600u);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->dataDir, "d");
  EXPECT_EQ(o->vision, "replay:f.txt");
  EXPECT_EQ(o->recordVision, "r.txt");
  EXPECT_EQ(*o->level, 2);
  EXPECT_EQ(*o->levels, 3);
  EXPECT_EQ(o->skill, "expert");
  EXPECT_EQ(*o->screenshotFrame, 99u);
  EXPECT_EQ(o->demo, "physics");
  EXPECT_EQ(o->scene, "Settings");
  EXPECT_EQ(o->camera, "1");
  EXPECT_EQ(o->inputScript, "steps.txt");
  EXPECT_EQ(o->uiState, "ui.txt");
  // Repeated --set options add up in the order given instead of replacing one another, and
  // negative numbers are accepted.
  EXPECT_EQ(o->storedInts,
            (std::vector<std::pair<std::string, int>>{{"FISH_WALLET_CURRENT", 100}, {"currentLevel", -2}}));
  // Parsed on its own because --read-only-data is refused together with --level or --set, which
  // the long command line above uses.
  EXPECT_TRUE(Parse({"--read-only-data"})->readOnlyData);
  // The screenshot frame may be the last one.
  EXPECT_TRUE(Parse({"--frames", "10", "--screenshot", "s.png", "--screenshot-frame", "10"}));
}

TEST(Options, BadInputIsRefusedWithAMessageThatSaysWhatToDo) {
  struct Case {
    std::vector<std::string> args;
    const char* fragment;
  };
  // The table covers malformed values, numbers just outside their range (level 9 where 8 is the
  // highest) and options that clash with or depend on another, such as a screenshot frame of 11 in
  // a run of 10 frames.
  for (const Case& c :
       {Case{{"--frames"}, "needs a value"}, Case{{"--frames", "ten"}, "whole number"},
        Case{{"--frames", "-1"}, "whole number"}, Case{{"--seed", "1x"}, "whole number"},
        Case{{"--bogus"}, "unknown option"}, Case{{"--skill", "pro"}, "known: human, expert"},
        Case{{"--demo", "cars"}, "known: physics"}, Case{{"--set", "KEY"}, "KEY=N"},
        Case{{"--set", "=3"}, "KEY=N"}, Case{{"--set", "K=3.5"}, "KEY=N"},
        // Values that would be silently ignored, or could not take effect.
        Case{{"--data-dir", ""}, "--data-dir needs a value that is not empty"},
        Case{{"--scene", ""}, "--scene needs a value that is not empty"},
        Case{{"--camera", "-2"}, "device number of 0 or more"},
        Case{{"--camera", "-1"}, "device number of 0 or more"},
        Case{{"--vision", "webcam"}, "choose it with --camera N|FILE|DIR"},
        Case{{"--screenshot-frame", "5"}, "needs --screenshot FILE"},
        Case{{"--screenshot", "s.png", "--screenshot-frame", "11", "--frames", "10"}, "past the last frame"},
        Case{{"--level", "9"}, "from 0 to 8"}, Case{{"--level", "-1"}, "from 0 to 8"},
        Case{{"--levels", "0"}, "at least 1"}, Case{{"--frames", "0"}, "at least 1 frame"},
        Case{{"--read-only-data", "--level", "2"}, "stores nothing"},
        Case{{"--read-only-data", "--set", "currentLevel=2"}, "stores nothing"},
        Case{{"--vision", "replay:r.txt", "--record-vision", "r.txt"}, "is the file being replayed"}}) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    // Looks for a fragment anywhere in the message, so the wording around it can change without
    // breaking the test.
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

TEST(FrameStats, QuantilesOfTheSamplesWithinTheBinWidth) {
  FrameStats s;
  EXPECT_EQ(s.Quantile(0.5), 0);
  // Adds 1 ms to 100 ms in steps of 1 ms, so the true median is about 50 ms and the 99% quantile
  // about 99 ms.
  for (int i = 1; i <= 100; ++i) s.Add(i * 1e-3);
  // Quantiles inside the range may be off by 2%, here 1 ms either way, because samples are grouped
  // in bins. The quantiles at 0 and 1 must match the smallest and largest sample exactly.
  EXPECT_NEAR(s.Quantile(0.5), 50e-3, 50e-3 * 0.02);
  EXPECT_NEAR(s.Quantile(0.99), 99e-3, 99e-3 * 0.02);
  EXPECT_EQ(s.Quantile(0.0), 1e-3);
  EXPECT_EQ(s.Quantile(1.0), 100e-3);
  EXPECT_EQ(s.Count(), 100u);
  // Samples outside the bins' range, and ones that are not durations at all, are still counted.
  s.Add(1e6);
  // The negative sample counts as zero: the minimum drops from 1 ms to 0, not to -1. The huge one
  // is kept at full value as the maximum.
  s.Add(-1);
  EXPECT_EQ(s.Count(), 102u);
  EXPECT_EQ(s.Max(), 1e6);
  EXPECT_EQ(s.Min(), 0);
}

}  // namespace
