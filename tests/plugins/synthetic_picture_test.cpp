/*
 * Compares the pixels of a synthetic picture with its bare floor to see where shoes were drawn.
 * The tests give SetShoes the wanted sprites and then call Fetch, which fills the view, before
 * they look at pixels or at the version, which changes with a redraw. Each SetShoes call replaces
 * the earlier shoes, so an empty list clears the picture.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "plugins/synthetic_picture.h"

using namespace juggle;

namespace {

using Px = std::array<std::uint8_t, 4>;

class SyntheticPictureTest : public ::testing::Test {
 protected:
  SyntheticPicture picture{540, 960};
  PictureView view;
  bool IsFloor(int x, int y) const { return picture.Pixel(x, y) == picture.FloorPixel(x, y); }
  // Share of the rectangle's pixels that differ from the floor.
  double Covered(Rect r) const {
    // Coordinates are cut to whole pixels. A 120 x 60 rectangle has 7200, so a share above 0.4
    // means more than 2880 differ; a rectangle without pixels gives 0 instead of dividing by zero.
    int n = 0, differ = 0;
    for (int y = static_cast<int>(r.y); y < r.y + r.height; ++y)
      for (int x = static_cast<int>(r.x); x < r.x + r.width; ++x, ++n) differ += IsFloor(x, y) ? 0 : 1;
    return n ? static_cast<double>(differ) / n : 0;
  }
};

TEST_F(SyntheticPictureTest, DrawsShoesWhereAskedAndOnlyThere) {
  ASSERT_TRUE(picture.Fetch(view));
  EXPECT_EQ(view.width, 540);
  EXPECT_EQ(view.height, 960);
  EXPECT_EQ(view.rgba[3], 255);
  const Rect left{100, 700, 120, 60}, right{320, 720, 120, 60};
  const ShoeSprite shoes[] = {{left, true, "default"}, {right, false, "default"}};
  picture.SetShoes(shoes);
  ASSERT_TRUE(picture.Fetch(view));
  EXPECT_GT(Covered(left), 0.4);
  EXPECT_GT(Covered(right), 0.4);
  EXPECT_FALSE(IsFloor(160, 730));  // the middle of the left shoe
  // Outside both rectangles the floor shows.
  for (auto [x, y] : {std::pair{99, 730}, {221, 730}, {160, 699}, {160, 761}, {300, 400}, {0, 0}, {539, 959}})
    EXPECT_TRUE(IsFloor(x, y)) << x << "," << y;
}

TEST_F(SyntheticPictureTest, RedrawsOnlyWhenShoesMoveAndClearsWhereTheyWere) {
  picture.Fetch(view);
  const std::uint64_t v0 = view.version;
  const Rect a{50, 50, 100, 50};
  ShoeSprite shoe[] = {{a, true, "default"}};
  picture.SetShoes(shoe);
  picture.Fetch(view);
  const std::uint64_t v1 = view.version;
  EXPECT_NE(v1, v0);
  picture.SetShoes(shoe);  // same place: nothing to draw
  picture.Fetch(view);
  EXPECT_EQ(view.version, v1);
  picture.Fetch(view);
  EXPECT_EQ(view.version, v1);

  shoe[0].rect = {300, 500, 100, 50};
  picture.SetShoes(shoe);
  picture.Fetch(view);
  EXPECT_NE(view.version, v1);
  // Exactly 0 can be asked for, as one leftover pixel of the old shoe would make the share
  // positive.
  EXPECT_EQ(Covered(a), 0.0);
  EXPECT_GT(Covered(shoe[0].rect), 0.4);

  picture.SetShoes({});
  picture.Fetch(view);
  EXPECT_EQ(Covered(shoe[0].rect), 0.0);
}

TEST_F(SyntheticPictureTest, UnknownSkinLooksLikeTheDefaultAndShoesAtTheEdgeAreClipped) {
  const Rect r{400, 900, 200, 100};  // runs past the right and bottom edges
  ShoeSprite shoe[] = {{r, false, "default"}};
  picture.SetShoes(shoe);
  picture.Fetch(view);
  std::vector<Px> expected;
  // Row 950 lies in both picture and shoe; steps of 7 from 400 give 20 samples, up to x 533.
  for (int x = 400; x < 540; x += 7) expected.push_back(picture.Pixel(x, 950));
  shoe[0].skin = "no_such_skin";
  picture.SetShoes(shoe);
  picture.Fetch(view);
  std::vector<Px> got;
  for (int x = 400; x < 540; x += 7) got.push_back(picture.Pixel(x, 950));
  EXPECT_EQ(got, expected);
  // The part inside the picture: 540 - 400 = 140 wide and 960 - 900 = 60 high.
  EXPECT_GT(Covered({400, 900, 140, 60}), 0.2);
}

}  // namespace
