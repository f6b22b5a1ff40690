// Screen mapping and the registered UI root: the fit rule, the pixel conversions, the loading indicator,
// and level scenes whose UI joins the gameplay scene's root.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/c_resolution.h"
#include "foundation/transfer_through_scene.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/widgets/particle_effect.h"
#include "platform/widgets/ui_factory.h"
#include "platform/widgets/ui_root.h"
#include "ui/copy_parent_rotation.h"
#include "ui_fixture.h"

namespace juggle::ui_test {
namespace {

using ScreenMappingTest = UiTest;

// Puts the component on the same object as a new UIRoot and hands it back by reference. The
// defaults, 720 x 1280, are the manual size whose aspect the fit rule compares with the screen's.
CResolution& MakeResolution(int manualWidth = 720, int manualHeight = 1280) {
  UIRoot& root = CreateUIRoot("UI Root", manualWidth, manualHeight);
  return root.gameObject().AddComponent<CResolution>();
}

// The ratio is UI units per screen pixel. At 1080 x 2340 the width is fitted: 720 / 1080 = 2/3, so
// the view is 2340 * 2/3 = 1560 high. At 1280 x 1280 the height is fitted: 1280 / 1280 = 1, so the
// view is 1280 wide, more than the manual 720.
TEST_F(ScreenMappingTest, FitsTheWidthOnlyOnRelativelyTallerScreens) {
  const struct {
    int w, h;
    bool fitWidth;
    // Expected view size in UI units. The fitted side equals the manual size: vW is 720 when the
    // width is fitted, vH is 1280 when the height is.
    float vW, vH, ratio;
  } cases[] = {
      {1080, 2340, true, 720, 1560, 720.f / 1080.f},  // taller than 9:16
      {720, 1280, false, 720, 1280, 1},               // exactly the manual aspect: the height is fitted
      {1440, 2560, false, 720, 1280, 0.5f},           // the same aspect, larger
      {1280, 1280, false, 1280, 1280, 1},             // wider
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    // An engine of its own for each case: a CResolution left from the previous case would count as
    // the first copy, and the new one would not become m_Instance.
    Engine e;
    Screen::SetSize(c.w, c.h);
    CResolution& res = MakeResolution();
    ASSERT_EQ(CResolution::m_Instance.get(), &res);
    UIRoot* root = res.m_UIRoot.get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->fitWidth, c.fitWidth);
    EXPECT_EQ(root->fitHeight, !c.fitWidth);
    EXPECT_FLOAT_EQ(res.getViewSize().x, c.vW);
    EXPECT_FLOAT_EQ(res.getViewSize().y, c.vH);
    EXPECT_FLOAT_EQ(res.getRatio(), c.ratio);
    EXPECT_FLOAT_EQ(root->visibleSize().y, c.vH) << "the root lays the UI out the same way";
  }
}

TEST_F(ScreenMappingTest, LogsTheViewTheRootAndTheScreenSizes) {
  Screen::SetSize(1080, 2340);
  MakeResolution();
  const auto& lines = log.Lines();
  // Finds the first line whose whole text matches, or end() when there is none.
  auto at = [&](std::string_view text) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const LogCapture::Line& l) { return l.text == text; });
  };
  auto view = at("view size : (720, 1560)");
  auto root = at("UIRoot size : 720, 1280");
  auto real = at("real view size : 1080, 2340");
  // Checked before the order, because end() compares as later than every real line and a missing
  // last message would otherwise pass.
  ASSERT_NE(view, lines.end());
  ASSERT_NE(root, lines.end());
  ASSERT_NE(real, lines.end());
  EXPECT_LT(view, root);
  EXPECT_LT(root, real);
}

