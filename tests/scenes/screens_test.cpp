// The menu, shop and developer screens built by their real scenes, headless: the menu's locks and start
// flags, the shop's tiles and confirmation, the developer screen's handlers and figures, the keyboard focus
// and Escape, and the pause while the window has lost the focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "core/fish_wallet.h"
#include "core/level_manager.h"
#include "core/settings_manager.h"
#include "core/shoes_inventory.h"
#include "core/sound_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/key_code.h"
#include "platform/services/attribution_sdk.h"
#include "platform/services/social_sdk.h"
#include "platform/storage/player_prefs.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_focus.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_slider.h"
#include "support/temp_dir.h"
#include "ui/menu_script.h"
#include "ui/pause_on_focus_loss.h"
#include "ui/shop_manager.h"
#include "ui/vision_ctrl_dev.h"
#include "vision/aos_manager.h"
#include "vision/vision_camera.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_latency.h"

using namespace juggle;
using CommEnum::ShoesType;

namespace {

// Fixture that runs a whole headless game per test. A test calls Open to build a session on a
// named scene, drives it with Frames or Key, then looks objects up by name and checks them. The
// level flags and the two SDK records are process-wide statics that outlive a session, so they are
// put back both before and after each test.
class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here makes gtest skip the test body but still run TearDown, where
    // resetting an empty session does nothing.
    ASSERT_FALSE(tmp.Path().empty())
        << "could not make a temporary folder: check that the temporary folder is writable";
    options.headless = true;
    options.dataDir = tmp.Path().string();
    Debug::SetEcho(false);
    LevelManager::SetForceToLoad(false);
    LevelManager::SetShowTutorial(false);
    SocialSdk::Reset();
    AttributionSdk::Reset();
  }
  void TearDown() override {
    // The session goes first, while the echo is still off, so whatever it logs or sets while
    // closing is covered by the steps below.
    session.reset();
    Debug::SetEcho(true);
    LevelManager::SetForceToLoad(false);
    LevelManager::SetShowTutorial(false);
    SocialSdk::Reset();
    AttributionSdk::Reset();
  }

  // Opens the scene with the given stored numbers and lets it settle.
  void Open(const std::string& scene, std::vector<std::pair<std::string, int>> stored = {}) {
    // Both options are replaced on every call, so a second Open in the same test inherits no
    // stored numbers from the first unless it passes them again.
    options.scene = scene;
    options.storedInts = std::move(stored);
    // The new session is built before the assignment destroys the old one. Tests that open twice
    // therefore call session.reset() first, so that two sessions never live at the same time.
    session = std::make_unique<GameSession>(options, true);
    // An assertion in a helper returns from the helper only: the test body goes on after a failed
    // start.
    ASSERT_TRUE(session->Start()) << session->error();
    Frames(3);
  }
  void Frames(int n) {
    // Needs a live session, so it must not be called before Open or after session.reset().
    for (int i = 0; i < n; ++i) session->Frame();
  }
  // Gives null both when no object has the name and when the object lacks the component, so tests
  // either assert on the result or use it only where the scene is known to hold it.
  template <typename T>
  static T* On(const char* object) {
    GameObject* o = GameObject::Find(object);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Asks for the state in the hierarchy, so an active object under an inactive parent is not
  // shown. A name that is not found also reads as not shown.
  static bool Shown(const char* object) {
    GameObject* o = GameObject::Find(object);
    return o && o->activeInHierarchy();
  }
  // Press and release each get a frame of their own, so the same key sent twice in a row arrives
  // as two presses. One call therefore advances the game by two frames.
  static void Key(KeyCode key, Screens& t) {
    Input::InjectKey(key, true);
    t.Frames(1);
    Input::InjectKey(key, false);
    t.Frames(1);
  }

  // Members are destroyed in reverse order, so the folder declared first outlives the session that
  // uses it as its data directory.
  test::TempDir tmp{"juggle-screens"};
  Options options;
  std::unique_ptr<GameSession> session;
};

// ------------------------------------------------------------------ menu

