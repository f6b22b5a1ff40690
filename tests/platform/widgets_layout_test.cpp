// The UI root's fitting, anchors at two screen sizes, labels that render only on change, and the UI camera's
// conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_camera.h"
#include "render_fixture.h"

namespace juggle {
namespace {

using testing::RenderFixture;
using testing::Rgb;

TEST(UIRootFit, VisibleSizeAndScaleFollowTheScreenAndTheFlags) {
  struct Case {
    int w, h;
    bool fitWidth, fitHeight;
    float vW, vH;
  };
  const Case cases[] = {
      {1080, 2340, true, false, 720, 1560},  // taller than the manual aspect, width kept
      {1080, 2340, false, true, 1080.f * 1280 / 2340, 1280},
      {1080, 2340, true, true, 720, 1560},   // both: the manual rectangle stays visible
      {1200, 1280, true, true, 1200, 1280},  // wider: the height is kept
      {720, 1280, true, true, 720, 1280},    // the manual aspect exactly: the height is kept
      {540, 960, false, false, 720, 1280},   // neither: like fitHeight
      {800, 600, false, true, 800.f * 1280 / 600, 1280},
  };
  Engine engine{EngineOptions{}};
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    UIRoot& root = CreateUIRoot("UI Root", 720, 1280, c.fitWidth, c.fitHeight);
    EXPECT_NEAR(root.visibleWidth(), c.vW, 1e-3f) << c.w << "x" << c.h << " " << c.fitWidth << c.fitHeight;
    EXPECT_NEAR(root.visibleHeight(), c.vH, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(root.transform().localScale().y, 2.f / c.vH, 1e-7f);
    EXPECT_NEAR(root.unitsPerPixel(), c.vH / static_cast<float>(c.h), 1e-5f);
    DestroyImmediate(&root.gameObject());
  }
  Screen::SetSize(540, 960);
}

class Anchors : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(Anchors, PlaceTheirObjectsAtTheExpectedPixels) {
  const auto [w, h] = GetParam();
  RenderFixture f(w, h, 720, 1280);  // height kept: 1280 UI units span the screen's height
  const float ppu = static_cast<float>(h) / 1280.f;
  struct Case {
    UIAnchor::Side side;
    Vec2 offset;
    float px, py;  // expected screen pixel (top-left origin)
  };
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  const Case cases[] = {
      {UIAnchor::Side::TopLeft, {50, -40}, 50 * ppu, 40 * ppu},
      {UIAnchor::Side::Top, {0, -100}, W / 2, 100 * ppu},
      {UIAnchor::Side::TopRight, {-60, -60}, W - 60 * ppu, 60 * ppu},
      {UIAnchor::Side::Left, {30, 0}, 30 * ppu, H / 2},
      {UIAnchor::Side::Center, {10, 20}, W / 2 + 10 * ppu, H / 2 - 20 * ppu},
      {UIAnchor::Side::Right, {-30, 0}, W - 30 * ppu, H / 2},
      {UIAnchor::Side::BottomLeft, {40, 40}, 40 * ppu, H - 40 * ppu},
      {UIAnchor::Side::Bottom, {0, 200}, W / 2, H - 200 * ppu},
      {UIAnchor::Side::BottomRight, {-40, 40}, W - 40 * ppu, H - 40 * ppu},
  };
  // Under a moved, scaled panel: anchors work in the root's units whatever the parents in between do.
  GameObject& panel = CreateGameObject("Panel", f.rootTransform());
  panel.transform().SetLocalPosition({100, 50, 0});
  panel.transform().SetLocalScale({0.5f, 0.5f, 1});
  std::vector<GameObject*> objects;
  for (const Case& c : cases) {
    GameObject& go = CreateGameObject("Anchored", &panel.transform());
    go.AddComponent<UIAnchor>(c.side, c.offset);
    objects.push_back(&go);
  }
  UISprite& marker = CreateSprite(f.rootTransform(), "Marker", {}, {40, 40}, {}, Color::Rgb8(255, 0, 0));
  marker.gameObject().AddComponent<UIAnchor>(UIAnchor::Side::TopLeft, Vec2{100, -100});
  f.Frame();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Vec2 p = UICamera::WorldToScreen(objects[i]->transform().position());
    EXPECT_NEAR(p.x, cases[i].px, 0.01f) << "case " << i << " at " << w << "x" << h;
    EXPECT_NEAR(p.y, cases[i].py, 0.01f) << "case " << i << " at " << w << "x" << h;
  }
  // The drawn marker: a 40-unit square centred 100 units from the top-left corner.
  const int cx = static_cast<int>(100 * ppu), half = static_cast<int>(20 * ppu);
  EXPECT_EQ(f.At(cx, cx), (Rgb{255, 0, 0}));
  EXPECT_EQ(f.At(cx + half - 1, cx - half + 1), (Rgb{255, 0, 0}));
  EXPECT_NE(f.At(cx + half + 2, cx), (Rgb{255, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(TwoScreens, Anchors, ::testing::Values(std::pair{540, 960}, std::pair{800, 600}));

TEST(AnchorsResize, FollowTheScreenWhenItChanges) {
  RenderFixture f(540, 960, 720, 1280);
  GameObject& go = CreateGameObject("Corner", f.rootTransform());
  go.AddComponent<UIAnchor>(UIAnchor::Side::TopRight, Vec2{});
  f.Frame();
  EXPECT_NEAR(UICamera::WorldToScreen(go.transform().position()).x, 540.f, 0.01f);
  Screen::SetSize(900, 960);
  f.Frame();
  EXPECT_NEAR(UICamera::WorldToScreen(go.transform().position()).x, 900.f, 0.01f);
  EXPECT_NEAR(f.root->visibleWidth(), 900.f * 1280 / 960, 0.01f);
}

TEST(UICameraMapping, ScreenAndWorldRoundTrip) {
  RenderFixture f(540, 960, 720, 1280);
  f.Frame();
  const Vec3 w = UICamera::ScreenToWorld({0, 0});
  EXPECT_NEAR(w.x, -540.f / 960.f, 1e-6f);  // the screen spans 2 units vertically
  EXPECT_NEAR(w.y, 1.f, 1e-6f);
  const Vec2 back = UICamera::WorldToScreen({0.25f, -0.5f, 0});
  EXPECT_NEAR(back.x, 270.f + 0.25f * 480.f, 1e-3f);
  EXPECT_NEAR(back.y, 480.f + 0.5f * 480.f, 1e-3f);
  // A UI position of the root maps like the device-pixel conversion of the screen mapping: pixel = (ui + v/2)
  // / r.
  GameObject& go = CreateGameObject("P", f.rootTransform());
  go.transform().SetLocalPosition({-360 + 72, 640 - 128, 0});
  const Vec2 px = UICamera::WorldToScreen(go.transform().position());
  EXPECT_NEAR(px.x, 72 * 0.75f, 1e-3f);
  EXPECT_NEAR(px.y, 128 * 0.75f, 1e-3f);
}

TEST(UICameraMapping, WidgetAtFindsTheTopMostDrawnWidget) {
  RenderFixture f(540, 960, 720, 1280);
  UISprite& below = CreateSprite(f.rootTransform(), "Below", {}, {200, 200}, {});
  UISprite& above = CreateSprite(f.rootTransform(), "Above", {}, {100, 100}, {});
  below.sortingOrder = 2;  // drawn last: on top, although created first
  f.Frame();
  EXPECT_EQ(UICamera::WidgetAt({270, 480}), &below);
  above.sortingOrder = 3;
  f.Frame();
  EXPECT_EQ(UICamera::WidgetAt({270, 480}), &above);
  EXPECT_EQ(UICamera::WidgetAt({270 + 60, 480}), &below);  // outside the small one
  EXPECT_EQ(UICamera::WidgetAt({5, 5}), nullptr);
}

TEST(Labels, RenderAgainOnlyWhenTextSizeColourOrScaleChange) {
  RenderFixture f(540, 960, 720, 1280);
  UILabel& label = CreateLabel(f.rootTransform(), "Score", "Kicks: 0/10", 40, {0, 300});
  f.Frame();
  ASSERT_EQ(label.renderCount(), 1);
  const Vec2 size = label.printedSize();
  EXPECT_GT(size.x, 100);
  for (int i = 0; i < 5; ++i) f.Frame();
  EXPECT_EQ(label.renderCount(), 1) << "unchanged";

  label.alpha = 0.4f;  // fades, tints and pulses are applied when drawing
  label.transform().SetLocalScale({1.2f, 1.2f, 1});
  label.gameObject().AddComponent<Tint>(Color{1, 0, 0, 1});
  label.SetText("Kicks: 0/10");  // the same text
  f.Frame();
  EXPECT_EQ(label.renderCount(), 1);

  label.SetText("Kicks: 1/10");
  f.Frame();
  EXPECT_EQ(label.renderCount(), 2);
  label.color = Color{0.4f, 1, 0.82f, 1};
  f.Frame();
  EXPECT_EQ(label.renderCount(), 3);
  label.fontSize = 60;
  f.Frame();
  EXPECT_EQ(label.renderCount(), 4);
  EXPECT_GT(label.printedSize().y, size.y * 1.3f);
  Screen::SetSize(1080, 1920);  // twice the pixels per UI unit: sharper text, same size in UI units
  f.Frame();
  EXPECT_EQ(label.renderCount(), 5);
  EXPECT_EQ(Textures::Height(label.texture()), static_cast<int>(std::lround(label.printedSize().y * 1.5f)));

  label.SetText("");
  f.Frame();
  EXPECT_EQ(label.printedSize().x, 0.f);
}

TEST(Labels, ATextWiderThanItsMaxWidthIsDrawnSmallerToFit) {
  RenderFixture f(540, 960, 720, 1280);
  UILabel& label = CreateLabel(f.rootTransform(), "Wallet", "x5", 54, {0, 0});
  label.effect = TextEffect::Outline;
  label.maxWidth = 340;
  f.Frame();
  const float shortHeight = label.printedSize().y;
  label.SetText("x2147483647");
  f.Frame();
  EXPECT_LE(label.printedSize().x, 340.f);
  EXPECT_GT(label.printedSize().x, 300.f) << "as large as fits";
  EXPECT_LT(label.printedSize().y, shortHeight);
  const int renders = label.renderCount();
  for (int i = 0; i < 3; ++i) f.Frame();
  EXPECT_EQ(label.renderCount(), renders) << "a shrunk text is not rendered again every frame";
  Screen::SetSize(400, 960);  // a new scale: measured and shrunk again
  f.Frame();
  EXPECT_LE(label.printedSize().x, 340.f);
  label.SetText("x5");  // short again: the full size
  f.Frame();
  EXPECT_NEAR(label.printedSize().y, shortHeight, 2);
}

TEST(Labels, OutlineAndShadowWidenThePicture) {
  RenderFixture f(540, 960, 720, 1280);
  UILabel& plain = CreateLabel(f.rootTransform(), "Plain", "FAIL", 40, {0, 0});
  UILabel& outlined = CreateLabel(f.rootTransform(), "Outlined", "FAIL", 40, {0, 100});
  outlined.effect = TextEffect::Outline;
  outlined.effectDistance = 4;
  UILabel& shadowed = CreateLabel(f.rootTransform(), "Shadowed", "FAIL", 40, {0, -100});
  shadowed.effect = TextEffect::Shadow;
  shadowed.effectDistance = 4;
  f.Frame();
  const int w = Textures::Width(plain.texture());
  EXPECT_EQ(Textures::Width(outlined.texture()), w + 2 * 3);  // 4 units = 3 pixels each side
  EXPECT_EQ(Textures::Width(shadowed.texture()), w + 3);
  EXPECT_EQ(Textures::Height(shadowed.texture()), Textures::Height(plain.texture()) + 3);
}

}  // namespace
}  // namespace juggle
