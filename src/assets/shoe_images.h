#pragma once
#include "assets/asset_set.h"

namespace juggle::assets {

// Foot marks seen from above, toe up (96 x 160): "shoe_<skin>_left" and "shoe_<skin>_right" for the skins
// default, fish, penguin and snowboots (the right shoe mirrors the left), and "shoe_glow" (128 x 192), the
// soft glow drawn under a mark.
void GenerateShoeImages(AssetSet& into);

// Where the shoe itself lies in the left shoe's picture (its outline included, its soft shadow not), as
// fractions of the picture's width and height (x to the right, y down); the right shoe's is mirrored. Every
// skin shares the outline. Computed from the outline without drawing anything.
struct ShoeExtent {
  float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};
ShoeExtent ShoeBodyExtent();

}  // namespace juggle::assets