TEST_F(Screens, TheMenuLocksItsButtonsByTheLevelReached) {
  struct Case {
    int level;
    bool arcadeLocked, levelLocked;
  };
  // Levels 2 and 3 stand on either side of the arcade lock: it holds at 2 and opens at 3. Level 8
  // is the case in which the levels button locks instead.
  for (const Case c :
       {Case{0, true, false}, Case{2, true, false}, Case{3, false, false}, Case{8, false, true}}) {
    Open("Splash", {{"currentLevel", c.level}});
    MenuScript* menu = FindObjectOfType<MenuScript>();
    ASSERT_NE(menu, nullptr);
    // The same three checks run on both buttons. Each compares with the expected lock, so a button
    // wrongly left open fails just as one wrongly locked does.
    for (auto [button, locked, text] :
         {std::tuple{menu->arcadeButton.get(), c.arcadeLocked, menu->arcadeLockedText.get()},
          std::tuple{menu->levelButton.get(), c.levelLocked, menu->levelLockedText.get()}}) {
      EXPECT_EQ(button->interactable(), !locked) << "level " << c.level;
      EXPECT_EQ(text->gameObject().activeInHierarchy(), locked) << "level " << c.level;
      EXPECT_EQ(button->label()->color == menu->disabledColor, locked) << "level " << c.level;
    }
    // Closed here so that the next pass starts a new session with its own stored level.
    session.reset();
  }
}

TEST_F(Screens, TheFirstStartOfTheMenuPlaysTheMenuMusicAndAReturnDoesNotRestartIt) {
  Open("Splash");
  SoundManager* sound = SoundManager::Instance();
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->musicSource);
  EXPECT_TRUE(sound->musicSource->isPlaying());
  EXPECT_EQ(sound->musicSource->clip.get(), sound->menuMusic.get());
  // Puts a different track on before the menu is loaded again. If the menu restarted its music,
  // the clip checked below would be menuMusic instead of inGameMusic. The pointer is used across
  // the load, so the test also relies on the sound manager surviving a scene change.
  sound->PlayInGameMusic();
  SceneManager::LoadScene("Splash");
  Frames(3);
  EXPECT_EQ(sound->musicSource->clip.get(), sound->inGameMusic.get()) << "a playing track is left alone";
}

TEST_F(Screens, ShowWarningSplitsAtCommasAndOnlyExactlyOneStartsTheArcade) {
  Open("Splash");
  MenuScript* menu = FindObjectOfType<MenuScript>();
  ASSERT_NE(menu, nullptr);
  struct Case {
    const char* input;
    const char* scene;
    const char* parameter;
    bool arcade;
  };
  // Fields are trimmed and anything after the second is ignored: " Game , 1 , 7" gives "Game" and
  // "1". The parameter is compared as text, not as a number, so "01" does not start the arcade,
  // and a blank field after the comma counts as empty.
  for (const Case c : {Case{"Game ,1", "Game", "1", true}, Case{" Game , 1 , 7", "Game", "1", true},
                       Case{"Game", "Game", "", false}, Case{"", "", "", false},
                       Case{"Game,01", "Game", "01", false}, Case{"Game, ", "Game", "", false}}) {
    menu->ShowWarning(c.input);
    EXPECT_EQ(menu->levelName, c.scene) << c.input;
    EXPECT_EQ(menu->parameter, c.parameter) << c.input;
    EXPECT_TRUE(menu->warning->activeSelf());
    menu->levelName = "NoSuchScene";  // StartGame sets the flags, then fails to load with an error line
    menu->StartGame();
    // Nothing in the loop clears this flag. The third case follows two that set it, so it passes
    // only if StartGame also writes false.
    EXPECT_EQ(LevelManager::GetForceToLoad(), c.arcade) << c.input;
    EXPECT_TRUE(LevelManager::GetShowTutorial());
    // Cleared so that the check in the next pass proves that StartGame set it again.
    LevelManager::SetShowTutorial(false);
  }
}

