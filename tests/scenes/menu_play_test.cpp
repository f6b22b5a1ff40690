// Scripted runs through the real menu, shop and gameplay scenes, headless: the same input path as the mouse
// (presses at the buttons' centres), the stored settings and the event log of a fresh data folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/game_session.h"
#include "app/input_script.h"
#include "app/run_report.h"
#include "app/ui_state_file.h"
#include "core/level_manager.h"
#include "core/settings_manager.h"
#include "platform/audio/audio_mixer.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/render/render_system.h"
#include "platform/services/analytics.h"
#include "platform/storage/player_prefs.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_label.h"
#include "support/temp_dir.h"
#include "ui/menu_script.h"
#include "ui/shop_manager.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_mark_ui.h"

using namespace juggle;

namespace {

// Drives the menu, the shop and the gameplay scenes with short text scripts and then checks the
// objects on screen, the stored settings and the event log. Each test fills in the fixture's
// options, starts a GameSession and hands it to Run, which parses the script and steps session,
// report and script together until the script ends. The script's exit code and failure text carry
// the verdict back to the test. Several scripts may run one after another on the same session,
// each going on from the screen the last one left.
class MenuPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty())
        << "could not make a temporary folder: check that the temporary folder is writable";
    options.headless = true;
    options.seed = 1;
    options.dataDir = dir.string();
    options.scene = "Splash";  // where a window or a scripted run starts
    Debug::SetEcho(false);
    // These flags are static and outlive a session, so they are cleared before and after each
    // test; otherwise an arcade start in one test would carry over into the next.
    LevelManager::SetForceToLoad(false);
    LevelManager::SetShowTutorial(false);
  }
  void TearDown() override {
    Debug::SetEcho(true);
    LevelManager::SetForceToLoad(false);
    LevelManager::SetShowTutorial(false);
  }

  // Runs the script to its end (at most `seconds` of game time); returns the script.
  InputScript Run(GameSession& session, const std::string& text, double seconds = 60) {
    std::string error;
    // The name given here is the one that opens failure messages, as in "test.script:2: ...".
    auto script = InputScript::Parse(text, "test.script", error);
    EXPECT_TRUE(script) << error;
    // The expectation above does not stop the function, so a text that failed to parse must leave
    // here before the pointer is used.
    if (!script) return InputScript{};
    RunReport report(options, true);
    // Game time is counted at 60 frames a second: the default of 60 seconds allows 3600 frames.
    for (int frame = 0; frame < seconds * 60 && !script->finished(); ++frame) {
      session.Frame();
      report.AfterFrame();
      // The script acts after the frame is complete, so it judges what that frame built; its
      // presses are seen by a later frame. The renderer is passed for the screenshot command.
      script->AfterFrame(&session.render());
    }
    EXPECT_TRUE(script->finished()) << "the script did not end in " << seconds << " s";
    // A copy is returned, so the caller can ask for the exit code and failure text after the
    // parsed script is gone.
    return *script;
  }

  test::TempDir tmp{"juggle-menu"};
  const std::filesystem::path& dir = tmp.Path();
  Options options;
};

TEST_F(MenuPlay, FromFreshSettingsTheArcadeIsLockedEveryExitLeadsToTheMenuAndEveryPriceIsOutOfReach) {
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  InputScript script = Run(session, R"(
    expect-scene Splash
    expect-text Reach level 4 to unlock
    click PLAY LEVELS
    click I'M READY
    expect-scene QMVDefault
    click OK!
    click MENU
    expect-scene Splash
    click SETTINGS
    expect-scene Settings
    click BACK
    expect-scene Splash
    click SHOP
    expect-scene Shop
    expect-text x0
  )");
  // The tile checks below need the shop to be the open scene, which holds only if the script
  // reached its end.
  ASSERT_EQ(script.exitCode(), 0) << script.failure();
  int tiles = 0;
  for (const char* name : {"FISH", "PENGUIN", "SNOWBOOTS"}) {
    GameObject* tile = GameObject::Find(name);
    ASSERT_NE(tile, nullptr) << name;
    ShopProduct* product = tile->GetComponent<ShopProduct>();
    ASSERT_NE(product, nullptr);
    UILabel* price = product->_TextUI_GoldCount.get();
    EXPECT_TRUE(price->gameObject().activeInHierarchy()) << name;
    // The wallet is empty, as the script's "x0" showed, so each price must have the colour for too
    // little money.
    EXPECT_EQ(price->color, product->_ColorForNotEnoughMoney) << name;
    // The expected text is built from the shop's own price, so a change of price does not break
    // this check.
    EXPECT_EQ(price->GetText(),
              std::string("x") + std::to_string(ShopManager::GetProductPrice(product->_ShoesType)));
    ++tiles;
  }
  EXPECT_EQ(tiles, 3);
}

