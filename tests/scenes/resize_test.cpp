// A window resized while a screen is up: the UI root, the screen mapping, the camera picture and the foot
// marks all follow the new size at once.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/game_session.h"
#include "foundation/c_resolution.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "platform/input/input.h"
#include "platform/render/render_system.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_camera.h"
#include "platform/widgets/ui_interactive.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_root.h"
#include "plugins/play_view.h"
#include "plugins/pointer_vision.h"
#include "plugins/sim_feet.h"
#include "plugins/synthetic_picture.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"
#include "vision/vision_mark_ui.h"

using namespace juggle;

namespace {

class Resize : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.Path().empty()) << "could not make a temporary folder: check that it is writable";
    options.headless = true;
    options.seed = 1;
    options.dataDir = tmp.Path().string();
    options.storedInts = {{"currentLevel", 3}, {"FISH_WALLET_CURRENT", 2147483647}};
    Debug::SetEcho(false);
  }
  void TearDown() override {
    session.reset();
    Debug::SetEcho(true);
  }
  void Open(const std::string& scene) {
    session.reset();
    options.scene = scene;
    session = std::make_unique<GameSession>(options, true);
    ASSERT_TRUE(session->Start()) << session->error();
    Frames(60);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame();
  }
  // Every button a press can reach lies inside the screen.
  static void ExpectButtonsInView() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    for (UIInteractive* c : UIInteractive::All()) {
      auto* b = dynamic_cast<UIButton*>(c);
      if (!b || !b->isActiveAndEnabled() || !b->HitWidget()) continue;
      const Rect r = b->HitWidget()->ScreenRect();
      if (UICamera::InteractiveAt({r.x + r.width / 2, r.y + r.height / 2}) != b) continue;
      EXPECT_TRUE(r.x >= -1 && r.y >= -1 && r.x + r.width <= w + 1 && r.y + r.height <= h + 1)
          << b->gameObject().name() << " at (" << r.x << ", " << r.y << ") size " << r.width << " x "
          << r.height << " leaves the " << w << " x " << h << " view";
    }
  }

  test::TempDir tmp{"juggle-resize"};
  Options options;
  std::unique_ptr<GameSession> session;
};

TEST_F(Resize, EveryScreenRefitsWhenTheWindowGetsNarrower) {
  for (const char* scene : {"Splash", "Shop", "Settings", "VisionDev", "Game"}) {
    SCOPED_TRACE(scene);
    Open(scene);
    Screen::SetSize(400, 960);
    Frames(30);
    const CResolution* mapping = CResolution::m_Instance.get();
    ASSERT_NE(mapping, nullptr);
    // 400 x 960 is relatively taller than 720 x 1280: the manual width is kept.
    EXPECT_FLOAT_EQ(mapping->getViewSize().x, 720);
    EXPECT_FLOAT_EQ(mapping->getViewSize().y, 960 * 720 / 400.f);
    EXPECT_FLOAT_EQ(mapping->getRatio(), 720 / 400.f);
    test::ExpectTextsApartAndInView();
    ExpectButtonsInView();
    // And back.
    Screen::SetSize(540, 960);
    Frames(5);
    EXPECT_FLOAT_EQ(CResolution::m_Instance->getViewSize().x, 720);
    EXPECT_FLOAT_EQ(CResolution::m_Instance->getViewSize().y, 1280);
    ExpectButtonsInView();
  }
}

TEST_F(Resize, AtTheSmallestWindowEveryTextIsAtLeastTenPixelsHigh) {
  // 270 x 480, half the default window: every visible text's size in screen pixels.
  options.width = 270;
  options.height = 480;
  for (const char* scene : {"Splash", "Shop", "Settings", "VisionDev", "Game"}) {
    SCOPED_TRACE(scene);
    Open(scene);
    int checked = 0;
    for (UILabel* label : FindObjectsOfType<UILabel>()) {
      if (label->GetText().empty() || label->alpha <= 0 || !label->gameObject().activeInHierarchy()) continue;
      const UIRoot* root = UIRoot::FindFor(label->gameObject());
      if (!root) continue;
      const float pixels = static_cast<float>(label->fontSize) / root->unitsPerPixel();
      EXPECT_GE(pixels, 10.f) << "'" << label->GetText() << "' (" << label->gameObject().name() << ") is "
                              << pixels << " px high";
      ++checked;
    }
    EXPECT_GT(checked, 0);
    test::ExpectTextsApartAndInView();
  }
}

TEST_F(Resize, AnySizeDownToOnePixelKeepsTheMappingFinite) {
  Open("Game");
  for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 960}, std::pair{960, 1}, std::pair{1440, 2560}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Screen::SetSize(w, h);
    Frames(3);
    const CResolution* mapping = CResolution::m_Instance.get();
    ASSERT_NE(mapping, nullptr);
    EXPECT_TRUE(std::isfinite(mapping->getRatio()) && mapping->getRatio() > 0);
    for (const UIRoot* root : UIRoot::list()) EXPECT_TRUE(std::isfinite(root->scale()) && root->scale() > 0);
  }
}

TEST_F(Resize, TheMarksAndTheCameraPictureFollowTheResizedWindow) {
  options.vision = "pointer";
  Open("Game");
  session->render().SetPixelsRead(true);  // every frame drawn, the camera picture with it
  Frames(60 * 2);                         // vision is running, the marks are up
  Screen::SetSize(400, 960);
  Frames(2);
  // The foot is held and moved a little, so that its mark is placed anew in the resized window.
  const Vec2 at{120, 800};
  Input::InjectPointerMove(at);
  Input::InjectPointerButton(0, true, at);
  Frames(60);
  PointerVision* pointer = PointerVision::Current();
  IPlayView* view = PlayView::Get();
  ASSERT_TRUE(pointer && view);
  const Vec2 foot = view->WorldToScreen(pointer->Foot(0));
  EXPECT_NEAR(foot.x, at.x, 2);
  // The picture behind the game has the window's size, so the shoe drawn in it stands where the foot is.
  SyntheticPicture* picture = SimFeet::Picture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 400);
  EXPECT_EQ(picture->height(), 960);
  // The left foot's mark (on show, not parked) is drawn over the foot.
  int marks = 0;
  for (VisionMarkUI* mark : FindObjectsOfType<VisionMarkUI>()) {
    if (!mark->gameObject().activeInHierarchy() || mark->transform().position().x > 100) continue;
    const Vec2 drawn = UICamera::WorldToScreen(mark->transform().position());
    if (std::fabs(drawn.y - foot.y) > 60 || std::fabs(drawn.x - foot.x) > 200) continue;  // the other foot
    EXPECT_NEAR(drawn.x, foot.x, 6) << mark->gameObject().name();
    EXPECT_NEAR(drawn.y, foot.y, 6) << mark->gameObject().name();
    ++marks;
  }
  EXPECT_EQ(marks, 1);
  Input::InjectPointerButton(0, false, at);
  Frames(1);
}

}  // namespace