TEST_F(Screens, WithoutAnAttributionKeyTheRunSaysSoOnce) {
  // The shell that runs the tests may have the variable set. It has to be removed before Open,
  // because the menu starts the SDK as the scene comes up.
  unsetenv(AttributionSdk::DEV_KEY_ENV);
  LogCapture log;
  Open("Splash");
  // A second start of the menu; the counts below must still be 1, not 2.
  SceneManager::LoadScene("Splash");
  Frames(3);
  EXPECT_EQ(log.Count(LogLevel::Warning, "AttributionSdk"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "attribution stays off"), 1);
}

TEST_F(Screens, EveryStartOfTheMenuStartsBothSdksWithTheKeyFromItsSettingNeverLogged) {
  const std::string key = "k3y0fTwentyTwoLetters0";
  // Set before Open for the menu's first start to find it; the last argument overwrites a value
  // that is already there.
  setenv(AttributionSdk::DEV_KEY_ENV, key.c_str(), 1);
  LogCapture log;
  Open("Splash");
  // Asserted rather than expected, because the next two lines index the first two calls.
  ASSERT_EQ(SocialSdk::Calls().size(), 2u);
  EXPECT_EQ(SocialSdk::Calls()[0].method, "Init");
  EXPECT_EQ(SocialSdk::Calls()[1].method, "ActivateApp");
  std::vector<std::string> methods;
  for (const auto& c : AttributionSdk::Calls()) methods.push_back(c.method);
  // The whole list is compared, so the order counts too: key, debug flag and app id all come
  // before Start.
  EXPECT_EQ(methods, (std::vector<std::string>{"SetDevKey", "SetIsDebug", "SetAppId", "Start"}));
  EXPECT_TRUE(AttributionSdk::DevKeyEquals(key));
  EXPECT_EQ(AttributionSdk::AppId(), "com.tavlin.zentrovika");
  EXPECT_EQ(AttributionSdk::CallbackObjectName(), "AttributionCallbacks");
  EXPECT_TRUE(AttributionSdk::IsDebug());
  // Back to the menu: the social SDK is initialised now, so only the activation is sent.
  SceneManager::LoadScene("Splash");
  Frames(3);
  EXPECT_EQ(SocialSdk::Calls().back().method, "ActivateApp");
  // Two calls from the first start plus one activation make three; a repeated Init would make
  // four.
  EXPECT_EQ(SocialSdk::Calls().size(), 3u);
  // Searches every captured line, whatever its level, for the key's text.
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
  unsetenv(AttributionSdk::DEV_KEY_ENV);

  session.reset();
  // The SDK was initialised above, and an initialised SDK gets only the activation. It has to be
  // reset for the menu to try Init again and run into the forced failure.
  SocialSdk::Reset();
  SocialSdk::SetInitFails(true);
  LogCapture failed;
  Open("Splash");
  EXPECT_TRUE(failed.Contains("Failed to Initialize the social SDK"));
  // A failed SDK must not hold up the menu: its buttons still work.
  EXPECT_TRUE(GameObject::Find("LevelsButton")->GetComponent<UIButton>()->interactable());
}

TEST_F(Screens, TheTitleAndTheBallSwingBackAndForthWithoutOvershooting) {
  Open("Splash");
  MenuTitle* title = On<MenuTitle>("Title");
  MenuBall* ball = On<MenuBall>("MenuBall");
  ASSERT_TRUE(title && ball);
  // Copied before any frame runs, because a swing that turns round exchanges its start and end
  // sizes.
  const Vec3 s0 = title->_startSize, e0 = title->_endSize;
  EXPECT_NEAR(e0.x / s0.x, 1.04f, 1e-5f);
  EXPECT_NEAR(title->_endPos.y / title->_startPos.y, 0.9f, 1e-5f);
  EXPECT_NEAR(ball->_endSize.x / ball->_startSize.x, 1.2f, 1e-5f);
  float lo = 1e9f, hi = -1e9f;
  bool reversed = false;
  for (int i = 0; i < 120; ++i) {  // two seconds: four swings each way
    Frames(1);
    const float x = title->transform().localScale().x;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    // The turn is recognised by the start size having become the original end size. The flag is
    // kept once set, since later turns swap the sizes back.
    reversed = reversed || title->_startSize.x == e0.x;
  }
  EXPECT_TRUE(reversed);
  // The extremes over all frames must stay within the two original sizes, with a small allowance
  // for float rounding.
  EXPECT_GE(lo, s0.x - 1e-5f);
  EXPECT_LE(hi, e0.x + 1e-5f);
  // A factor beyond 1 stops at the end value: 3.5 gives z = 3, where an unclamped blend would give
  // 10.5.
  EXPECT_LE(LerpClamped({0, 0, 0}, {1, 2, 3}, 3.5f).z, 3.f);
}