TEST_F(MenuPlay, APurchaseWithOneHundredFishThenLevelZeroStartsInTheBoughtShoes) {
  // The wallet is filled with exactly the price of the fish shoes, the smallest amount that can
  // buy them, so the purchase must leave 0.
  options.storedInts = {{"FISH_WALLET_CURRENT", 100}};
  {
    GameSession session(options, true);
    ASSERT_TRUE(session.Start()) << session.error();
    InputScript script = Run(session, R"(
      expect-scene Splash
      click SHOP
      expect-scene Shop
      click FISH
      expect-text Buy these shoes?
      click YES
      expect-text x0
      click BACK
      expect-scene Splash
      click PLAY LEVELS
      expect-text BEFORE YOU PLAY
      click I'M READY
      expect-scene QMVDefault
      click OK!
      click START
      wait 2
    )");
    ASSERT_EQ(script.exitCode(), 0) << script.failure();
    EXPECT_EQ(PlayerPrefs::GetInt("FISH_WALLET_CURRENT", -1), 0);
    // The purchase also puts the shoes on: the script presses nothing else to wear them, yet they
    // are stored as the current ones.
    EXPECT_EQ(PlayerPrefs::GetInt("SHOES_INVENTORY_CURRENT", -1), CommEnum::ToInt(CommEnum::ShoesType::FISH));
    EXPECT_EQ(PlayerPrefs::GetInt("SHOES_INVENTORY_PURCHANSED_FISH", -1), 1);
    EXPECT_EQ(LevelManager::CurrentLevel().number, 0);
    // PLAY LEVELS must leave this flag off; the arcade test below expects it on after the same
    // kind of start.
    EXPECT_FALSE(LevelManager::GetForceToLoad());
    // The foot marks the controller moves are the fish skin's, and they are on the screen.
    VisionCtrl* vision = VisionCtrl::Instance();
    ASSERT_NE(vision, nullptr);
    int shown = 0;
    for (auto* list : {&vision->_LeftFootPool, &vision->_RightFootPool}) {
      // An empty pool would pass the loop below without checking a single mark.
      ASSERT_FALSE(list->empty());
      for (auto& m : *list) {
        ASSERT_TRUE(m);
        EXPECT_NE(m->gameObject().name().find("fish"), std::string::npos) << m->gameObject().name();
        // The name is checked on all marks in the pools, but just the active ones are counted,
        // which must come to two over both feet.
        shown += m->gameObject().activeInHierarchy() ? 1 : 0;
      }
    }
    EXPECT_EQ(shown, 2);
  }
  int purchases = 0;
  for (const AnalyticsEvent& e : Analytics::ReadLog(dir)) {
    if (e.name != "buyShoe") continue;
    ++purchases;
    // CurrentMoney is the balance before the price was taken: 100 in the event, while the wallet
    // holds 0 afterwards.
    EXPECT_EQ(e.values, (EventParams{{"Type", std::string("FISH")}, {"CurrentMoney", 100}, {"Price", 100}}));
  }
  EXPECT_EQ(purchases, 1);
}

TEST_F(MenuPlay, AtLevelThreeTheArcadeButtonIsOpenAndStartsTheArcadeMode) {
  // Stored levels count from 0, while the screen counts from 1: the stored 3 is the "level 4" that
  // the locked button asks for.
  options.level = 3;
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  InputScript script = Run(session, R"(
    expect-scene Splash
    click ARCADE
    click I'M READY
    expect-scene QMVArcadeModeLevel
  )");
  ASSERT_EQ(script.exitCode(), 0) << script.failure();
  // The arcade start is told apart from a level start by this flag, which also makes the current
  // level an arcade one although level 3 is stored.
  EXPECT_TRUE(LevelManager::GetForceToLoad());
  EXPECT_EQ(LevelManager::CurrentLevel().levelType, CommEnum::LevelType::ARCADEMODE);
}

