#include <gtest/gtest.h>

#include "app/frame_stats.h"
#include "app/options.h"

using namespace juggle;

namespace {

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
  EXPECT_EQ(o->storedInts,
            (std::vector<std::pair<std::string, int>>{{"FISH_WALLET_CURRENT", 100}, {"currentLevel", -2}}));
}

TEST(Options, BadInputIsRefusedWithAMessageThatSaysWhatToDo) {
  struct Case {
    std::vector<std::string> args;
    const char* fragment;
  };
  for (const Case& c : {Case{{"--frames"}, "needs a value"}, Case{{"--frames", "ten"}, "whole number"},
                        Case{{"--frames", "-1"}, "whole number"}, Case{{"--seed", "1x"}, "whole number"},
                        Case{{"--bogus"}, "unknown option"}, Case{{"--skill", "pro"}, "known: human, expert"},
                        Case{{"--demo", "cars"}, "known: physics"}, Case{{"--set", "KEY"}, "KEY=N"},
                        Case{{"--set", "=3"}, "KEY=N"}, Case{{"--set", "K=3.5"}, "KEY=N"}}) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

TEST(FrameStats, QuantilesOfTheSamples) {
  FrameStats s(100);
  EXPECT_EQ(s.Quantile(0.5), 0);
  for (int i = 1; i <= 100; ++i) s.Add(i);
  EXPECT_EQ(s.Quantile(0.5), 50);
  EXPECT_EQ(s.Quantile(0.99), 99);
  EXPECT_EQ(s.Quantile(1.0), 100);
  s.Add(1000);  // past the capacity: not kept
  EXPECT_EQ(s.Count(), 100u);
}

}  // namespace