// ------------------------------------------------------------------ shop

TEST_F(Screens, APriceIsRedBelowItAndATapOpensTheConfirmationOnlyWithEnoughFish) {
  // The price is 100, so 99 is one fish short and 100 is exactly enough, which pins the comparison
  // to "at least".
  for (int fish : {99, 100}) {
    Open("Shop", {{"FISH_WALLET_CURRENT", fish}});
    ShopProduct* tile = On<ShopProduct>("FISH");
    ASSERT_NE(tile, nullptr);
    const bool enough = fish >= 100;
    EXPECT_EQ(tile->_TextUI_GoldCount->color == tile->_ColorForNotEnoughMoney, !enough) << fish;
    EXPECT_EQ(tile->_TextUI_GoldCount->color == tile->m_OriginalColor, enough) << fish;
    EXPECT_EQ(On<UILabel>("WalletText")->GetText(), "x" + std::to_string(fish));
    tile->OnClickBuy();
    Frames(1);
    EXPECT_EQ(Shown("PopupConfirm"), enough) << fish;
    if (enough) {
      EXPECT_EQ(On<UILabel>("PopupPrice")->GetText(), "x100");
      ShopManager::Instance()->_UI_PopupConfirm->OnClickNo();  // no: nothing is bought
      Frames(1);
      EXPECT_FALSE(Shown("PopupConfirm"));
    }
    // Holds in both passes: with 99 the panel never opened, and with 100 it was answered with no.
    // The wallet must be untouched as well.
    EXPECT_FALSE(ShoesInventory::IsPurchased(ShoesType::FISH));
    EXPECT_EQ(FishWallet::_CurrentCount(), fish);
    session.reset();
  }
}

TEST_F(Screens, ATapOnABoughtSkinWearsItAndVeilsTheOneWornBefore) {
  // These keys have to match the ones the inventory reads letter for letter, the spelling
  // PURCHANSED included, or both skins would count as not bought.
  Open("Shop", {{"SHOES_INVENTORY_PURCHANSED_FISH", 1},
                {"SHOES_INVENTORY_PURCHANSED_PENGUIN", 1},
                {"SHOES_INVENTORY_CURRENT", CommEnum::ToInt(ShoesType::FISH)}});
  ShopProduct* fish = On<ShopProduct>("FISH");
  ShopProduct* penguin = On<ShopProduct>("PENGUIN");
  ASSERT_TRUE(fish && penguin);
  EXPECT_TRUE(fish->_UI_Check->activeSelf());
  EXPECT_FALSE(fish->_UI_GoldPanel->activeSelf());
  penguin->OnClickBuy();
  Frames(1);
  EXPECT_FALSE(Shown("PopupConfirm"));
  // The skin worn is checked twice, in the inventory and in the stored preferences, so a change
  // kept only in memory would fail.
  EXPECT_EQ(ShoesInventory::_CurrentEquipped(), ShoesType::PENGUIN);
  EXPECT_EQ(PlayerPrefs::GetInt("SHOES_INVENTORY_CURRENT", -1), CommEnum::ToInt(ShoesType::PENGUIN));
  EXPECT_TRUE(penguin->_UI_Check->activeSelf());
  EXPECT_FALSE(penguin->_UI_Dimmed->gameObject().activeSelf());
  EXPECT_FALSE(fish->_UI_Check->activeSelf());
  EXPECT_TRUE(fish->_UI_Dimmed->gameObject().activeSelf());
  EXPECT_EQ(fish->_UI_Dimmed->color, (Color{0, 0, 0, ShopProduct::VEIL_ALPHA}));
  // Without a shop nothing answers a price or opens a panel.
  session.reset();
  EXPECT_EQ(ShopManager::GetProductPrice(ShoesType::FISH), 0);
  ShopManager::ShowConfirmPopup(ShoesType::FISH);
}

