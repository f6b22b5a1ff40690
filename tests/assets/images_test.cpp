/*
 * Tests the library's pictures by their pixels: sizes, transparency, average colours, symmetry,
 * tiling and the differences within a group. Get fetches a picture by name and records a failure
 * when there is none, At reads one pixel of it, and CountDistinct tells how many pictures of a
 * group differ. Looks are judged by loose thresholds; sizes, mirroring and clear corners must be
 * exact.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "assets/asset_library.h"

namespace juggle::assets {
namespace {

// How many of the pictures differ from all the ones before them. (Pairwise rather than a std::set of the
// pixel vectors: GCC 12 at -O3 flags a false -Wstringop-overread in the vectors' ordering.)
std::size_t CountDistinct(const std::vector<const std::vector<std::uint8_t>*>& pictures) {
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    bool seen = false;
    // The search ends at the first equal earlier picture, so a picture counts only where it first
    // appears: A, B, A gives 2.
    for (std::size_t j = 0; j < i && !seen; ++j) seen = *pictures[j] == *pictures[i];
    if (!seen) ++distinct;
  }
  return distinct;
}

struct Pixel {
  int r, g, b, a;
};

// Rows follow each other without padding, four bytes a pixel: in a picture 128 wide, (3, 2) starts
// at byte (2 x 128 + 3) x 4 = 1036. The caller must keep x and y inside the picture.
Pixel At(const Image& img, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * 4;
  return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

const Image& Get(const std::string& name) {
  const Image* img = GetImage(name);
  if (img == nullptr) {
    // The ASSERT macros return without a value, so they cannot be used in a function that returns
    // one. The empty picture is static so that the reference outlives the call.
    ADD_FAILURE() << "no image " << name;
    static const Image empty;
    return empty;
  }
  return *img;
}

TEST(Images, HaveTheirSizes) {
  struct Case {
    const char* name;
    int width, height;
  };
  const std::vector<Case> cases = {{"ball_soccer", 128, 128},
                                   {"ball_football", 128, 128},
                                   {"ball_basketball", 128, 128},
                                   {"ball_bomb", 128, 128},
                                   {"finder_arrow", 64, 64},
                                   {"finder_ring", 64, 64},
                                   {"shoe_default_left", 96, 160},
                                   {"shoe_penguin_right", 96, 160},
                                   {"shoe_fish_left", 96, 160},
                                   {"shoe_snowboots_right", 96, 160},
                                   {"shoe_glow", 128, 192},
                                   {"coin", 96, 96},
                                   {"fish", 96, 96},
                                   {"block", 128, 128},
                                   {"block_piece_2", 64, 64},
                                   {"item_sizeup", 128, 128},
                                   {"item_bomb", 128, 128},
                                   {"mascot", 256, 256},
                                   {"mascot_lose", 256, 256},
                                   {"button", 160, 80},
                                   {"button_round", 128, 128},
                                   {"slider_track", 256, 32},
                                   {"slider_fill", 256, 32},
                                   {"slider_knob", 64, 64},
                                   {"panel", 256, 256},
                                   {"particle", 64, 64},
                                   {"star", 64, 64},
                                   {"floor", 256, 256},
                                   {"white", 4, 4}};
  for (const Case& c : cases) {
    const Image& img = Get(c.name);
    EXPECT_EQ(img.width, c.width) << c.name;
    EXPECT_EQ(img.height, c.height) << c.name;
  }
  // Each name the library lists, not just the cases above, must hold the four bytes per pixel that
  // At counts on: 65536 for 128 x 128.
  for (const std::string& name : ImageNames()) {
    const Image& img = Get(name);
    EXPECT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width) * img.height * 4) << name;
  }
}

// Drawn pictures, not flat fills: many colours and some opaque pixels. Fully transparent pixels carry no
// stray colour.
TEST(Images, AreNonTrivialDrawings) {
  for (const std::string& name : ImageNames()) {
    if (name == "white") continue;
    const Image& img = Get(name);
    std::set<int> colours;
    int opaque = 0;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        const Pixel p = At(img, x, y);
        if (p.a == 0) {
          // Channels are not negative, so a sum of 0 means that all three are 0. Colour left under
          // zero alpha could bleed into the edges when a picture is filtered.
          EXPECT_EQ(p.r + p.g + p.b, 0) << name << " at " << x << "," << y;
          continue;
        }
        // All four channels are packed into one key, so a white sprite that only fades still
        // counts as many colours, by its alpha.
        colours.insert((p.r << 24) | (p.g << 16) | (p.b << 8) | p.a);
        if (p.a >= 250) ++opaque;
      }
    }
    EXPECT_GT(colours.size(), 40u) << name;
    if (name != "particle" && name != "shoe_glow" && name != "panel" && name != "slider_track") {
      // The bar is a twentieth of the area: a 128 x 128 picture needs more than 819 pixels with an
      // alpha of at least 250.
      EXPECT_GT(opaque, img.width * img.height / 20) << name;
    }
  }
  const Image& white = Get("white");
  for (std::uint8_t v : white.rgba) EXPECT_EQ(v, 255);
}

// Round things: transparent corners, an opaque middle and antialiased (partly transparent) edges.
TEST(Images, RoundPicturesHaveClearCornersSolidMiddlesAndSoftEdges) {
  for (const char* name : {"ball_soccer", "ball_football", "ball_basketball", "ball_bomb", "coin",
                           "button_round", "slider_knob", "item_basketball", "item_bomb", "item_fish",
                           "item_football", "item_sizedown", "item_sizeup", "item_soccerball"}) {
    const Image& img = Get(name);
    const int w = img.width, h = img.height;
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
      EXPECT_EQ(At(img, x, y).a, 0) << name << " corner " << x << "," << y;
    EXPECT_EQ(At(img, w / 2, h / 2).a, 255) << name;
    // Counts the pixels with an alpha from 21 to 234. A hard cut-out would have none, while a
    // smoothed outline has them all along its length; a picture 128 wide needs more than 64.
    int soft = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (const int a = At(img, x, y).a; a > 20 && a < 235) ++soft;
    EXPECT_GT(soft, w / 2) << name;
  }
}

// Each ball has its own look: soccer mostly white, basketball orange, bomb dark, football brown.
TEST(Images, BallsAreTellApart) {
  const auto average = [](const Image& img) {
    std::array<double, 3> sum{};
    double n = 0;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        const Pixel p = At(img, x, y);
        // Clear pixels hold 0 and would pull the mean towards black, so only fully opaque ones
        // count. If there were none, the means would be NaN and the comparisons below would fail.
        if (p.a < 255) continue;
        sum[0] += p.r;
        sum[1] += p.g;
        sum[2] += p.b;
        n += 1;
      }
    }
    return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
  };
  const auto soccer = average(Get("ball_soccer"));
  const auto basket = average(Get("ball_basketball"));
  const auto bomb = average(Get("ball_bomb"));
  const auto football = average(Get("ball_football"));
  // The three means are added, so 3 * 110.0 stands for an average channel above 110 of 255. Orange
  // and brown are recognised by how far red exceeds blue.
  EXPECT_GT(soccer[0] + soccer[1] + soccer[2], 3 * 110.0);  // light
  EXPECT_GT(basket[0], basket[2] + 80.0);                   // orange
  EXPECT_LT(bomb[0] + bomb[1] + bomb[2], 3 * 80.0);         // dark
  EXPECT_GT(football[0], football[2] + 30.0);               // brown
  EXPECT_LT(football[0] + football[1] + football[2], soccer[0] + soccer[1] + soccer[2]);
}

TEST(Images, RightShoesMirrorLeftShoes) {
  for (const char* skin : {"default", "fish", "penguin", "snowboots"}) {
    const Image& left = Get(std::string("shoe_") + skin + "_left");
    const Image& right = Get(std::string("shoe_") + skin + "_right");
    ASSERT_EQ(left.width, right.width) << skin;
    ASSERT_EQ(left.height, right.height) << skin;
    int mismatches = 0, asymmetric = 0;
    for (int y = 0; y < left.height; ++y) {
      for (int x = 0; x < left.width; ++x) {
        // b is the right shoe's pixel in the mirrored column (0 pairs with 95 in a width of 96)
        // and c the one in the same column. Since the right shoe mirrors the left, comparing a
        // with c compares the left shoe with its own mirror image.
        const Pixel a = At(left, x, y), b = At(right, left.width - 1 - x, y), c = At(right, x, y);
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) ++mismatches;
        if (std::abs(a.a - c.a) > 64) ++asymmetric;
      }
    }
    EXPECT_EQ(mismatches, 0) << skin;
    EXPECT_GT(asymmetric, 100) << skin << ": a left shoe should not be its own mirror image";
    EXPECT_EQ(At(left, 0, 0).a, 0) << skin;
    EXPECT_EQ(At(left, left.width - 1, left.height - 1).a, 0) << skin;
    EXPECT_EQ(At(left, left.width / 2, left.height / 3).a, 255) << skin;
  }
  // The four skins look different from each other.
  std::vector<const std::vector<std::uint8_t>*> skins;
  for (const char* skin : {"default", "fish", "penguin", "snowboots"})
    skins.push_back(&Get(std::string("shoe_") + skin + "_left").rgba);
  EXPECT_EQ(CountDistinct(skins), 4u);
}

// Soft sprites fade from the middle to nothing at the border.
TEST(Images, GlowsFadeOutwards) {
  for (const char* name : {"particle", "shoe_glow"}) {
    const Image& img = Get(name);
    const int cx = img.width / 2, cy = img.height / 2;
    const int centre = At(img, cx, cy).a;
    EXPECT_GT(centre, 180) << name;
    EXPECT_LT(At(img, cx + img.width / 4, cy).a, centre) << name;
    // The middle of an edge is that edge's point nearest the centre, where a glow cut off by the
    // border would show first.
    EXPECT_EQ(At(img, 0, cy).a, 0) << name;
    EXPECT_EQ(At(img, cx, 0).a, 0) << name;
    EXPECT_GE(At(img, cx, cy).r, 250) << name;  // white, for tinting
  }
}

// Pieces that the interface tints must be close to white where they are opaque.
TEST(Images, TintablePiecesAreWhiteish) {
  for (const char* name : {"button", "button_round", "slider_fill", "slider_knob", "panel", "particle",
                           "star", "finder_arrow", "finder_ring", "block", "shoe_glow"}) {
    const Image& img = Get(name);
    double sum = 0, n = 0;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        const Pixel p = At(img, x, y);
        if (p.a < 128) continue;
        sum += (p.r + p.g + p.b) / 3.0;
        n += 1;
        // The gap between the strongest and the weakest channel measures the tint: 250, 240, 200
        // gives 50 and passes. A dark grey has no gap, so brightness is checked apart, by the
        // mean.
        EXPECT_LT(std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}), 60)
            << name << " at " << x << "," << y;
      }
    }
    ASSERT_GT(n, 0) << name;
    EXPECT_GT(sum / n, 190.0) << name;
  }
}

// Nine-slice pieces: the middle band is the same in every column, so stretching it sideways is invisible.
TEST(Images, NineSlicePiecesHaveUniformMiddles) {
  struct Case {
    const char* name;
    int corner;  // corner size, pixels
  };
  for (const Case& c :
       {Case{"button", 36}, Case{"panel", 52}, Case{"slider_track", 18}, Case{"slider_fill", 18}}) {
    const Image& img = Get(c.name);
    for (int y = 0; y < img.height; ++y) {
      // Each row has its own reference, so shading from top to bottom is allowed. In the button,
      // 160 wide with corners of 36, columns 36 to 123 are compared with column 36.
      const Pixel ref = At(img, c.corner, y);
      for (int x = c.corner; x < img.width - c.corner; ++x) {
        const Pixel p = At(img, x, y);
        ASSERT_TRUE(std::abs(p.r - ref.r) <= 1 && std::abs(p.g - ref.g) <= 1 && std::abs(p.b - ref.b) <= 1 &&
                    std::abs(p.a - ref.a) <= 1)
            << c.name << " row " << y << " differs at column " << x;
      }
    }
  }
}

// The floor repeats without a visible seam: the step across the edges is like the steps inside.
TEST(Images, FloorTilesSeamlessly) {
  const Image& img = Get("floor");
  const auto diff = [&](int x0, int y0, int x1, int y1) {
    const Pixel a = At(img, x0, y0), b = At(img, x1, y1);
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  double inside = 0, acrossX = 0, acrossY = 0;
  const int n = img.width;
  for (int i = 0; i < n; ++i) {
    // Sums the steps over two lines through the middle, one between columns and one between rows;
    // halving it later gives the mean for one line, comparable with one edge. In a repeated floor
    // column n - 1 lies beside column 0, which is the step acrossX takes.
    inside += diff(n / 2, i, n / 2 + 1, i) + diff(i, n / 2, i, n / 2 + 1);
    acrossX += diff(n - 1, i, 0, i);
    acrossY += diff(i, n - 1, i, 0);
  }
  inside /= 2.0;
  EXPECT_LT(acrossX, inside * 1.6);
  EXPECT_LT(acrossY, inside * 1.6);
  for (int i = 0; i < n; ++i) EXPECT_EQ(At(img, i, i).a, 255);
}

TEST(Images, BlockPiecesAreBrokenQuarters) {
  std::vector<const std::vector<std::uint8_t>*> distinct;
  for (int i = 0; i < 4; ++i) {
    const Image& piece = Get("block_piece_" + std::to_string(i));
    distinct.push_back(&piece.rgba);
    // Piece i is the quarter in column i % 2 and row i / 2, so piece 2 is (0, 1). With pieces 64
    // wide, piece 0 is probed at (12, 12) for solid and (63, 63) for clear, piece 3 at (51, 51)
    // and (0, 0).
    const int qx = i % 2, qy = i / 2;
    // The outer corner is the block's (rounded, so just inside it is solid); the corner that faced the
    // block's middle is bitten away.
    const int ox = qx == 0 ? 12 : piece.width - 13, oy = qy == 0 ? 12 : piece.height - 13;
    EXPECT_EQ(At(piece, ox, oy).a, 255) << i;
    const int ix = qx == 0 ? piece.width - 1 : 0, iy = qy == 0 ? piece.height - 1 : 0;
    EXPECT_EQ(At(piece, ix, iy).a, 0) << i;
  }
  EXPECT_EQ(CountDistinct(distinct), 4u);
}

TEST(Images, MascotPosesAndItemIconsDiffer) {
  std::vector<const std::vector<std::uint8_t>*> poses;
  for (const char* name : {"mascot", "mascot_hi", "mascot_win", "mascot_lose"}) {
    const Image& img = Get(name);
    poses.push_back(&img.rgba);
    EXPECT_EQ(At(img, 0, 0).a, 0) << name;
    EXPECT_EQ(At(img, 128, 150).a, 255) << name;  // the belly
  }
  // One differing byte makes two pictures distinct, so this catches two names that share a
  // drawing, not two drawings that merely look alike.
  EXPECT_EQ(CountDistinct(poses), 4u);
  std::vector<const std::vector<std::uint8_t>*> items;
  for (const char* name : {"item_basketball", "item_bomb", "item_fish", "item_football", "item_sizedown",
                           "item_sizeup", "item_soccerball"})
    items.push_back(&Get(name).rgba);
  EXPECT_EQ(CountDistinct(items), 7u);
}

}  // namespace
}  // namespace juggle::assets
