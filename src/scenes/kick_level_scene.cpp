#include <string>

#include "core/ball_finder.h"
#include "core/game_manager.h"
#include "foundation/transfer_through_scene.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/resources.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider2d.h"
#include "platform/widgets/state_player.h"
#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_factory.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_sprite.h"
#include "scenes/gameplay_scenes.h"
#include "scenes/mode_hud.h"
#include "scenes/templates.h"
#include "scenes/tuning.h"
#include "ui/camera_tutorial.h"
#include "ui/ui_script.h"

namespace juggle {
namespace {

// Layout of the kick-level HUD, in UI units (origin at the centre, y up; the design view is 720 x 1280).
constexpr Color kInk{0.17f, 0.24f, 0.33f, 1};
constexpr Color kSignColor{1, 0.97f, 0.88f, 1};
// Layout of the 720 x 1280 view, top to bottom: the finder's icons along the top edge, the two score lines,
// the combo hint (or the arcade notice), the level sign, the mascot, then the buttons side by side, above
// where the player's feet rest (the lowest fifth of the view belongs to the feet).
// The two lines are far enough apart to stay clear of each other while a kick's pulse enlarges them by a
// fifth.
constexpr float kLine0FromTop = -100;
constexpr float kLine1FromTop = -190;
constexpr float kHintY = 380;
constexpr Vec3 kSignPosition{0, 200, 0};
constexpr Vec2 kSignSize{440, 250};
constexpr Vec3 kMascotPosition{0, -55, 0};
constexpr Vec2 kMascotSize{250, 250};
constexpr Vec2 kButtonSize{300, 110};
constexpr float kButtonsFromBottom = 365;
constexpr float kButtonX = 160;              // START / NEXT right of the middle, MENU left of it
constexpr float kWallThickness = 120;        // UI units
constexpr float kFinderRegionHeight = 2400;  // far thicker than a ball's travel in one physics step
constexpr float kFinderLineFromTop = -34;

UIButton& HudButton(Transform* ui, const char* name, const char* text, float x, float fromBottom,
                    Color tint) {
  UIButton& b = CreateButton(ui, name, "button", kButtonSize, {0, 0, 0}, text);
  if (UISprite* s = b.gameObject().GetComponent<UISprite>()) {
    s->color = tint;
    s->sortingOrder = 26;
  }
  if (UILabel* l = b.label()) {
    l->color = kInk;
    l->fontSize = 52;
    l->sortingOrder = 27;
  }
  b.gameObject().AddComponent<UIAnchor>(UIAnchor::Side::Bottom, Vec2{x, fromBottom});
  return b;
}

// A static wall just outside one side of the view, tagged "Wall" (balls bounce off it with a knock).
void SideWall(Transform* ui, const char* name, UIAnchor::Side side, float outward) {
  GameObject& wall = CreateGameObject(name, ui);
  wall.SetTag("Wall");
  auto& col = wall.AddComponent<BoxCollider2D>(Vec2{kWallThickness, 6000});
  col.SetBounciness(tuning::kWallBounciness);
  col.SetFriction(0.1f);
  wall.AddComponent<UIAnchor>(side, Vec2{outward * kWallThickness / 2, 0});
}

}  // namespace

LevelFrame BuildLevelFrame() {
  LevelFrame frame;
  // The level's UI joins the gameplay scene's UI root.
  GameObject& levelRoot = CreateGameObject(TransferThroughScene::STRNAME_UIROOT);
  levelRoot.AddComponent<TransferThroughScene>();
  Transform* ui = &levelRoot.transform();

  SideWall(ui, "Left Wall", UIAnchor::Side::Left, -1);
  SideWall(ui, "Right Wall", UIAnchor::Side::Right, 1);
  // Above the view: while a ball is in here the finder shows its icon.
  GameObject& region = CreateGameObject("Finder Region", ui);
  region.SetTag("Wall");
  region.AddComponent<BoxCollider2D>(Vec2{4000, kFinderRegionHeight}).SetIsTrigger(true);
  region.AddComponent<UIAnchor>(UIAnchor::Side::Top, Vec2{0, kFinderRegionHeight / 2});

  GameObject& finderLine = CreateGameObject("BallFinder", ui);
  finderLine.AddComponent<UIAnchor>(UIAnchor::Side::Top, Vec2{0, kFinderLineFromTop});
  BallFinder& finder = finderLine.AddComponent<BallFinder>();
  finder._IconPrefab = templates::FinderIcon();
  finder._ParentTransform = &finderLine.transform();

  // HUD.
  GameObject& hud = CreateGameObject("HUD", ui);
  UIScript& script = hud.AddComponent<UIScript>();
  Transform* h = &hud.transform();
  script.scoreText.push_back(Ref<UILabel>(mode_hud::TopLine(h, "ScoreLine0", kLine0FromTop, 60)));
  script.scoreText.push_back(Ref<UILabel>(mode_hud::TopLine(h, "ScoreLine1", kLine1FromTop, 52)));

  UISprite& sign = CreateSprite(h, "LevelSign", "panel", kSignSize, kSignPosition, kSignColor);
  sign.border = {48, 48, 48, 48};
  sign.sortingOrder = 20;
  UILabel& levelCaption = CreateLabel(&sign.transform(), "LevelCaption", "LEVEL", 40, {0, 70, 0}, kInk);
  levelCaption.sortingOrder = 21;
  UILabel& levelText = CreateLabel(&sign.transform(), "LevelText", "1", 120, {0, -25, 0}, kInk);
  levelText.sortingOrder = 21;
  UILabel& completeText = CreateLabel(&sign.transform(), "CompleteText", "", 58, {0, -25, 0}, kInk);
  completeText.sortingOrder = 22;
  completeText.gameObject().SetActive(false);
  script.levelSign = Ref<GameObject>(sign.gameObject());
  script.levelText = Ref<UILabel>(levelText);
  script.completeText = Ref<UILabel>(completeText);

  UISprite& mascot = CreateSprite(h, "Penguin", "mascot", kMascotSize, kMascotPosition);
  mascot.sortingOrder = 20;
  StatePlayer& animator = mascot.gameObject().AddComponent<StatePlayer>();
  animator.AddFrameState("Idle", {"mascot"}, 1, true);
  animator.AddFrameState("Hi", {"mascot_hi", "mascot"}, 3, false, "Idle");
  animator.AddFrameState("Win", {"mascot_win"}, 1, true);
  animator.AddFrameState("Lose", {"mascot_lose"}, 1, true);
  script.penguin = Ref<GameObject>(mascot.gameObject());
  script.animator = Ref<StatePlayer>(animator);

  UILabel& hint = CreateLabel(h, "ComboExplanation", "Kick with left and right in turn\nto build a combo!",
                              38, {0, kHintY, 0}, Color::White());
  hint.effect = TextEffect::Outline;
  hint.sortingOrder = 24;
  hint.gameObject().SetActive(false);
  script.comboExplanation = Ref<UILabel>(hint);

  UIButton& start =
      HudButton(h, "StartButton", "START", kButtonX, kButtonsFromBottom, Color{0.55f, 0.95f, 0.55f, 1});
  UIButton& next =
      HudButton(h, "NextButton", "NEXT", kButtonX, kButtonsFromBottom, Color{0.55f, 0.85f, 1, 1});
  next.gameObject().SetActive(false);
  UIButton& menu = HudButton(h, "MenuButton", "MENU", -kButtonX, kButtonsFromBottom, Color{1, 0.9f, 0.6f, 1});
  script.startButton = Ref<UIButton>(start);
  script.nextButton = Ref<UIButton>(next);
  script.menuButton = Ref<UIButton>(menu);

  // The camera tutorial: shown before the start screen when play starts from the menu.
  UISprite& tutorial = CreateSprite(h, "TutorialDisplay", "panel", {620, 560}, {0, 60, 0}, kSignColor);
  tutorial.border = {48, 48, 48, 48};
  tutorial.sortingOrder = 28;
  UILabel& tutorialText =
      CreateLabel(&tutorial.transform(), "TutorialText", "Stand back so the camera\nsees both of your feet",
                  40, {0, 120, 0}, kInk);
  tutorialText.sortingOrder = 29;
  UIButton& tutorialNext =
      CreateButton(&tutorial.transform(), "TutorialNextButton", "button", {250, 110}, {140, -170, 0}, "OK!");
  // Recalibration is one button (or the R key) away; the text follows what the camera sees.
  UIButton& tutorialAgain = CreateButton(&tutorial.transform(), "TutorialAgainButton", "button", {250, 110},
                                         {-140, -170, 0}, "AGAIN");
  if (UILabel* l = tutorialAgain.label()) {
    l->color = kInk;
    l->sortingOrder = 30;
  }
  if (UISprite* s = tutorialAgain.gameObject().GetComponent<UISprite>()) s->sortingOrder = 29;
  CameraTutorial& guide = tutorial.gameObject().AddComponent<CameraTutorial>();
  guide.text = Ref<UILabel>(tutorialText);
  Ref<CameraTutorial> guideRef(guide);
  tutorialAgain.clickHandler = [guideRef] {
    if (CameraTutorial* g = guideRef.get()) g->Recalibrate();
  };
  if (UILabel* l = tutorialNext.label()) {
    l->color = kInk;
    l->sortingOrder = 30;
  }
  if (UISprite* s = tutorialNext.gameObject().GetComponent<UISprite>()) s->sortingOrder = 29;
  tutorialNext.gameObject().SetActive(false);
  tutorial.gameObject().SetActive(false);
  script.tutorialDisplay = Ref<GameObject>(tutorial.gameObject());
  script.tutorialNextButton = Ref<GameObject>(tutorialNext.gameObject());

  script.winClip = Ref<const AudioClip>(Resources::LoadClip("win"));
  script.loseClip = Ref<const AudioClip>(Resources::LoadClip("lose"));

  frame.ui = ui;
  frame.hud = h;
  frame.script = &script;
  frame.start = &start;
  frame.next = &next;
  frame.menu = &menu;
  Ref<UIScript> s(script);
  menu.clickHandler = [s] {
    if (UIScript* u = s.get()) u->GoToMenu();
  };
  tutorialNext.clickHandler = [s] {
    if (UIScript* u = s.get()) u->LeaveTutorial();
  };
  return frame;
}

namespace {

void BuildKickLevel(Scene&) {
  LevelFrame frame = BuildLevelFrame();
  Transform* h = frame.hud;
  UIScript& script = *frame.script;
  UIButton& start = *frame.start;
  UIButton& next = *frame.next;

  UILabel& unlocked = CreateLabel(h, "ArcadeUnlockedText", "ARCADE MODE UNLOCKED!", 42, {0, kHintY, 0},
                                  Color{1, 0.85f, 0.3f, 1});
  unlocked.effect = TextEffect::Outline;
  unlocked.sortingOrder = 24;

  // The kick-level manager, in this scene (not under the UI root) so it comes and goes with the level.
  GameObject& managerObject = CreateGameObject("GameManager");
  GameManager& manager = managerObject.AddComponent<GameManager>();
  manager.uiScript = Ref<UIScript>(script);
  manager.startClip = Ref<const AudioClip>(Resources::LoadClip("level_start"));
  manager.arcadeUnlockedText = Ref<GameObject>(unlocked.gameObject());

  // Buttons, bound as the HUD expects: start and retry start the round, next moves on, menu goes back.
  Ref<GameManager> m(manager);
  start.clickHandler = [m] {
    if (GameManager* g = m.get()) g->StartGame();
  };
  next.clickHandler = [m] {
    if (GameManager* g = m.get()) g->NextLevel();
  };
}

}  // namespace

void RegisterKickLevelScene() { SceneManager::AddToBuild("QMVDefault", BuildKickLevel); }

}  // namespace juggle