// ------------------------------------------------------------------ developer screen

TEST_F(Screens, TheDeveloperSlidersWriteThePendingValuesAndTheirLabels) {
  Open("VisionDev");
  VisionCtrlDev* dev = VisionCtrlDev::Instance();
  VisionCtrl* vision = VisionCtrl::Instance();
  ASSERT_TRUE(dev && vision);
  // The sliders start hidden; the buttons show them.
  EXPECT_FALSE(dev->_sliderTargetCount->gameObject().activeSelf());
  dev->OnClickVisionTargetCount();
  EXPECT_TRUE(dev->_sliderTargetCount->gameObject().activeSelf());
  dev->OnClickVisionDataWeight();
  EXPECT_TRUE(dev->_sliderWeight->gameObject().activeSelf());
  EXPECT_FALSE(dev->_sliderTargetCount->gameObject().activeSelf());
  dev->OnClickVisionDataWeight();
  EXPECT_FALSE(dev->_sliderWeight->gameObject().activeSelf());

  struct Count {
    float value;
    int count;
  };
  // The slider's 0 to 1 is scaled by ten and cut, not rounded: 0.35 gives 3.5 and so 3. The zero
  // case comes last because its value is checked again after the next frame.
  for (const Count c : {Count{0.35f, 3}, Count{1.f, 10}, Count{0.f, 0}}) {
    dev->OnSliderValueChangeTargetCount(c.value);
    EXPECT_EQ(vision->_maxVisibleMarkCountNew, c.count) << c.value;
    EXPECT_EQ(dev->_labelVisionTargetCount->GetText(), std::to_string(c.count));
    EXPECT_EQ(dev->_labelVisionTargetCountValue->GetText(), std::to_string(c.count));
  }
  // Cut to two decimals: 0.456 becomes 0.45, where rounding would give 0.46.
  dev->OnSliderValueChangeScoreFilter(0.456f);
  EXPECT_FLOAT_EQ(vision->_scoreFilterValueNew, 0.45f);
  EXPECT_EQ(dev->_labelScoreFilter->GetText(), "0.45");
  EXPECT_EQ(dev->_labelScoreFilterValue->GetText(), "0.45");
  // The handlers write only the pending "New" values; a frame has to run before the current ones
  // take them over.
  Frames(1);
  EXPECT_FLOAT_EQ(vision->_scoreFilterValueCur, 0.45f);
  EXPECT_EQ(vision->_maxVisibleMarkCount, 0);

  // A slider move through the widget reaches the same handler; the weight goes to the back end a frame on.
  dev->_sliderWeight->SetValue(0.737f);
  // 0.737 is cut to 0.73, shown as 73, and the first number is the remainder to 100, 27.
  EXPECT_EQ(dev->_labelSliderWeight->GetText(), "27 vs 73");
  EXPECT_FLOAT_EQ(dev->_weightNew, 0.73f);
  Frames(1);
  EXPECT_FLOAT_EQ(AOSManager::Instance()->GetWeight(), 0.73f);
}

TEST_F(Screens, TheModeButtonOnlyStopsRunningVisionThenCyclesTheModes) {
  Open("VisionDev");
  // 120 frames of 1/60 s are two seconds, enough to pass the 1.5 s delay.
  Frames(120);  // vision starts 1.5 s after the controller
  VisionCtrlDev* dev = VisionCtrlDev::Instance();
  VisionCtrl* vision = VisionCtrl::Instance();
  ASSERT_TRUE(vision->_isRun);
  const CommEnum::VisionMode before = VisionCamera::Mode();
  // The first press while vision runs only stops it; the mode stays as it was. Only the presses in
  // the loop below change the mode.
  dev->OnClickVisionMode();
  EXPECT_FALSE(vision->_isRun);
  EXPECT_EQ(VisionCamera::Mode(), before);
  struct Step {
    CommEnum::VisionMode mode;
    const char* text;
  };
  for (const Step s : {Step{CommEnum::VisionMode::CLASSIFY_MODE, "CLASSIFY\nMODE"},
                       Step{CommEnum::VisionMode::DETECT_TO_CLASSIFY_MODE, "DETECT TO CLASSIFY\nMODE"},
                       Step{CommEnum::VisionMode::DETECT_MODE, "DETECT\nMODE"}}) {
    dev->OnClickVisionMode();
    EXPECT_EQ(VisionCamera::Mode(), s.mode);
    EXPECT_EQ(dev->_label->GetText(), s.text);
  }
  EXPECT_FALSE(vision->_isRun);  // changing the mode does not restart vision
}

