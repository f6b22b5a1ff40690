// A whole arcade run: the simulated player plays rounds headless through the real arcade scene, with the
// pilot pressing START and RETRY and closing the item tutorials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/run_report.h"
#include "core/fish_wallet.h"
#include "modes/arcade_mode_level_manager.h"
#include "modes/bonus_level_manager.h"
#include "modes/coin_bundle.h"
#include "platform/engine/debug_log.h"
#include "platform/render/render_system.h"
#include "platform/services/analytics.h"
#include "platform/storage/player_prefs.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_sprite.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"
#include "ui/ui_script.h"

using namespace juggle;

namespace {

TEST(ArcadePlay, RoundsEndWithTheirEventsTheBestIsStoredAndTheTutorialsComeFirst) {
  test::TempDir tmp{"juggle-arcade"};
  ASSERT_FALSE(tmp.Path().empty());
  Options options;
  options.headless = true;
  options.seed = 1;
  options.dataDir = tmp.Path().string();
  options.arcade = true;
  options.rounds = 2;
  Debug::SetEcho(false);
  std::vector<std::string> firstKinds;
  {
    GameSession session(options, true);
    ASSERT_TRUE(session.Start()) << session.error();
    RunReport report(options, true);
    for (int frame = 0; frame < 60 * 60 * 15 && !report.Finished(); ++frame) {
      session.Frame();
      report.AfterFrame();
    }
    EXPECT_TRUE(report.Finished());
    ArcadeModeLevelManager* arcade = ArcadeModeLevelManager::Instance();
    ASSERT_NE(arcade, nullptr);
    for (const auto& s : arcade->spawnLog())
      firstKinds.emplace_back(ArcadeModeLevelManager::KindName(s.kind));
    for (const char* kind : {"BALL", "SIZEUP", "SIZEDOWN", "BOMB"})
      EXPECT_EQ(PlayerPrefs::GetInt(std::string("ItemTutorialType_") + kind + "_Complete", -1), 1) << kind;
  }
  Debug::SetEcho(true);
  ASSERT_GE(firstKinds.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(firstKinds.begin(), firstKinds.begin() + 4),
            (std::vector<std::string>{"size-up", "size-down", "basketball", "bomb"}));

  int best = 0, rounds = 0;
  for (const AnalyticsEvent& e : Analytics::ReadLog(tmp.Path())) {
    if (e.name != "gameOver") continue;
    ++rounds;
    std::vector<std::string> keys;
    for (const EventParam& p : e.values) keys.push_back(p.name);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"score", "prevHighScore", "isHighScore", "bomb", "fishCollected"}));
    best = std::max(best, std::get<int>(e.values.at(0).value));
  }
  EXPECT_EQ(rounds, 2);
  EXPECT_GT(best, 0);
  ASSERT_TRUE(PlayerPrefs::Open(tmp.Path()));
  EXPECT_EQ(PlayerPrefs::GetInt("highScore", -1), best);
  PlayerPrefs::Close();
}

// JUGGLE_LAYOUT_SHOTS=FOLDER writes the screens these layout tests check as pictures there.

// The arcade HUD with the largest numbers a long round reaches: score, combo, the multi-ball text, the fish
// counter and the best score stay apart and in view, while playing and on the result screen.
TEST(ArcadePlay, BigNumbersKeepTheHudTextsApartAndInView) {
  test::TempDir tmp{"juggle-arcade-layout"};
  Debug::SetEcho(false);
  Options options;
  options.headless = true;
  options.seed = 1;
  options.arcade = true;
  options.dataDir = tmp.Path().string();
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  for (const char* kind : {"BALL", "SIZEUP", "SIZEDOWN", "BOMB", "Invalid"})
    PlayerPrefs::SetInt(std::string("ItemTutorialType_") + kind + "_Complete", 1);
  ArcadeModeLevelManager* arcade = nullptr;
  for (int frame = 0; frame < 600 && !(arcade && ArcadeModeLevelManager::IsPlaying()); ++frame) {
    session.Frame();
    arcade = ArcadeModeLevelManager::Instance();
    if (arcade && !ArcadeModeLevelManager::IsPlaying() && frame > 60) arcade->StartGame();
  }
  ASSERT_TRUE(arcade && ArcadeModeLevelManager::IsPlaying());
  UIScript* ui = arcade->uiScript.get();
  ASSERT_NE(ui, nullptr);
  const auto fill = [&] {
    ui->UpdateArcadeText(0, "Score", 99999);
    ui->UpdateComboText(1, "Combo", 99);
    if (UILabel* l = arcade->multiBall.get()) l->SetText("9x Ball Bonus!");
    if (UILabel* l = arcade->_UI_Text_Gold.get()) l->SetText("x9999");
    if (UILabel* l = arcade->highScoreText.get()) l->SetText("High Score: 99999");
  };
  fill();
  if (const char* shot = std::getenv("JUGGLE_LAYOUT_SHOTS"))
    session.render().RequestScreenshot(std::string(shot) + "/playing.png");
  session.Frame();
  {
    SCOPED_TRACE("playing");
    test::ExpectTextsApartAndInView();
    GameObject* gold = arcade->goldPanel.get();
    ASSERT_NE(gold, nullptr);
    const UISprite* back = gold->transform().Find("Back")->gameObject().GetComponent<UISprite>();
    test::ExpectTextInside(*arcade->_UI_Text_Gold.get(), back->ScreenRect());
  }
  arcade->rules().score = 99999;
  arcade->StopPlaying(false);
  fill();
  if (const char* shot = std::getenv("JUGGLE_LAYOUT_SHOTS"))
    session.render().RequestScreenshot(std::string(shot) + "/result.png");
  session.Frame();
  {
    SCOPED_TRACE("result");
    test::ExpectTextsApartAndInView();
  }
  Debug::SetEcho(true);
}