// In a build without the bonus and arcade scenes: the stored level that needs one is explained as the menu
// starts, and again at its button, as is the arcade button; nothing is loaded, OK and Escape close the panel.
TEST_F(MenuPlay, ALevelOrModeWhoseSceneIsNotBuiltIsExplainedInTheMenuInsteadOfLoaded) {
  options.level = 3;
  options.inputScript = "test.script";  // a scripted run: the player reads the screen
  GameSession session(options, true);
  // The scenes are taken out between building the session and starting it, because Start is where
  // the stored level is checked against the scenes in the build.
  ASSERT_TRUE(SceneManager::RemoveFromBuild("QMVBonusLevel"));
  ASSERT_TRUE(SceneManager::RemoveFromBuild("QMVArcadeModeLevel"));
  ASSERT_TRUE(session.Start()) << session.error();
  // The notice is the technical line and names the stored number 3; the panel text for the player
  // says level 4.
  EXPECT_NE(session.notice().find("the stored level 3 cannot be played"), std::string::npos)
      << session.notice();
  const std::string level = "Level 4 (bonus) is not in this build of the game, so it cannot be played yet.";
  const std::string arcade = "The arcade mode is not in this build of the game, so it cannot be played yet.";
  // The script meets the level's message twice, on arrival and at PLAY LEVELS, and closes it once
  // with OK and once with Escape. The arcade message follows, and the last lines make sure the
  // menu is still the open scene.
  InputScript script =
      Run(session, "expect-scene Splash\nexpect-text SORRY!\nexpect-text " + level + "\nscreenshot " +
                       (dir / "message.png").string() + "\nclick OK\nclick PLAY LEVELS\nexpect-text " +
                       level + "\nkey escape\nclick ARCADE\nexpect-text " + arcade +
                       "\nclick OK\nwait 1\nexpect-scene Splash\n");
  ASSERT_EQ(script.exitCode(), 0) << script.failure();
  // Neither button may have begun a load, so the gameplay scene is absent even after the script's
  // closing wait.
  EXPECT_FALSE(SceneManager::IsLoaded("Game"));
  MenuScript* menu = FindObjectOfType<MenuScript>(false);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->warning->activeSelf());
  EXPECT_FALSE(menu->messagePanel->activeSelf());
  EXPECT_FALSE(menu->quitPanel->activeSelf()) << "Escape closed the message, not the menu";
  EXPECT_TRUE(std::filesystem::exists(dir / "message.png"));
}

// A start that cannot be played as asked opens the menu with the reason in a panel (and on stderr).
TEST_F(MenuPlay, AStartThatFailsItsCheckOpensTheMenuWithTheReason) {
  // Each row pairs a start with two texts: the one the player reads in the panel and the line kept
  // in the session's notice. The rows cover an unknown scene, a level whose scene is absent and a
  // vision back end that cannot start.
  const struct {
    const char* scene;
    const char* vision;
    int level;
    const char* shown;
    const char* line;
  } cases[] = {
      {"Nowhere", "", 3, "The screen \"Nowhere\" is not in this build of the game.",
       "the scene 'Nowhere' is not built into the game"},
      {"Game", "", 3, "Level 4 (bonus) is not in this build of the game, so it cannot be played yet.",
       "level 3 (BONUS) needs the scene \"QMVBonusLevel\""},
      {"Splash", "replay:no-such.replay", 0,
       "The foot tracking could not start, so the game is played with the mouse for now.",
       "the vision back end 'replay:no-such.replay' cannot start"},
  };
  for (const auto& c : cases) {
    options.scene = c.scene;
    options.vision = c.vision;
    options.level = c.level;
    options.inputScript = "test.script";
    GameSession session(options, true);
    // Building the session must succeed in all three cases; the reason for falling back to the
    // menu is found by Start.
    ASSERT_TRUE(session.ok()) << session.error();
    SceneManager::RemoveFromBuild("QMVBonusLevel");
    ASSERT_TRUE(session.Start()) << session.error();
    EXPECT_NE(session.notice().find(c.line), std::string::npos) << session.notice();
    InputScript script =
        Run(session, std::string("expect-scene Splash\nexpect-text ") + c.shown + "\nclick OK\nclick SHOP\n");
    // This is an expectation and not an assertion, so the remaining cases still run after one
    // fails. The click on SHOP shows that the menu works once the panel is closed.
    EXPECT_EQ(script.exitCode(), 0) << c.scene << ": " << script.failure();
  }
}