TEST_F(Screens, TheDeveloperFiguresShowProcessorUseTimesAndTheCaptureToMarkLatency) {
  // Samples are kept in statics, so those of an earlier test in the same process would otherwise
  // count here.
  VisionLatency::Reset();
  Open("VisionDev");
  // The figure is taken on the real clock, from the picture's capture to after the present: a headless run
  // races through its 1/60 s frames, so a sample spans the real time of about two frames, not whole steps.
  double slowestFrame = 0;
  for (int i = 0; i < 60 * 6; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    Frames(1);
    // The slowest real frame is the yardstick for the latency limit below, which keeps the check
    // independent of the machine's speed.
    slowestFrame =
        std::max(slowestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  const std::string cpu = On<UILabel>("CPU")->GetText();
  // rfind with position 0 can match only at the start, so this is a "starts with" test.
  EXPECT_EQ(cpu.rfind("- CPU -\n", 0), 0u) << cpu;
  EXPECT_EQ(cpu.back(), '%');
  const std::string avg = On<UILabel>("AvgTime")->GetText();
  // Guards the substr below, whose start would wrap round on a shorter text; four characters are
  // one digit plus " ms".
  ASSERT_GE(avg.size(), 4u);
  EXPECT_EQ(avg.substr(avg.size() - 3), " ms");
  EXPECT_EQ(avg.find('.'), std::string::npos) << "whole milliseconds: " << avg;
  const double p50 = VisionLatency::Quantile(0.5, 5), p99 = VisionLatency::Quantile(0.99, 5);
  ASSERT_GT(VisionLatency::SampleCount(5), 50);
  EXPECT_GT(p50, 0);
  EXPECT_LE(p50, p99);
  // A sample spans about two frames, so twice the slowest one plus a millisecond is the ceiling.
  // Latency counted in game steps would come to about 33 ms and exceed it when frames run much
  // faster than 1/60 s.
  EXPECT_LE(p99, 2 * slowestFrame + 1e-3) << "measured on the frame clock, not the real one";
  EXPECT_GT(VisionLatency::ResultsPerSecond(5), 10);
  const std::string figures = On<UILabel>("Figures")->GetText();
  // The label is rewritten four times a second, so it may lag the last samples a little.
  const std::size_t at = figures.find("capture to mark p50 ");
  ASSERT_NE(at, std::string::npos) << figures;
  double shownP50 = -1, shownP99 = -1;
  // Both numbers must be read from the label, but only the median is compared, within half a
  // millisecond.
  ASSERT_EQ(std::sscanf(figures.c_str() + at, "capture to mark p50 %lf ms  p99 %lf ms", &shownP50, &shownP99),
            2)
      << figures;
  EXPECT_NEAR(shownP50, p50 * 1000, 0.5) << figures;
}

// ------------------------------------------------------------------ keyboard and focus

TEST_F(Screens, TabAndArrowsMoveAVisibleFocusAndEnterPressesIt) {
  Open("Splash");
  UIFocus* focus = FindObjectOfType<UIFocus>();
  ASSERT_NE(focus, nullptr);
  EXPECT_FALSE(focus->frameShown());
  // Reading order, the locked arcade button left out.
  std::vector<std::string> names;
  // Candidates come in the order Tab visits them, so comparing the list checks the order as well
  // as the members.
  for (UIInteractive* b : UIFocus::Candidates()) names.push_back(b->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"LevelsButton", "ShopButton", "SettingsButton", "DevButton"}));
  Key(KeyCode::Tab, *this);
  EXPECT_EQ(focus->focused()->gameObject().name(), "LevelsButton");
  EXPECT_TRUE(focus->frameShown());
  EXPECT_TRUE(Shown("FocusEdge"));
  Key(KeyCode::Down, *this);
  EXPECT_EQ(focus->focused()->gameObject().name(), "ShopButton");
  Key(KeyCode::Right, *this);
  EXPECT_EQ(focus->focused()->gameObject().name(), "SettingsButton");
  Key(KeyCode::Right, *this);  // nothing further right: it stays
  EXPECT_EQ(focus->focused()->gameObject().name(), "SettingsButton");
  Key(KeyCode::Return, *this);
  // The press asks for a new scene; these frames let the load finish before it is checked.
  Frames(2);
  EXPECT_TRUE(SceneManager::IsLoaded("Settings"));
  // Escape on the settings screen goes back to the menu.
  Key(KeyCode::Escape, *this);
  Frames(2);
  EXPECT_TRUE(SceneManager::IsLoaded("Splash"));
}

