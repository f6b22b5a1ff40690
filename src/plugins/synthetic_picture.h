#pragma once
// A camera picture made up for runs without a camera: a floor, and the simulated player's shoes drawn where a
// provider puts them. The picture is redrawn only when the shoes change, and then only where they were and
// where they are.
//
//   SyntheticPicture picture(540, 960);
//   ShoeSprite shoes[] = {{{100, 700, 120, 60}, true, "default"}, {{300, 700, 120, 60}, false, "default"}};
//   picture.SetShoes(shoes);   // any thread; drawn at the next Fetch
//
// The floor is the asset image "floor" scaled to cover the picture, or a drawn gradient when the asset
// library has none. A shoe is the asset image "shoe_<skin>_left" or "shoe_<skin>_right" stretched over its
// rectangle, else "shoe_default_left"/"shoe_default_right", else a drawn oval in the foot's colour.
#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/background_source.h"

namespace juggle {

struct ShoeSprite {
  Rect rect;  // picture pixels, origin top left, y down
  bool left = false;
  std::string_view skin = "default";  // read during SetShoes only
};

class SyntheticPicture final : public IBackgroundSource {
 public:
  static constexpr int kMaxShoes = 4;
  static constexpr int kMaxSkinLength = 31;

  SyntheticPicture(int width = 540, int height = 960);

  // Any thread. Shoes past kMaxShoes are ignored; a longer skin name falls back to "default".
  void SetShoes(std::span<const ShoeSprite> shoes);

  bool Fetch(PictureView& out) override;

  // Main thread. A new size (at least 1 x 1): the floor is drawn again at the next Fetch and the shoes last
  // handed in are drawn on it (a resized window hands in shoes in its new pixels).
  void Resize(int width, int height);
  // Whether each Fetch first takes the screen's size (the picture behind a window that may be resized).
  bool followScreen = false;

  int width() const { return m_Width; }
  int height() const { return m_Height; }
  // The RGBA of a pixel of the picture as last fetched (main thread).
  std::array<std::uint8_t, 4> Pixel(int x, int y) const;
  // The floor's RGBA at a pixel (what shows where no shoe is).
  std::array<std::uint8_t, 4> FloorPixel(int x, int y) const;

 private:
  struct Shoe {
    Rect rect;
    bool left = false;
    char skin[kMaxSkinLength + 1] = {};
    bool operator==(const Shoe& o) const;
  };
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // clipped pixel bounds, max exclusive
  };
  // The floor is drawn at the first Fetch (or pixel read), so a run that never shows the picture never pays
  // for it.
  void EnsureFloor() const;
  void DrawFloor() const;
  Box Clip(const Rect& r) const;
  void Restore(const Box& b);
  // A shoe image scaled to a whole number of pixels, kept while the shoe keeps its size and look.
  struct Sprite {
    const void* image = nullptr;  // the asset image, or null for the drawn oval
    bool left = false;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha
  };
  void DrawShoe(int slot, const Shoe& s);
  void Prepare(Sprite& sprite, const Shoe& s, int width, int height);

  int m_Width, m_Height;
  mutable std::vector<std::uint8_t> m_Floor;
  mutable std::vector<std::uint8_t> m_Pixels;
  std::uint64_t m_Version = 1;

  // Drawn shoes (main thread).
  std::array<Shoe, kMaxShoes> m_Shoes{};
  std::array<Sprite, kMaxShoes> m_Sprites{};
  int m_ShoeCount = 0;

  // Shoes handed in by SetShoes, taken by the next Fetch.
  std::mutex m_Mutex;
  std::array<Shoe, kMaxShoes> m_Pending{};
  int m_PendingCount = 0;
  bool m_Changed = false;
};

}  // namespace juggle
