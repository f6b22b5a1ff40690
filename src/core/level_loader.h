#pragma once
// The switchboard of the gameplay scene. It stays loaded while the scene of each level is loaded on top of
// it, one at a time: "QMVDefault" for the kick levels, "QMVBonusLevel", "QMVBlockLevel",
// "QMVArcadeModeLevel"; the closing entry of the catalogue loads "Splash" in place of everything. A following
// level that uses the scene already loaded is not reloaded: the restart event has its managers reset
// themselves.
//
// It hands out balls and foot marks from the pools, takes balls, marks and effects back, and owns the three
// events through which the parts of a level reach the manager of the running mode:
//   restart  (no arguments)                  raised when the level's scene is already loaded;
//   score    (BallType, FootType, position)  raised by a foot that kicks a ball;
//   explode  (no arguments)                  raised by a bomb that touches a foot.
// Listeners are an object and one of its methods, registered in the manager's Init and removed in its Deinit.
//
// Every operation is class-level and works on the registered loader; without one it answers null, 0 or false
// and does nothing. The return operations are the pools' own and need no loader.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/level.h"
#include "core/pools.h"
#include "core/shoes_inventory.h"
#include "foundation/comm_enum.h"
#include "foundation/scene_singleton.h"
#include "platform/engine/event.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace juggle {

class BallScript;
class FXScript;

class LevelLoader : public SceneSingleton<LevelLoader> {
 public:
  using ScoreEvent = Event<CommEnum::BallType, CommEnum::FootType, Vec3>;

  // Where the foot marks wait, far outside the view, until the vision controller shows them.
  static constexpr Vec3 PARKED_MARK_POSITION = VisionMarkUI::PARKED_POSITION;
  static constexpr float BALL_LOCAL_SCALE = 15000.f;

  // The scene of each kind of level ("Splash" for the closing entry).
  static std::string_view SceneNameFor(CommEnum::LevelType levelType);
  // Empty when the level's scene is in this build; otherwise the message the player is shown instead of the
  // level ("Level 4 (bonus) is not in this build of the game ...", counted from 1).
  static std::string NotPlayableMessage(const Level& level);

  // Loads the current level's scene, or restarts it when it is loaded already. A level whose scene is not in
  // the build is not waited for: the menu comes back and shows why.
  static void LoadCurrentLevel();
  // Plays the button sound, takes the catalogue's next level as the current one and loads it.
  static void LoadNextLevel();
  // Records the current catalogue level as completed.
  static void SaveLevel();
  // The level being played; null without a loader.
  static const Level* GetCurrentLevelInfo();
  // The name of the level scene loaded last; empty before the first load.
  static std::string_view GetCurrentSceneName();

  // A hidden ball under the UI root (local scale 15000) of the current level's type, or of the given type;
  // null for a type outside SOCCER..BOMBBALL or an empty pool.
  static BallScript* ProvideBallInCurrentLevel();
  static BallScript* ProvideBallWithType(CommEnum::BallType ballType);
  // Gives a ball or effect back to whichever pool lent it; false (and untouched) when none did.
  static bool ReturnBall(BallScript* ball);
  static void ReturnAllBalls();
  static bool ReturnFX(FXScript* fx);
  static void ReturnAllFXs();
  static void ReturnAllVisionMarks();
  // Balls still in the four ball pools.
  static std::int32_t GetAvailableBallCount();
  // Balls lent by the soccer, football and basketball pools (bombs do not count).
  static std::int32_t GetActiveBallCount();

  // Appends all available marks of the equipped shoes' pools to the lists (nothing for shoes without mark
  // pools), then parks every mark of both lists, those already in them included, under the parent: local
  // position (10000, 1000, 0), local scale 1, inactive. List is a vector of VisionMarkUI* or
  // Ref<VisionMarkUI>.
  template <typename List>
  static void GetShoesPool(Transform* parent, List& left, List& right) {
    if (!instance) return;
    switch (ShoesInventory::_CurrentEquipped()) {
      case CommEnum::ShoesType::DEFAULT:
        VisionMarkDefaultLeftPool::ProvideAll(left);
        VisionMarkDefaultRightPool::ProvideAll(right);
        break;
      case CommEnum::ShoesType::FISH:
        VisionMarkFishLeftPool::ProvideAll(left);
        VisionMarkFishRightPool::ProvideAll(right);
        break;
      case CommEnum::ShoesType::PENGUIN:
        VisionMarkPenguinLeftPool::ProvideAll(left);
        VisionMarkPenguinRightPool::ProvideAll(right);
        break;
      case CommEnum::ShoesType::SNOWBOOTS:
        VisionMarkSnowBootsLeftPool::ProvideAll(left);
        VisionMarkSnowBootsRightPool::ProvideAll(right);
        break;
      default:
        break;
    }
    for (auto& mark : left) ParkMark(mark, parent);
    for (auto& mark : right) ParkMark(mark, parent);
  }

  template <typename T>
  static void RegisterRestartLevelEvent(T* listener, void (T::*method)()) {
    if (LevelLoader* loader = instance.get()) loader->m_RestartLevelEvent.AddListener(listener, method);
  }
  template <typename T>
  static void UnregisterRestartLevelEvent(T* listener, void (T::*method)()) {
    if (LevelLoader* loader = instance.get()) loader->m_RestartLevelEvent.RemoveListener(listener, method);
  }
  template <typename T>
  static void RegisterAddScoreEvent(T* listener,
                                    void (T::*method)(CommEnum::BallType, CommEnum::FootType, Vec3)) {
    if (LevelLoader* loader = instance.get()) loader->m_AddScoreEvent.AddListener(listener, method);
  }
  template <typename T>
  static void UnregisterAddScoreEvent(T* listener,
                                      void (T::*method)(CommEnum::BallType, CommEnum::FootType, Vec3)) {
    if (LevelLoader* loader = instance.get()) loader->m_AddScoreEvent.RemoveListener(listener, method);
  }
  template <typename T>
  static void RegisterExplodeEvent(T* listener, void (T::*method)()) {
    if (LevelLoader* loader = instance.get()) loader->m_ExplodeEvent.AddListener(listener, method);
  }
  template <typename T>
  static void UnregisterExplodeEvent(T* listener, void (T::*method)()) {
    if (LevelLoader* loader = instance.get()) loader->m_ExplodeEvent.RemoveListener(listener, method);
  }

  // Raise the score and explosion events.
  static void AddScoreEvent(CommEnum::BallType ballType, CommEnum::FootType footType, Vec3 position);
  static void ExplodeEvent();

  // Listener counts (for tools and tests).
  static std::size_t RestartListenerCount();
  static std::size_t ScoreListenerCount();
  static std::size_t ExplodeListenerCount();

 protected:
  void Init() override;

 private:
  template <typename Mark>
  static void ParkMark(Mark& mark, Transform* parent) {
    if (!mark) return;
    Transform& t = mark->transform();
    t.SetParent(parent, true);
    t.SetLocalPosition(PARKED_MARK_POSITION);
    t.SetLocalScale({1, 1, 1});
    mark->gameObject().SetActive(false);
  }
  void Load();

  Level m_CurrentLevel{-1, CommEnum::LevelType::INVALID, 0, 0, CommEnum::BallType::INVALID};
  std::string m_CurrentScene;  // empty before the first load
  Event<> m_RestartLevelEvent;
  ScoreEvent m_AddScoreEvent;
  Event<> m_ExplodeEvent;
};

}  // namespace juggle