TEST_F(Screens, SlidersTakeTheFocusAndMoveByKeyAsADragWould) {
  Open("Settings");
  UIFocus* focus = FindObjectOfType<UIFocus>();
  ASSERT_NE(focus, nullptr);
  std::vector<std::string> names;
  for (UIInteractive* c : UIFocus::Candidates()) names.push_back(c->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"MusicSlider", "SFXSlider", "BackButton"}));
  UISlider* music = On<UISlider>("MusicSlider");
  UISlider* effects = On<UISlider>("SFXSlider");
  ASSERT_TRUE(music && effects);
  AudioMixer* mixer = SettingsManager::Mixer();
  ASSERT_NE(mixer, nullptr);
  float db = 0;
  Key(KeyCode::Tab, *this);
  ASSERT_EQ(focus->focused(), music);
  // Left/Right step, Home/End go to the ends; each is heard at once, as a drag is.
  const struct {
    // Each step builds on the one before, starting from a full slider. A key moves it by 0.1, and
    // the ends hold: Left at 0 stays 0 and Right at 1 stays 1. The final Home leaves 0, the value
    // expected in the stored preferences at the end.
    KeyCode key;
    float value;
  } steps[] = {{KeyCode::Left, 0.9f}, {KeyCode::Left, 0.8f}, {KeyCode::Right, 0.9f},
               {KeyCode::Home, 0.f},  {KeyCode::Left, 0.f},  {KeyCode::Right, 0.1f},
               {KeyCode::End, 1.f},   {KeyCode::Right, 1.f}, {KeyCode::Home, 0.f}};
  for (const auto& st : steps) {
    Key(st.key, *this);
    EXPECT_NEAR(music->value(), st.value, 1e-5) << KeyName(st.key);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", db));
    // The mixer is read after every key, so a slider that moved without changing the sound would
    // fail.
    EXPECT_NEAR(db, SettingsManager::ToDecibels(st.value), 1e-3) << KeyName(st.key);
  }
  EXPECT_EQ(focus->focused(), music) << "an arrow along the track moves the slider, not the focus";
  Key(KeyCode::Down, *this);
  EXPECT_EQ(focus->focused(), effects);
  Key(KeyCode::Left, *this);
  EXPECT_NEAR(effects->value(), 0.9f, 1e-5);
  Key(KeyCode::Tab, *this);
  EXPECT_EQ(focus->focused()->gameObject().name(), "BackButton");
  Key(KeyCode::Return, *this);  // leaving stores both
  Frames(2);
  EXPECT_TRUE(SceneManager::IsLoaded("Splash"));
  // The fallback of -1 lies outside the slider's range, so a volume that was never stored cannot
  // pass as 0.
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(SettingsManager::PLAYERPREF_MUSICVOLUME, -1), 0.f);
  EXPECT_NEAR(PlayerPrefs::GetFloat(SettingsManager::PLAYERPREF_SFXVOLUME, -1), 0.9f, 1e-5);
}