// getGamePos takes pixels counted from the bottom and getDevicePos returns them counted from the
// top, so the two are no inverses in y: pixel (0, 0) becomes (-360, -780), and that goes back to
// (0, 2340).
TEST_F(ScreenMappingTest, CornersMapBothWaysWithTheirOwnVerticalOrigins) {
  Screen::SetSize(1080, 2340);
  const CResolution& res = MakeResolution();
  const float vW = 720, vH = 1560;
  Vec3 bottomLeft = res.getGamePos({0, 0, 0});
  EXPECT_FLOAT_EQ(bottomLeft.x, -vW / 2);
  EXPECT_FLOAT_EQ(bottomLeft.y, -vH / 2);
  Vec2 fromTop = res.getDevicePos({-vW / 2, -vH / 2});
  EXPECT_FLOAT_EQ(fromTop.x, 0);
  EXPECT_FLOAT_EQ(fromTop.y, 2340) << "the bottom-left corner is pixel row h counted from the top";
  // At 2/3 of a unit per pixel x is 1080 * 2/3 - 360 = 360 and y is 2340 * 2/3 - 780 = 780. Depth
  // is scaled too but not shifted by half a view: 30 becomes 20.
  Vec3 topRight = res.getGamePos({1080, 2340, 30});
  EXPECT_NEAR(topRight.x, vW / 2, 1e-3);
  EXPECT_NEAR(topRight.y, vH / 2, 1e-3);
  EXPECT_NEAR(topRight.z, 20, 1e-4);
  Vec2 topRightPx = res.getDevicePos({vW / 2, vH / 2});
  EXPECT_NEAR(topRightPx.x, 1080, 1e-2);
  EXPECT_NEAR(topRightPx.y, 0, 1e-2);
  // A length has no origin, so here the two conversions do undo each other.
  EXPECT_NEAR(res.getDeviceFloat(res.getGameFloat(55)), 55, 1e-4);
  // Both offsets are in UI units, not pixels: the full view height of 1560 from the bottom gives
  // -780 + 1560 = 780, the top edge.
  EXPECT_FLOAT_EQ(res.getPosXFromLeft(0), -vW / 2);
  EXPECT_FLOAT_EQ(res.getPosYFromBottom(vH), vH / 2);
}

TEST_F(ScreenMappingTest, ASecondCopyRemovesOnlyItselfAndALaterSceneRegistersAnew) {
  CResolution& first = MakeResolution();
  GameObject& other = CreateUIRoot("Other Root").gameObject();
  // The returned reference is not kept, since this copy is gone after the next frame.
  other.AddComponent<CResolution>();
  Frames(1);
  EXPECT_EQ(CResolution::m_Instance.get(), &first);
  EXPECT_EQ(other.GetComponent<CResolution>(), nullptr);
  EXPECT_NE(other.GetComponent<UIRoot>(), nullptr) << "only the component goes";

  Destroy(&first.gameObject());
  Frames(1);
  EXPECT_FALSE(CResolution::m_Instance);
  // If the registration outlived its destroyed object, this component would be taken for a second
  // copy and remove itself.
  CResolution& next = MakeResolution();
  EXPECT_EQ(CResolution::m_Instance.get(), &next);
}

TEST_F(ScreenMappingTest, TheLoadingIndicatorIsShownOnceAndRemovedAtOnce) {
  CResolution& res = MakeResolution();
  int made = 0;
  // Stands in for the indicator's prefab. It returns an inactive object, so the activeSelf() check
  // below proves that showLoading() switches it on.
  res.m_preFabLoading = [&made](Scene&, Transform* parent) -> GameObject& {
    ++made;
    GameObject& go = CreateGameObject("Loading", parent);
    go.SetActive(false);
    return go;
  };
  res.showLoading();
  res.showLoading();
  // The second call makes a new indicator and drops the first, which is why two were made while
  // the child count below allows for just one.
  EXPECT_EQ(made, 2);
  GameObject* loading = res.m_Loading.get();
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_EQ(res.transform().childCount(), 2u) << "the UI camera and one indicator";
  // No frame runs between this call and the checks, so a removal deferred to the end of the frame
  // would fail them.
  res.hideLoading();
  EXPECT_FALSE(res.m_Loading);
  EXPECT_EQ(res.transform().childCount(), 1u) << "removed at once, not at the end of the frame";
}

// The transform's angles are in degrees and the effect's in radians: 90 degrees about z must
// arrive as pi / 2, about 1.5708, with x left at 0.
TEST_F(ScreenMappingTest, ParticlesTakeTheParentsRotationInRadians) {
  GameObject& parent = CreateGameObject("Foot");
  parent.transform().SetEulerAngles({0, 0, 90});
  GameObject& fx = CreateGameObject("Hit", &parent.transform());
  ParticleEffect& effect = fx.AddComponent<ParticleEffect>();
  fx.AddComponent<CopyParentRotation>();
  Frames(1);
  EXPECT_NEAR(effect.startRotation.z, 1.5707963f, 1e-5);
  EXPECT_NEAR(effect.startRotation.x, 0, 1e-6);
}