TEST_F(MenuPlay, SetSliderDragsTheSliderAndTheUiStateListsItWithItsCaption) {
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  InputScript script = Run(session,
                           "click SETTINGS\nexpect-scene Settings\nset-slider MUSIC 0.25\n"
                           "set-slider SFXSlider 0.6\n");
  ASSERT_EQ(script.exitCode(), 0) << script.failure();
  // The drag went through the sliders' own handlers: the mixer plays at the new levels already.
  AudioMixer* mixer = SettingsManager::Mixer();
  ASSERT_NE(mixer, nullptr);
  float music = 0, effects = 0;
  ASSERT_TRUE(mixer->GetFloat("MusicVolume", music));
  ASSERT_TRUE(mixer->GetFloat("SFXVolume", effects));
  EXPECT_NEAR(music, SettingsManager::ToDecibels(0.25f), 0.2f);
  EXPECT_NEAR(effects, SettingsManager::ToDecibels(0.6f), 0.2f);
  // One line per slider: name, track centre and size in window pixels, value, caption.
  const std::string state = UiStateFile::Describe();
  std::vector<std::string> sliders;
  for (std::size_t at = state.find("slider "); at != std::string::npos;
       at = state.find("\nslider ", at + 1)) {
    const std::size_t from = state[at] == '\n' ? at + 1 : at;
    sliders.push_back(state.substr(from, state.find('\n', from) - from));
  }
  ASSERT_EQ(sliders.size(), 2u) << state;
  for (std::size_t i = 0; i < 2; ++i) {
    char name[32] = {}, caption[32] = {};
    float cx = 0, cy = 0, w = 0, h = 0, value = -1;
    ASSERT_EQ(std::sscanf(sliders[i].c_str(), "slider %31s %f %f %f %f %f | %31s", name, &cx, &cy, &w, &h,
                          &value, caption),
              7)
        << sliders[i];
    EXPECT_EQ(std::string(name), i == 0 ? "MusicSlider" : "SFXSlider");
    EXPECT_EQ(std::string(caption), i == 0 ? "MUSIC" : "EFFECTS");
    EXPECT_NEAR(value, i == 0 ? 0.25f : 0.6f, 0.01f) << sliders[i];
    EXPECT_NEAR(cx, options.width / 2.f, 2) << sliders[i];
    EXPECT_GT(w, h);
  }
  // A slider that is not there says which are.
  InputScript missing = Run(session, "set-slider VOLUME 0.5\n");
  EXPECT_NE(
      missing.failure().find("expected a slider \"VOLUME\", found MusicSlider (MUSIC), SFXSlider (EFFECTS)"),
      std::string::npos)
      << missing.failure();
}

TEST_F(MenuPlay, AFailedExpectationSaysWhatWasExpectedAndWhatWasFound) {
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  // The script fails at its second line, so the click on SHOP is not carried out; the next script
  // still finds the menu's buttons.
  InputScript script = Run(session, "expect-scene Splash\nexpect-scene Shop\nclick SHOP\n");
  EXPECT_EQ(script.exitCode(), 1);
  EXPECT_EQ(script.failure(), "test.script:2: expected scene \"Shop\", found Splash");
  // Each call parses a new script, so line numbers in the messages start again at 1.
  InputScript missing = Run(session, "click NOWHERE\n");
  EXPECT_EQ(missing.exitCode(), 1);
  EXPECT_NE(missing.failure().find("expected a button \"NOWHERE\", found "), std::string::npos)
      << missing.failure();
  // The message lists the buttons that were found, each with its object name and its label, to
  // help whoever wrote the script.
  EXPECT_NE(missing.failure().find("ShopButton (SHOP)"), std::string::npos) << missing.failure();
  // A locked button, and one under an open panel, cannot be pressed.
  InputScript locked = Run(session, "click ARCADE\n");
  EXPECT_EQ(locked.failure(),
            "test.script:1: expected a button \"ARCADE\" that a press can reach, found it locked");
  // PLAY LEVELS opens the warning panel over the menu, so SHOP is still visible to the script but
  // lies under another control.
  InputScript covered = Run(session, "click PLAY LEVELS\nexpect-text BEFORE YOU PLAY\nclick SHOP\n");
  EXPECT_EQ(
      covered.failure(),
      "test.script:3: expected a button \"SHOP\" that a press can reach, found it under another control");
}

}  // namespace

// A tutorial missed because its round ended (round 2's size-down item appeared after the ball was lost) does
// not hold back the next kind: round 4's first item is the extra ball, and the panel beside it is its own.
TEST_F(MenuPlay, AnItemTutorialMissedAtARoundsEndLeavesTheNextItemWithItsOwnPanel) {
  options.arcade = true;
  options.vision = "null";
  options.scene.clear();                // the arcade's own start: its gameplay scene
  options.inputScript = "test.script";  // a scripted run: nobody but the script presses RETRY
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  InputScript script = Run(session, R"(
    expect-scene QMVArcadeModeLevel
    click START
    wait 0.65
    click OK!
    wait 1.9
    click RETRY
    wait 1.2
    click RETRY
    wait 2.2
    click RETRY
    wait 0.9
    expect-text EXTRA BALL
  )");
  EXPECT_EQ(script.exitCode(), 0) << script.failure();
}
