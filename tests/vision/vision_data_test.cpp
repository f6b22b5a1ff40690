/*
 * Checks the plain record of one detection: its default values, and Set, which copies the fields
 * from another record or leaves the target alone when given null.
 */
#include "vision/vision_data.h"

#include <gtest/gtest.h>

namespace juggle {
namespace {

TEST(VisionDataTest, StartsEmptyAsALeftFoot) {
  const VisionData data;
  EXPECT_EQ(data.rect, Rect{});
  EXPECT_EQ(data.footType, CommEnum::FootType::LEFT);
  EXPECT_EQ(data.lifetime, 0);
  EXPECT_EQ(data.velocity, Vec2{});
}

TEST(VisionDataTest, SetCopiesEveryFieldAndIgnoresNothing) {
  // Every value differs from its default, so a field that Set forgot would fail its check.
  VisionData source;
  source.category = "foot";
  source.name = "shoe";
  source.rect = Rect{1, 2, 3, 4};
  source.score = 0.7f;
  source.lifetime = 39;
  source.footType = CommEnum::FootType::RIGHT;
  source.velocity = Vec2{5, -6};

  VisionData target;
  target.Set(&source);
  EXPECT_EQ(target.category, "foot");
  EXPECT_EQ(target.name, "shoe");
  EXPECT_EQ(target.rect, source.rect);
  EXPECT_EQ(target.score, 0.7f);
  EXPECT_EQ(target.lifetime, 39);
  EXPECT_EQ(target.footType, CommEnum::FootType::RIGHT);
  EXPECT_EQ(target.velocity, source.velocity);

  // The name from the earlier copy must survive.
  target.Set(static_cast<const VisionData*>(nullptr));
  EXPECT_EQ(target.name, "shoe");
}

}  // namespace
}  // namespace juggle
