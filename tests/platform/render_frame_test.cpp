// The render system's frame: a small reference scene drawn by the software renderer, the camera picture
// behind it, the scene picture as the after-render hooks see it, and an offscreen resize.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/debug_log.h"
#include "platform/render/sprite_renderer.h"
#include "platform/widgets/ui_sprite.h"
#include "render_fixture.h"

namespace juggle {
namespace {

using testing::RenderFixture;
using testing::Rgb;

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

GameObject& SceneCamera(Color background) {
  GameObject& go = CreateGameObject("Scene Camera");
  Camera& cam = go.AddComponent<Camera>();
  cam.role = Camera::Role::Scene;
  cam.backgroundColor = background;
  return go;
}

// 120 x 200 pixels with a 120 x 200 UI: one UI unit is one pixel, UI (0, 0) is pixel (60, 100).
class ReferenceScene : public ::testing::Test {
 protected:
  ReferenceScene() : f(120, 200, 120, 200) {
    SceneCamera(Color::Rgb8(40, 60, 80));
    Transform* root = f.rootTransform();
    CreateSprite(root, "Red", {}, {40, 20}, {-30, 60}, Color::Rgb8(255, 0, 0));
    CreateSprite(root, "HalfGreen", {}, {40, 20}, {-10, 60}, Color::Rgb8(0, 255, 0)).alpha = 0.5f;
    // Created first but drawn last: the sorting order wins over the hierarchy order.
    CreateSprite(root, "WhiteOnTop", {}, {10, 10}, {40, 60}, Color::White()).sortingOrder = 1;
    CreateSprite(root, "YellowBelow", {}, {20, 20}, {40, 60}, Color::Rgb8(255, 255, 0));
    // A tint on a parent colours its children.
    GameObject& tinted = CreateGameObject("Tinted", root);
    tinted.AddComponent<Tint>(Color{0.5f, 0.5f, 1.f, 1.f});
    tinted.transform().SetLocalPosition({-40, 0, 0});
    CreateSprite(&tinted.transform(), "White", {}, {20, 20}, {});
    // Turned by 45 degrees: a diamond.
    UISprite& turned = CreateSprite(root, "Turned", {}, {20, 20}, {20, 0}, Color::Rgb8(0, 0, 255));
    turned.transform().SetLocalEulerAngles({0, 0, 45});
    // A 2 x 2 image stretched to 20 x 20 (linear filtering; the corners keep their colours).
    const std::uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    image = Textures::FromPixels(px, 2, 2);
    UISprite& pic = CreateSprite(root, "Picture", {}, {20, 20}, {-40, -50});
    pic.texture = image;
    // A world sprite (balls, foot marks) sized by its transform's scale.
    GameObject& ball = CreateGameObject("Ball", root);
    ball.transform().SetLocalPosition({40, -50, 0});
    ball.transform().SetLocalScale({10, 10, 1});
    SpriteRenderer& sr = ball.AddComponent<SpriteRenderer>();
    sr.size = {2, 1};
    sr.color = Color::Rgb8(255, 128, 0);
    label = &CreateLabel(root, "Label", "Hi", 24, {0, -80}, Color::White());
    f.Frame();
  }
  ~ReferenceScene() override { Textures::Destroy(image); }

