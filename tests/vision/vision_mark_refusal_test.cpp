// A foot mark given a box that is not one stays where it was, at its size and speed, and says so once.
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/debug_log.h"
#include "vision/vision_fixture.h"
#include "vision/vision_mark_ui.h"

namespace juggle {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using testing::MarkBox;

TEST(VisionMarkRefusal, ABoxThatIsNotOneKeepsTheLastGoodPlaceSizeAndSpeed) {
  testing::VisionWorld world;
  VisionMarkUI& mark = testing::MakeMark(&world.root->transform(), "Mark", CommEnum::FootType::RIGHT);
  mark.gameObject().SetActive(true);
  mark.Set(MarkBox({100, 600, 240, 480}, {30, -40}));
  const Vec3 place = mark.transform().localPosition();
  const Vec3 scale = mark.transform().localScale();
  const Vec2 speed = mark.GetVelocity();

  LogCapture log;
  const VisionData bad[] = {
      MarkBox({kNaN, 600, 240, 480}),
      MarkBox({100, kInf, 240, 480}),
      MarkBox({100, 600, 0, 480}),
      MarkBox({100, 600, 240, -3}),
      MarkBox({100, 600, kNaN, 480}),
      MarkBox({100, 600, 240, 480}, {kNaN, 0}),
      MarkBox({100, 600, 240, 480}, {0, kInf}),
  };
  for (const VisionData& d : bad) {
    mark.Set(d);
    EXPECT_EQ(mark.transform().localPosition(), place);
    EXPECT_EQ(mark.transform().localScale(), scale);
    EXPECT_EQ(mark.GetVelocity(), speed);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, "foot mark 'Mark'"), 1) << "one warning, not one a frame";

  // A good box afterwards is taken as usual.
  mark.Set(MarkBox({300, 600, 120, 240}));
  EXPECT_NE(mark.transform().localPosition(), place);
  EXPECT_NE(mark.transform().localScale(), scale);
}

}  // namespace
}  // namespace juggle
