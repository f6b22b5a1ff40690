// The kick levels' screens, walked through the real scene: start, tutorial, playing, complete with the arcade
// notice, and fail. On every screen each visible text lies inside the view, no two visible texts overlap,
// the sign's text fits the sign, and the buttons are clear of the resting feet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/run_report.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_sprite.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"
#include "ui/ui_script.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_mark_ui.h"

using namespace juggle;

namespace {

using test::Describe;
using test::Overlap;

// Checks the screen as it stands; `screen` names it in failures.
void CheckScreen(const std::string& screen) {
  SCOPED_TRACE(screen);
  test::ExpectTextsApartAndInView();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());

  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  UIScript* ui = UIScript::Of(gm->uiScript);
  // The sign's text fits the sign.
  if (GameObject* sign = ui->levelSign.get(); sign && sign->activeInHierarchy()) {
    const Rect s = sign->GetComponent<UISprite>()->ScreenRect();
    for (UILabel* text : {ui->completeText.get(), ui->levelText.get()}) {
      if (!text || !text->gameObject().activeInHierarchy() || text->GetText().empty()) continue;
      const Rect r = text->ScreenRect();
      EXPECT_TRUE(r.x >= s.x && r.x + r.width <= s.x + s.width)
          << Describe(*text, r) << " is wider than its sign";
    }
  }
  // The resting feet stay clear of the buttons.
  if (VisionCtrl* vision = VisionCtrl::Instance())
    for (auto* list : {&vision->_LeftFootPool, &vision->_RightFootPool})
      for (const Ref<VisionMarkUI>& mark : *list) {
        if (!mark || !mark->gameObject().activeInHierarchy()) continue;
        // The mark's rectangle, kept by Set in screen pixels about the screen's centre, y up.
        const Rect& c = mark->_data.rect;
        const Rect footRect{w / 2 + c.x - c.width / 2, h / 2 - c.y - c.height / 2, c.width, c.height};
        for (UIButton* button : {ui->startButton.get(), ui->nextButton.get(), ui->menuButton.get()}) {
          if (!button || !button->gameObject().activeInHierarchy()) continue;
          const UISprite* face = button->GetComponent<UISprite>();
          if (face) {
            EXPECT_FALSE(Overlap(footRect, face->ScreenRect())) << "a resting foot under a button";
          }
        }
      }
}

class KickLevelLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetEcho(false);
    options.headless = true;
    options.seed = 1;
    options.dataDir = tmp.Path().string();
  }
  void TearDown() override {
    LevelManager::SetShowTutorial(false);
    Debug::SetEcho(true);
  }
  test::TempDir tmp{"juggle-layout"};
  Options options;
};

TEST_F(KickLevelLayout, EveryScreenOfTheComboLevelKeepsItsTextsApartAndInView) {
  options.level = 2;
  options.skill = "expert";
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  LevelManager::SetShowTutorial(true);
  auto until = [&](auto done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) session.Frame();
    return done();
  };
  auto hud = [] {
    GameManager* gm = GameManager::Instance();
    return gm && gm->uiScript ? UIScript::Of(gm->uiScript) : nullptr;
  };
  ASSERT_TRUE(until(
      [&] { return hud() && hud()->tutorialDisplay && hud()->tutorialDisplay->activeInHierarchy(); }, 600));
  CheckScreen("tutorial");
  hud()->LeaveTutorial();
  // The start screen once the feet are seen and standing.
  session.Frame();
  ASSERT_TRUE(
      until([&] { return VisionCtrl::Instance() && VisionCtrl::Instance()->trackerInitialized[1]; }, 600));
  for (int i = 0; i < 60; ++i) session.Frame();
  CheckScreen("start");
  hud()->startButton->Click();
  for (int i = 0; i < 30; ++i) session.Frame();
  CheckScreen("playing");
  ASSERT_TRUE(until([] { return GameManager::Instance()->HasLevelEnded(); }, 60 * 120));
  for (int i = 0; i < 30; ++i) session.Frame();
  ASSERT_TRUE(GameManager::Instance()->arcadeUnlockedText->activeInHierarchy());
  CheckScreen("complete, with the arcade notice");
}

TEST_F(KickLevelLayout, TheFailScreenKeepsItsTextsApartAndInView) {
  options.level = 0;
  options.vision = "null";  // nobody kicks: the ball is lost
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  auto hud = [] {
    GameManager* gm = GameManager::Instance();
    return gm && gm->uiScript ? UIScript::Of(gm->uiScript) : nullptr;
  };
  for (int i = 0; i < 120 && !hud(); ++i) session.Frame();
  ASSERT_NE(hud(), nullptr);
  for (int i = 0; i < 60; ++i) session.Frame();
  hud()->startButton->Click();
  bool lost = false;
  for (int i = 0; i < 60 * 30 && !lost; ++i) {
    session.Frame();
    const UILabel* text = hud()->completeText.get();
    lost = text && text->gameObject().activeInHierarchy() && text->GetText() == "FAIL";
  }
  ASSERT_TRUE(lost);
  session.Frame();
  CheckScreen("fail");
}

}  // namespace