  RenderFixture f;
  TextureHandle image = kNoTexture;
  UILabel* label = nullptr;
};

TEST_F(ReferenceScene, PixelsAtChosenPointsMatchTheReference) {
  struct Probe {
    int x, y;
    Rgb expected;
    const char* what;
  };
  const Rgb bg{40, 60, 80};
  const Probe probes[] = {
      {2, 2, bg, "background"},
      {15, 35, {255, 0, 0}, "red sprite"},
      {9, 35, bg, "left of the red sprite"},
      {40, 40, {127, 128, 0}, "half green over red"},
      {60, 40, {19, 157, 39}, "half green over the background"},
      {71, 40, bg, "right of the green sprite"},
      {100, 40, {255, 255, 255}, "white sprite of higher sorting order on top"},
      {92, 32, {255, 255, 0}, "yellow sprite around it"},
      {20, 100, {128, 128, 255}, "white sprite under a tint of (0.5, 0.5, 1)"},
      {80, 100, {0, 0, 255}, "centre of the turned square"},
      {80, 88, {0, 0, 255}, "upper tip of the diamond"},
      {71, 91, bg, "outside the diamond, inside the unturned square"},
      {10, 140, {255, 0, 0}, "image: top-left texel"},
      {29, 140, {0, 255, 0}, "image: top-right texel"},
      {10, 159, {0, 0, 255}, "image: bottom-left texel"},
      {29, 159, {255, 255, 255}, "image: bottom-right texel"},
      {100, 150, {255, 128, 0}, "world sprite: 2 x 1 units at scale 10"},
      {90, 150, {255, 128, 0}, "world sprite: left edge"},
      {89, 150, bg, "world sprite: outside"},
      {100, 144, bg, "world sprite: above its height of 10"},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(f.At(p.x, p.y), p.expected) << p.what << " at " << p.x << ", " << p.y;
}

TEST_F(ReferenceScene, LabelIsDrawnInItsPrintedBox) {
  const Vec2 size = label->printedSize();
  ASSERT_GT(size.x, 10);
  EXPECT_GT(size.y, 20);
  EXPECT_LT(size.y, 34);
  // Centred on UI (0, -80) = pixel (60, 180): bright pixels inside the box, none just outside it.
  const int x0 = 60 - static_cast<int>(size.x / 2), x1 = 60 + static_cast<int>(size.x / 2);
  const int y0 = 180 - static_cast<int>(size.y / 2), y1 = 180 + static_cast<int>(size.y / 2);
  int lit = 0, outside = 0;
  for (int y = 150; y < 200; ++y)
    for (int x = 30; x < 90; ++x) {
      const Rgb c = f.At(x, y);
      const bool bright = c.r > 200 && c.g > 200 && c.b > 200;
      const bool inBox = x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1;
      if (bright && inBox) ++lit;
      if (c != Rgb{40, 60, 80} && !inBox) ++outside;
    }
  EXPECT_GT(lit, 40);
  EXPECT_EQ(outside, 0);
}

TEST_F(ReferenceScene, WholeFrameMatchesTheReferenceChecksum) {
  // Derived from this scene with Debian 12's SDL 2.26, SDL_ttf 2.20 and DejaVu 2.37 (turned quads drawn as
  // two textured triangles in the software renderer). A change here means the drawing changed: look at the
  // probes above first.
  EXPECT_EQ(Fnv1a(f.pixels), 0xa70242c3227a442dull) << std::hex << Fnv1a(f.pixels);
}

TEST_F(ReferenceScene, SecondFrameIsIdenticalAndReRendersNoLabel) {
  const std::vector<std::uint8_t> first = f.pixels;
  const int renders = label->renderCount();
  f.Frame();
  EXPECT_EQ(f.pixels, first);
  EXPECT_EQ(label->renderCount(), renders);
}

// A picture of 4 x 2 pixels: left half red, right half blue.
class HalfPicture : public IBackgroundSource {
 public:
  bool Fetch(PictureView& out) override {
    out.rgba = m_Pixels;
    out.width = 4;
    out.height = 2;
    out.version = 1;
    out.mirror = mirror;
    return true;
  }
  bool mirror = false;

 private:
  std::uint8_t m_Pixels[32] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255,
                               255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
};

TEST(RenderPicture, CameraPictureIsAspectFilledAndMirroredOnRequest) {
  RenderFixture f(120, 200, 120, 200);
  HalfPicture picture;
  f.render->SetBackgroundSource(&picture);
  // Scaled by 100 to cover the height: 400 x 200, centred, so the screen shows the middle 1.2 texels.
  f.Frame();
  EXPECT_EQ(f.At(5, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(f.At(115, 100), (Rgb{0, 0, 255}));
  picture.mirror = true;
  f.Frame();
  EXPECT_EQ(f.At(5, 100), (Rgb{0, 0, 255}));
  EXPECT_EQ(f.At(115, 100), (Rgb{255, 0, 0}));
  f.render->SetBackgroundSource(nullptr);
}

// A picture is taken only when its version changes, and then only the changed part when the source says
// which; the seam between the halves is filtered.
TEST(RenderPicture, OnlyANewPictureIsTakenAndAChangedPartIsEnough) {
  RenderFixture f(120, 200, 120, 200);
  struct Source : IBackgroundSource {
    std::uint8_t px[32];
    std::uint64_t version = 1, dirtyBase = 0;
    bool Fetch(PictureView& out) override {
      out.rgba = px;
      out.width = 4;
      out.height = 2;
      out.version = version;
      out.dirtyBase = dirtyBase;
      out.dirtyX0 = 2;
      out.dirtyX1 = 4;
      out.dirtyY0 = 0;
      out.dirtyY1 = 2;
      return true;
    }
    void Fill(int x0, int x1, Rgb c) {
      for (int y = 0; y < 2; ++y)
        for (int x = x0; x < x1; ++x) {
          std::uint8_t* p = px + (y * 4 + x) * 4;
          p[0] = c.r;
          p[1] = c.g;
          p[2] = c.b;
          p[3] = 255;
        }
    }
  } source;
  source.Fill(0, 2, {255, 0, 0});
  source.Fill(2, 4, {0, 0, 255});
  f.render->SetBackgroundSource(&source);
  f.Frame();
  EXPECT_EQ(f.At(5, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(f.At(115, 100), (Rgb{0, 0, 255}));
  const Rgb seam = f.At(60, 100);
  EXPECT_GT(seam.r, 60);
  EXPECT_GT(seam.b, 60) << "the halves meet in a blend, not a hard edge";

  source.Fill(0, 4, {0, 255, 0});  // changed pixels under the same version: not taken
  f.Frame();
  EXPECT_EQ(f.At(5, 100), (Rgb{255, 0, 0}));

  source.Fill(0, 2, {255, 0, 0});
  source.version = 2;
  source.dirtyBase = 1;  // only the right half changed since version 1
  f.Frame();
  EXPECT_EQ(f.At(5, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(f.At(115, 100), (Rgb{0, 255, 0}));
  f.render->SetBackgroundSource(nullptr);
}

// Reads the scene picture after the scene camera rendered, as the vision camera does.
class PictureGrabber : public Behaviour {
 public:
  void OnPostRender() override {
    if (captured == kNoTexture) captured = Textures::CreateRenderTexture(Screen::width(), Screen::height());
    ASSERT_TRUE(Textures::Blit(kNoTexture, captured));
    TextureHandle small = Textures::GetTemporary(12, 20);
    ASSERT_TRUE(Textures::Blit(captured, small));
    pixels.resize(12 * 20 * 4);
    ASSERT_TRUE(Textures::ReadPixels(small, pixels.data()));
    Textures::ReleaseTemporary(small);
  }
  void OnDestroy() override { Textures::Destroy(captured); }
  TextureHandle captured = kNoTexture;
  std::vector<float> pixels;
};

TEST(RenderPicture, AfterRenderHooksSeeTheScenePictureWithoutTheUi) {
  RenderFixture f(120, 200, 120, 200);
  SceneCamera(Color::Rgb8(0, 0, 255));
  CreateSprite(f.rootTransform(), "Cover", {}, {120, 200}, {}, Color::Rgb8(255, 0, 0));
  PictureGrabber& grab = CreateGameObject("Grabber").AddComponent<PictureGrabber>();
  f.Frame();
  EXPECT_EQ(f.At(60, 100), (Rgb{255, 0, 0})) << "the UI covers the screen";
  ASSERT_EQ(grab.pixels.size(), 12u * 20 * 4);
  EXPECT_FLOAT_EQ(grab.pixels[0], 0.f);
  EXPECT_FLOAT_EQ(grab.pixels[2], 1.f);
  EXPECT_FLOAT_EQ(grab.pixels[(10 * 12 + 6) * 4 + 2], 1.f) << "the grab holds the camera picture only";
}

TEST(RenderOffscreen, ScreenSizeChangeResizesThePictureAndTheUi) {
  RenderFixture f(120, 200, 120, 200);
  CreateSprite(f.rootTransform(), "TopBar", {}, {120, 20}, {0, 90}, Color::Rgb8(255, 0, 0));
  f.Frame();
  EXPECT_EQ(f.pixels.size(), 120u * 200 * 4);
  Screen::SetSize(240, 400);
  f.Frame();
  ASSERT_EQ(f.pixels.size(), 240u * 400 * 4);
  EXPECT_EQ(Textures::Width(f.render->SceneTexture()), 240);
  EXPECT_FLOAT_EQ(f.root->visibleHeight(), 200.f);
  // The bar is twice as big in pixels: rows 0..39 at the top.
  EXPECT_EQ(f.At(120, 35), (Rgb{255, 0, 0}));
  EXPECT_NE(f.At(120, 45), (Rgb{255, 0, 0}));
}

TEST(RenderOffscreen, InactiveDisabledAndCulledDrawablesAreNotDrawn) {
  RenderFixture f(120, 200, 120, 200);
  UISprite& hidden =
      CreateSprite(f.rootTransform(), "Hidden", {}, {20, 20}, {-40, 0}, Color::Rgb8(255, 0, 0));
  hidden.gameObject().SetActive(false);
  UISprite& off = CreateSprite(f.rootTransform(), "Off", {}, {20, 20}, {0, 0}, Color::Rgb8(255, 0, 0));
  off.SetEnabled(false);
  UISprite& culled = CreateSprite(f.rootTransform(), "Culled", {}, {20, 20}, {40, 0}, Color::Rgb8(255, 0, 0));
  culled.gameObject().SetLayer(5);
  Camera::FirstWithRole(Camera::Role::Ui)->cullingMask = ~(1 << 5);
  f.Frame();
  for (int x : {20, 60, 100}) EXPECT_NE(f.At(x, 100), (Rgb{255, 0, 0})) << x;
  EXPECT_EQ(hidden.lastDrawIndex(), -1);
  EXPECT_EQ(f.render->drawCalls(), 0);
}

TEST(RenderSlices, NineSlicedPiecesMeetWithoutASeamWhereverTheEdgesFall) {
  // 540 x 960 pixels for a 720 x 1280 root: 0.75 pixels a unit, so most edges fall between pixels.
  RenderFixture f(540, 960, 720, 1280);
  if (Camera* cam = f.root->GetComponentInChildren<Camera>()) cam->backgroundColor = Color{0, 0, 0, 1};
  UISprite& back = CreateSprite(f.rootTransform(), "Back", {}, {4000, 4000}, {0, 0, 0}, Color{0, 0, 0, 1});
  back.sortingOrder = -1;
  GameObject& layer = CreateGameObject("Layer", f.rootTransform());
  for (float height : {860.f, 861.f, 862.f, 863.f}) {
    UISprite& panel = CreateSprite(&layer.transform(), "Panel", "panel_solid", {640, height}, {0, 0, 0});
    panel.border = {48, 48, 48, 48};
    f.Frame();
    // Down the middle column of the panel, from just inside its top edge to just inside its bottom edge, no
    // pixel shows the black below.
    const int top = 480 - static_cast<int>(height * 0.75f / 2) + 14,
              bottom = 480 + static_cast<int>(height * 0.75f / 2) - 14;
    for (int x : {150, 270}) {
      for (int y = top; y <= bottom; ++y) {
        const Rgb c = f.At(x, y);
        ASSERT_GT(c.r + c.g + c.b, 300) << "seam at " << x << ", " << y << " for height " << height;
      }
    }
    Destroy(&panel.gameObject());
  }
}

}  // namespace
}  // namespace juggle