// The bonus level's top: "Time Left", the clock and the fish counter with a count of five characters stay
// apart, in view and, for the count, inside its panel; at the end the fish total sits on the level sign.
TEST(BonusPlay, TheClockAndABigFishCountKeepTheirPlaces) {
  test::TempDir tmp{"juggle-bonus-layout"};
  Debug::SetEcho(false);
  Options options;
  options.headless = true;
  options.seed = 1;
  options.level = 3;
  options.dataDir = tmp.Path().string();
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  BonusLevelManager* bonus = nullptr;
  for (int frame = 0; frame < 600 && !(bonus && BonusLevelManager::IsPlaying()); ++frame) {
    session.Frame();
    bonus = BonusLevelManager::Instance();
    if (bonus && !BonusLevelManager::IsPlaying() && frame > 60) bonus->StartGame();
  }
  ASSERT_TRUE(bonus && BonusLevelManager::IsPlaying());
  if (UILabel* l = bonus->_UI_Text_Gold.get()) l->SetText("x9999");
  session.Frame();
  if (const char* shot = std::getenv("JUGGLE_LAYOUT_SHOTS"))
    session.render().RequestScreenshot(std::string(shot) + "/bonus.png");
  session.Frame();
  test::ExpectTextsApartAndInView();
  GameObject* gold = bonus->goldPanel.get();
  ASSERT_NE(gold, nullptr);
  const UISprite* back = gold->transform().Find("Back")->gameObject().GetComponent<UISprite>();
  test::ExpectTextInside(*bonus->_UI_Text_Gold.get(), back->ScreenRect());

  // The end: the fish total on the level sign, clear of the clock.
  bonus->StopPlaying();
  GameObject* end = bonus->endPanel.get();
  ASSERT_NE(end, nullptr);
  UILabel* total = end->GetComponentInChildren<UILabel>(true);
  ASSERT_NE(total, nullptr);
  total->SetText("x9999");
  if (const char* shot = std::getenv("JUGGLE_LAYOUT_SHOTS"))
    session.render().RequestScreenshot(std::string(shot) + "/bonus_end.png");
  session.Frame();
  {
    SCOPED_TRACE("end");
    test::ExpectTextsApartAndInView();
    const UISprite* sign = end->transform().parent()->gameObject().GetComponent<UISprite>();
    ASSERT_NE(sign, nullptr);
    test::ExpectTextInside(*total, sign->ScreenRect());
  }
  Debug::SetEcho(true);
}

// Nothing is paid for doing nothing: with no feet in play the ball falls from the spawn point and is lost
// again and again, and the first bundle's coins stay where they are.
TEST(BonusPlay, AFallingBallThatNobodyKicksCollectsNoCoin) {
  test::TempDir tmp{"juggle-bonus-idle"};
  Debug::SetEcho(false);
  Options options;
  options.headless = true;
  options.seed = 1;
  options.level = 3;
  options.scene = "Game";
  options.vision = "null";
  options.dataDir = tmp.Path().string();
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  BonusLevelManager* bonus = nullptr;
  for (int frame = 0; frame < 600 && !(bonus && BonusLevelManager::IsPlaying()); ++frame) {
    session.Frame();
    bonus = BonusLevelManager::Instance();
    if (bonus && !BonusLevelManager::IsPlaying() && frame > 60) bonus->StartGame();
  }
  ASSERT_TRUE(bonus && BonusLevelManager::IsPlaying());
  // Three falls from the spawn point to below the view.
  for (int frame = 0; frame < 60 * 8 && BonusLevelManager::IsPlaying(); ++frame) session.Frame();
  EXPECT_EQ(FishWallet::_CurrentCount(), 0);
  ASSERT_FALSE(bonus->_CoinBundles.empty());
  CoinBundle* first = bonus->_CoinBundles.front().get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetCollectableCount(), static_cast<int>(first->m_Coins.size()));
  Debug::SetEcho(true);
}

// The first round pauses the game for each of its four item tutorials: a recorded round replays to the same
// state, pauses included.
TEST(ArcadePlay, ARecordedRoundWithItsTutorialsReplaysToTheSameState) {
  test::TempDir tmp{"juggle-arcade-replay"};
  Debug::SetEcho(false);
  auto play = [&](Options options, const char* dir) {
    options.headless = true;
    options.seed = 1;
    options.arcade = true;
    options.rounds = 1;
    options.dataDir = (tmp.Path() / dir).string();
    GameSession session(options, true);
    EXPECT_TRUE(session.Start()) << session.error();
    RunReport report(options, true);
    for (int frame = 0; frame < 60 * 60 * 10 && !report.Finished(); ++frame) {
      session.Frame();
      report.AfterFrame();
    }
    EXPECT_TRUE(report.Finished());
    return RunReport::StateHash();
  };
  Options record;
  record.recordVision = (tmp.Path() / "round.replay").string();
  const std::uint64_t recorded = play(record, "a");
  Options replay;
  replay.vision = "replay:" + record.recordVision;
  EXPECT_EQ(play(replay, "b"), recorded);
  Debug::SetEcho(true);
}

}  // namespace
