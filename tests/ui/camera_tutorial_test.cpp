#include "ui/camera_tutorial.h"

#include <gtest/gtest.h>

namespace juggle {
namespace {

using Seen = CameraTutorial::Seen;
using W = VisionDataPool::Warning;

TEST(CameraTutorialTest, GuidanceFollowsWhatTheCameraSees) {
  struct Case {
    Seen seen;
    std::string_view text;
  };
  // result seen, calibrating, the plug-in's warning, the warning shown, feet found
  const Case cases[] = {
      {{false, false, "", W::None, 0}, CameraTutorial::kStartingText},
      {{true, true, "", W::None, 0}, CameraTutorial::kCalibratingText},
      {{true, true, "dark", W::None, 0}, CameraTutorial::kDarkText},
      {{true, false, "", W::TooDark, 0}, CameraTutorial::kDarkText},
      {{true, false, "nofloor", W::None, 2}, CameraTutorial::kNoFloorText},
      {{true, false, "", W::TooClose, 1}, CameraTutorial::kTooCloseText},
      {{true, false, "", W::TooHigh, 0}, CameraTutorial::kTooHighText},
      // A foot too close or too high also hides the floor: the player hears about the foot.
      {{true, false, "nofloor", W::TooClose, 1}, CameraTutorial::kTooCloseText},
      {{true, false, "nofloor", W::TooHigh, 1}, CameraTutorial::kTooHighText},
      {{true, false, "nofloor", W::None, 0}, CameraTutorial::kNoFloorText},
      {{true, false, "dark", W::TooClose, 1}, CameraTutorial::kDarkText},
      {{true, false, "", W::None, 0}, CameraTutorial::kStepInText},
      {{true, false, "", W::None, 1}, CameraTutorial::kOneFootText},
      {{true, false, "", W::None, 2}, CameraTutorial::kBothFeetText},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CameraTutorial::Guidance(c.seen), c.text)
        << c.seen.warning << " " << static_cast<int>(c.seen.shown);
}

}  // namespace
}  // namespace juggle
