// Mouse and touch play with the pointer back end: what a press drives, where the feet stand at first, and
// that the feet's colliders cover the shoes as drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/game_session.h"
#include "assets/asset_library.h"
#include "core/ball_script.h"
#include "foundation/comm_value.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/collider2d.h"
#include "platform/render/sprite_renderer.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_camera.h"
#include "platform/widgets/ui_slider.h"
#include "plugins/pointer_vision.h"
#include "support/temp_dir.h"
#include "vision/vision_mark_ui.h"

using namespace juggle;

namespace {

class PointerFeet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.Path().empty()) << "could not make a temporary folder: check that it is writable";
    options.headless = true;
    options.seed = 1;
    options.vision = "pointer";
    options.dataDir = tmp.Path().string();
    Debug::SetEcho(false);
  }
  void TearDown() override {
    session.reset();
    Debug::SetEcho(true);
  }
  void Open(const std::string& scene) {
    options.scene = scene;
    session = std::make_unique<GameSession>(options, true);
    ASSERT_TRUE(session->Start()) << session->error();
    Frames(3);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame();
  }
  static GameObject* Shown(const char* name) {
    GameObject* o = GameObject::Find(name);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  // Presses the left button at a screen point, drags it by `by` over a few frames and lets go.
  void Drag(Vec2 from, Vec2 by) {
    Input::InjectPointerButton(0, true, from);
    Frames(1);
    for (int i = 1; i <= 5; ++i) {
      Input::InjectPointerMove(
          {from.x + by.x * static_cast<float>(i) / 5, from.y + by.y * static_cast<float>(i) / 5});
      Frames(1);
    }
    Input::InjectPointerButton(0, false, {from.x + by.x, from.y + by.y});
    Frames(1);
  }
  static Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

  test::TempDir tmp{"juggle-pointer"};
  Options options;
  std::unique_ptr<GameSession> session;
};

TEST_F(PointerFeet, APressOnAWidgetMovesTheWidgetNotTheFoot) {
  Open("VisionDev");
  PointerVision* pointer = PointerVision::Current();
  ASSERT_NE(pointer, nullptr);
  Frames(60 * 2);  // vision starts
  GameObject* weightButton = Shown("WeightButton");
  ASSERT_NE(weightButton, nullptr);
  weightButton->GetComponent<UIButton>()->Click();
  Frames(2);
  GameObject* sliderObject = Shown("WeightSlider");
  ASSERT_NE(sliderObject, nullptr);
  UISlider* slider = sliderObject->GetComponent<UISlider>();
  const Rect track = slider->HitWidget()->ScreenRect();
  const Vec2 foot = pointer->Foot(0);
  const float before = slider->value();
  Drag({track.x + track.width * 0.2f, Centre(track).y}, {track.width * 0.5f, -40});
  EXPECT_NE(slider->value(), before);
  EXPECT_NEAR(slider->value(), 0.7f, 0.05f) << "the drag moved the slider";
  EXPECT_FLOAT_EQ(pointer->Foot(0).x, foot.x) << "and not the foot";
  EXPECT_FLOAT_EQ(pointer->Foot(0).y, foot.y);

  // A press where no widget is drives the foot, as before.
  const Vec2 empty{static_cast<float>(options.width) * 0.3f, static_cast<float>(options.height) * 0.6f};
  ASSERT_EQ(UICamera::InteractiveAt(empty), nullptr) << "pick an empty spot of the developer screen";
  Drag(empty, {40, 0});
  EXPECT_NE(pointer->Foot(0).x, foot.x);
}

TEST_F(PointerFeet, FeetThatWereNeverMovedDoNotHoldTheBall) {
  Open("Game");
  Frames(60 * 2);
  GameObject* start = Shown("StartButton");
  ASSERT_NE(start, nullptr);
  start->GetComponent<UIButton>()->Click();
  // Nobody touches the pointer: the first ball falls between the shoes and is lost, rather than coming
  // to rest on both of them.
  bool lost = false;
  for (int i = 0; i < 60 * 8 && !lost; ++i) {
    Frames(1);
    for (BallScript* ball : FindObjectsOfType<BallScript>())
      if (ball->transform().position().y < CommValue::MIN_Y + 0.5f) lost = true;
    if (!lost && FindObjectsOfType<BallScript>().empty() && i > 60) lost = true;  // already taken back
  }
  EXPECT_TRUE(lost) << "the ball stayed up between the feet";
}

TEST_F(PointerFeet, TheFeetCollidersCoverTheShoesAsDrawn) {
  // At the default window and at a wide one: each edge of a collider within 3 pixels of the shoe's.
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{900, 700}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    options.width = w;
    options.height = h;
    Open("Game");
    Frames(60 * 3);
    int checked = 0;
    for (VisionMarkUI* mark : FindObjectsOfType<VisionMarkUI>()) {
      GameObject& o = mark->gameObject();
      if (!o.activeInHierarchy() || o.transform().position().x > 100) continue;  // parked
      const auto* sprite = o.GetComponent<SpriteRenderer>();
      const auto* collider = o.GetComponent<CapsuleCollider2D>();
      ASSERT_TRUE(sprite && collider);
      // "Mark default left" draws "shoe_default_left".
      std::string picture = "shoe_" + o.name().substr(5);
      std::replace(picture.begin(), picture.end(), ' ', '_');
      const assets::Image* image = assets::GetImage(picture);
      ASSERT_NE(image, nullptr) << picture;
      // The opaque part of the picture.
      int x0 = image->width, y0 = image->height, x1 = -1, y1 = -1;
      for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
          if (image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4 + 3] >= 128)
            x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
      ASSERT_GT(x1, x0);
      // The picture drawn over the sprite's rectangle, in screen pixels (y down).
      const Rect local = sprite->LocalRect();
      const Vec2 a = UICamera::WorldToScreen(o.transform().TransformPoint({local.xMin(), local.yMax(), 0}));
      const Vec2 b = UICamera::WorldToScreen(o.transform().TransformPoint({local.xMax(), local.yMin(), 0}));
      const float px = (b.x - a.x) / static_cast<float>(image->width);
      const float py = (b.y - a.y) / static_cast<float>(image->height);
      const Rect drawn{a.x + x0 * px, a.y + y0 * py, (x1 - x0) * px, (y1 - y0) * py};
      const Rect world = collider->bounds();
      const Vec2 c = UICamera::WorldToScreen({world.xMin(), world.yMax(), 0});
      const Vec2 d = UICamera::WorldToScreen({world.xMax(), world.yMin(), 0});
      EXPECT_NEAR(c.x, drawn.xMin(), 3) << o.name();
      EXPECT_NEAR(d.x, drawn.xMax(), 3) << o.name();
      EXPECT_NEAR(c.y, drawn.yMin(), 3) << o.name();
      EXPECT_NEAR(d.y, drawn.yMax(), 3) << o.name();
      ++checked;
    }
    EXPECT_EQ(checked, 2) << "both marks on show";
    session.reset();
  }
}

}  // namespace