// The gameplay scene's UI root and two level scenes whose roots bring their own UI (and a namesake of a
// child the gameplay root already has).
class TransferTest : public UiTest {
 protected:
  // Only registers the builders by name; the objects come into being when a test loads the scene.
  TransferTest() {
    SceneManager::AddToBuild("Gameplay", [](Scene&) {
      GameObject& root = CreateGameObject(TransferThroughScene::STRNAME_UIROOT);
      root.AddComponent<TransferThroughScene>();
      CreateGameObject("Camera", &root.transform());
      CreateGameObject("Hud", &root.transform());
    });
    for (const char* level : {"LevelA", "LevelB"}) {
      // The name is captured by value, as the builder runs long after the loop variable is gone;
      // the pointer stays valid because it refers to a string literal.
      SceneManager::AddToBuild(level, [level](Scene&) {
        GameObject& root = CreateGameObject(TransferThroughScene::STRNAME_UIROOT);
        root.AddComponent<TransferThroughScene>();
        // The odd scale tells local from world values. A panel moved with its world transform kept
        // would end up at (30, 60, 90) with scale (6, 6, 3) under a root of scale 1, instead of
        // its own (10, 20, 30) and (2, 2, 1).
        root.transform().SetLocalScale({3, 3, 3});
        CreateGameObject("Camera", &root.transform());  // the gameplay root has one already
        GameObject& panel = CreateGameObject(std::string("Panel") + level, &root.transform());
        panel.transform().SetLocalPosition({10, 20, 30});
        panel.transform().SetLocalScale({2, 2, 1});
        // A grandchild, to see that the panel moves with its whole subtree and that nothing of it
        // is left behind later.
        CreateGameObject("Stars", &panel.transform());
      });
    }
    SceneManager::AddToBuild("Menu", [](Scene&) {});
  }

  // Names come in child order, so the comparisons below also fix the order of the children.
  static std::vector<std::string> ChildNames(const Transform* t) {
    std::vector<std::string> names;
    for (const Transform* c : t->children()) names.push_back(c->gameObject().name());
    return names;
  }
  // Looks through the whole engine, not one scene, and skips objects already marked for
  // destruction, which may still be listed.
  static int Count(std::string_view name) {
    int n = 0;
    for (const auto& o : Engine::Current()->Objects()) n += o->name() == name && !o->IsDestroying() ? 1 : 0;
    return n;
  }
};

TEST_F(TransferTest, LevelUiJoinsTheGameplayRootAndOnlyTheLastLevelsStays) {
  SceneManager::LoadScene("Gameplay");
  Frames(1);
  Transform* root = TransferThroughScene::GetRecordedUIRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->gameObject().scene()->name(), "Gameplay");

  // Additive keeps Gameplay loaded, so for a moment there are two UI roots and the level's has to
  // give way to the recorded one.
  SceneManager::LoadScene("LevelA", LoadSceneMode::Additive);
  Frames(1);
  EXPECT_EQ(TransferThroughScene::GetRecordedUIRoot(), root);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Camera", "Hud", "PanelLevelA"}));
  EXPECT_EQ(Count("UI Root"), 1) << "the level's own root is gone";
  EXPECT_EQ(Count("Camera"), 1) << "the namesake went with the level's root";
  const Transform* panel = root->Find("PanelLevelA");
  EXPECT_EQ(panel->localPosition(), (Vec3{10, 20, 30}));
  EXPECT_EQ(panel->localScale(), (Vec3{2, 2, 1}));
  EXPECT_EQ(panel->childCount(), 1u);
  EXPECT_EQ(TransferThroughScene::ReferenceCount(), 1);

  // By now LevelA's panel hangs under the gameplay root, which stays loaded, so it has to be
  // removed although its parent lives on.
  SceneManager::UnloadScene("LevelA");
  SceneManager::LoadScene("LevelB", LoadSceneMode::Additive);
  Frames(1);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Camera", "Hud", "PanelLevelB"}));
  EXPECT_EQ(Count("Stars"), 1);

  // Without a mode the load replaces every scene, the gameplay root included, so both the count
  // and the recorded root must be cleared.
  SceneManager::LoadScene("Menu");
  Frames(1);
  EXPECT_EQ(TransferThroughScene::ReferenceCount(), 0);
  EXPECT_EQ(TransferThroughScene::GetRecordedUIRoot(), nullptr)
      << "a scene loaded in place of all starts afresh";
}

TEST_F(TransferTest, ALevelLoadedTwiceInARowReplacesItsOwnUi) {
  SceneManager::LoadScene("Gameplay");
  Frames(1);
  SceneManager::LoadScene("LevelA", LoadSceneMode::Additive);
  Frames(1);
  SceneManager::UnloadScene("LevelA");
  // No frame runs between the unload and this load, so the old and the new PanelLevelA can meet
  // under the same root. A check for namesakes has to tell a dying child from a live one such as
  // Camera.
  SceneManager::LoadScene("LevelA", LoadSceneMode::Additive);
  Frames(1);
  // The previous copy's panel, on its way out, does not keep the new one out.
  EXPECT_EQ(ChildNames(TransferThroughScene::GetRecordedUIRoot()),
            (std::vector<std::string>{"Camera", "Hud", "PanelLevelA"}));
  EXPECT_EQ(Count("PanelLevelA"), 1);
  EXPECT_EQ(Count("Stars"), 1);
}

}  // namespace
}  // namespace juggle::ui_test
