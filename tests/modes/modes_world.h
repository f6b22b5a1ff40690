#pragma once
// The modes' test world: the gameplay base scene of the core tests (UI root, pools, loader), a small HUD, and
// the stored level that picks the mode's scene.
#include <string>

#include "core/core_world.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_label.h"
#include "ui/ui_script.h"

namespace juggle::modes_test {

using core_test::CoreTest;

// A HUD with its two score lines, the sign's result text and the start and next buttons.
inline UIScript& MakeHud(Transform* parent) {
  auto& hud = CreateGameObject("HUD", parent).AddComponent<UIScript>();
  for (int i = 0; i < 2; ++i)
    hud.scoreText.emplace_back(&CreateGameObject("ScoreLine", &hud.transform()).AddComponent<UILabel>());
  hud.completeText = &CreateGameObject("CompleteText", &hud.transform()).AddComponent<UILabel>();
  hud.startButton = &CreateGameObject("Start", &hud.transform()).AddComponent<UIButton>();
  hud.nextButton = &CreateGameObject("Next", &hud.transform()).AddComponent<UIButton>();
  return hud;
}

class ModeTest : public CoreTest {
 protected:
  ModeTest() {
    SceneManager::AddToBuild("Gameplay", [](Scene&) { core_test::BuildGameplay(); });
    for (const char* name : {"QMVDefault", "QMVBonusLevel", "QMVBlockLevel", "QMVArcadeModeLevel", "Splash"})
      SceneManager::AddToBuild(name, [](Scene&) {});
  }
  // Loads the gameplay scene on the stored level, which brings the level's scene.
  void Load(int storedLevel) {
    PlayerPrefs::SetInt("currentLevel", storedLevel);
    ASSERT_TRUE(SceneManager::LoadScene("Gameplay"));
    Frames(2);
  }
  static std::string Line(const UIScript& hud, int position) {
    return hud.scoreText.at(static_cast<std::size_t>(position))->text;
  }
  static int SavedLevel() { return PlayerPrefs::GetInt("currentLevel", -1); }
};

}  // namespace juggle::modes_test