TEST_F(Screens, TabReachesTheDeveloperScreensSlider) {
  Open("VisionDev");
  UIFocus* focus = FindObjectOfType<UIFocus>();
  ASSERT_NE(focus, nullptr);
  Key(KeyCode::Tab, *this);
  ASSERT_EQ(focus->focused()->gameObject().name(), "WeightButton");
  Key(KeyCode::Return, *this);  // shows the weight slider
  UISlider* weight = On<UISlider>("WeightSlider");
  ASSERT_NE(weight, nullptr);
  std::vector<std::string> names;
  for (UIInteractive* c : UIFocus::Candidates()) names.push_back(c->gameObject().name());
  EXPECT_NE(std::find(names.begin(), names.end(), "WeightSlider"), names.end())
      << ::testing::PrintToString(names);
  // The count limits the search: if Tab never reached the slider, the loop would end and the
  // assertion after it would fail instead of the test hanging.
  for (int i = 0; i < 12 && focus->focused() != weight; ++i) Key(KeyCode::Tab, *this);
  ASSERT_EQ(focus->focused(), weight);
  const float before = weight->value();
  Key(KeyCode::Right, *this);
  EXPECT_GT(weight->value(), before);
  EXPECT_EQ(focus->focused(), weight);
}

TEST_F(Screens, EscapeInTheMenuAsksBeforeQuittingAndAnOpenPanelHoldsTheFocus) {
  Open("Splash");
  Key(KeyCode::Escape, *this);
  EXPECT_TRUE(Shown("QuitPanel"));
  EXPECT_FALSE(session->engine().QuitRequested());
  std::vector<std::string> names;
  for (UIInteractive* b : UIFocus::Candidates()) names.push_back(b->gameObject().name());
  // While the panel is open the menu's own buttons drop out of the candidates, so neither Tab nor
  // the arrows can leave it.
  EXPECT_EQ(names, (std::vector<std::string>{"QuitYes", "QuitNo"}));
  UIFocus* focus = FindObjectOfType<UIFocus>();
  ASSERT_NE(focus, nullptr);
  ASSERT_NE(focus->focused(), nullptr) << "Esc is keyboard use: the panel it opens has the focus";
  EXPECT_EQ(focus->focused()->gameObject().name(), "QuitNo") << "the safe answer first";
  Key(KeyCode::Escape, *this);
  EXPECT_FALSE(Shown("QuitPanel"));
  // Opened again to show that Enter presses the NO that has the focus: the panel closes and no
  // quit is requested.
  Key(KeyCode::Escape, *this);
  Key(KeyCode::Return, *this);  // NO
  EXPECT_FALSE(Shown("QuitPanel"));
  EXPECT_FALSE(session->engine().QuitRequested());
  Key(KeyCode::Escape, *this);
  // The focus starts on NO each time the panel opens, so one step left is needed to reach YES.
  Key(KeyCode::Left, *this);
  EXPECT_EQ(focus->focused()->gameObject().name(), "QuitYes");
  Key(KeyCode::Space, *this);  // YES
  EXPECT_TRUE(session->engine().QuitRequested());
}

TEST_F(Screens, PlayPausesWhileTheWindowHasLostTheFocus) {
  Open("Game");
  Frames(30);
  PauseOnFocusLoss* pause = FindObjectOfType<PauseOnFocusLoss>();
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(Shown("PausePanel"));
  const double before = Time::time();
  Input::InjectFocus(false);
  // Thirty frames run, but game time may advance by one step only, because the time scale is 0
  // from then on.
  Frames(30);
  EXPECT_TRUE(pause->paused());
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_TRUE(Shown("PausePanel"));
  EXPECT_NEAR(Time::time(), before + 1.0 / 60, 1e-6);  // only the frame that saw the event moved on
  Input::InjectFocus(true);
  // One frame is enough to resume: the panel goes and the time scale returns to 1.
  Frames(1);
  EXPECT_FALSE(pause->paused());
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_FALSE(Shown("PausePanel"));
  // Escape in a level goes back to the menu.
  Key(KeyCode::Escape, *this);
  Frames(2);
  EXPECT_TRUE(SceneManager::IsLoaded("Splash"));
}

}  // namespace
