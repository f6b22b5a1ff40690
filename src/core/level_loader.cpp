/*
 * Decides how the game moves from one level to the next and passes pool and event requests on for
 * the registered loader. Init and LoadNextLevel copy an entry from the catalogue into
 * m_CurrentLevel and then call Load. Load compares that level's scene name with m_CurrentScene to
 * choose between restarting in place and swapping scenes, with separate exits for the closing
 * entry and for a scene that is not in the build. Balls, effects and marks are taken back before a
 * swap.
 */
#include "core/level_loader.h"

#include <cctype>

#include "core/ball_script.h"
#include "core/fx_script.h"
#include "core/level_manager.h"
#include "core/sound_manager.h"
#include "foundation/player_notice.h"
#include "foundation/transfer_through_scene.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/scene.h"

namespace juggle {

using CommEnum::BallType;
using CommEnum::LevelType;

std::string_view LevelLoader::SceneNameFor(LevelType levelType) {
  switch (levelType) {
    case LevelType::BONUS:
      return "QMVBonusLevel";
    case LevelType::BLOCK:
      return "QMVBlockLevel";
    case LevelType::ARCADEMODE:
      return "QMVArcadeModeLevel";
    case LevelType::INVALID:
      return "Splash";
    // The kick levels share one scene, so going from level 1 (NO_KICKS) to level 2 (NO_COMBOS)
    // takes the restart path in Load, not a reload.
    default:
      return "QMVDefault";
  }
}

std::string LevelLoader::NotPlayableMessage(const Level& level) {
  // The closing entry never gets a message, whether or not its scene is in the build.
  if (level.levelType == LevelType::INVALID || SceneManager::InBuild(SceneNameFor(level.levelType)))
    return {};
  if (level.levelType == LevelType::ARCADEMODE)
    return "The arcade mode is not in this build of the game, so it cannot be played yet.";
  std::string kind(CommEnum::Name(level.levelType));
  // The cast to unsigned char is needed because tolower is undefined for negative char values
  // other than EOF.
  for (char& c : kind) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Players count the levels from 1.
  return Format("Level {0} ({1}) is not in this build of the game, so it cannot be played yet.",
                level.number + 1, kind);
}

// The level is copied, so SaveLevel moving the stored progress on does not change the level being
// played: LoadCurrentLevel still replays the same one until LoadNextLevel takes a new copy.
void LevelLoader::Init() {
  m_CurrentLevel = LevelManager::CurrentLevel();
  Load();
}

void LevelLoader::Load() {
  const std::string_view scene = SceneNameFor(m_CurrentLevel.levelType);
  if (m_CurrentLevel.levelType == LevelType::INVALID) {
    SceneManager::LoadScene(scene, LoadSceneMode::Single);
    return;
  }
  // Nothing goes back to the pools on this path; resetting what is in play is left to the restart
  // listeners.
  if (m_CurrentScene == scene) {
    m_RestartLevelEvent.Invoke();
    return;
  }
  if (const std::string message = NotPlayableMessage(m_CurrentLevel); !message.empty()) {
    // Nothing would ever be played in the gameplay scene: back to the menu, which shows the message.
    Debug::LogError(Format("Scene '{0}' of level {1} is not in the build; back to the menu", scene,
                           m_CurrentLevel.number));
    // Posted ahead of the scene change, so the message is already waiting when the menu comes up.
    PlayerNotice::Post(message);
    ReturnAllVisionMarks();
    ReturnAllBalls();
    ReturnAllFXs();
    // Without this, a later Load of the same scene name would match and raise the restart event
    // for a scene that is gone.
    m_CurrentScene.clear();
    SceneManager::LoadScene(SceneNameFor(LevelType::INVALID), LoadSceneMode::Single);
    return;
  }
  // Everything lent goes back before the old scene is unloaded, so no mark, ball or effect from it
  // is still out when the next level begins.
  ReturnAllVisionMarks();
  ReturnAllBalls();
  ReturnAllFXs();
  if (!m_CurrentScene.empty()) SceneManager::UnloadScene(m_CurrentScene);
  // A scene missing from the build is refused with an error line; nothing is loaded then, and the next load
  // of any level starts afresh.
  if (SceneManager::LoadScene(scene, LoadSceneMode::Additive))
    m_CurrentScene.assign(scene);
  else
    m_CurrentScene.clear();
}

void LevelLoader::LoadCurrentLevel() {
  if (LevelLoader* loader = instance.get()) loader->Load();
}

void LevelLoader::LoadNextLevel() {
  LevelLoader* loader = instance.get();
  if (!loader) return;
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayButtonDown();
  // NextLevel does not advance anything; it returns the entry at the stored progress. After level
  // 0 is saved the index is 1 and level 1 loads, but without SaveLevel first, level 0 would come
  // up again. When the arcade mode is forced, the closing entry is returned instead.
  loader->m_CurrentLevel = LevelManager::NextLevel();
  loader->Load();
}

void LevelLoader::SaveLevel() {
  if (instance) LevelManager::SaveLevel();
}

// The pointer leads to the loader's own member, so what it shows changes with LoadNextLevel and it
// must not outlive the loader.
const Level* LevelLoader::GetCurrentLevelInfo() {
  LevelLoader* loader = instance.get();
  return loader ? &loader->m_CurrentLevel : nullptr;
}

// The view refers to the loader's own string; copy it if it has to last past the next Load.
std::string_view LevelLoader::GetCurrentSceneName() {
  LevelLoader* loader = instance.get();
  return loader ? std::string_view(loader->m_CurrentScene) : std::string_view();
}

BallScript* LevelLoader::ProvideBallInCurrentLevel() {
  LevelLoader* loader = instance.get();
  return loader ? ProvideBallWithType(loader->m_CurrentLevel.ballType) : nullptr;
}

BallScript* LevelLoader::ProvideBallWithType(BallType ballType) {
  if (!instance) return nullptr;
  BallScript* ball = nullptr;
  switch (ballType) {
    case BallType::SOCCER:
      ball = SoccerBallPool::ProvideSingle();
      break;
    case BallType::FOOTBALL:
      ball = FootBallPool::ProvideSingle();
      break;
    case BallType::BASKETBALL:
      ball = BasketBallPool::ProvideSingle();
      break;
    case BallType::BOMBBALL:
      ball = BombBallPool::ProvideSingle();
      break;
    default:
      return nullptr;
  }
  if (!ball) return nullptr;
  if (Transform* root = TransferThroughScene::GetRecordedUIRoot()) ball->transform().SetParent(root, true);
  // Set after the parenting, so the local scale ends at this value whatever the change of parent
  // did to it.
  ball->transform().SetLocalScale({BALL_LOCAL_SCALE, BALL_LOCAL_SCALE, BALL_LOCAL_SCALE});
  ball->Hide();
  return ball;
}

// The pools are asked in turn and the first to accept the ball ends the search, so callers need
// not know its type.
bool LevelLoader::ReturnBall(BallScript* ball) {
  return SoccerBallPool::ReturnSingle(ball) || FootBallPool::ReturnSingle(ball) ||
         BasketBallPool::ReturnSingle(ball) || BombBallPool::ReturnSingle(ball);
}

void LevelLoader::ReturnAllBalls() {
  SoccerBallPool::ReturnAll();
  FootBallPool::ReturnAll();
  BasketBallPool::ReturnAll();
  BombBallPool::ReturnAll();
}

bool LevelLoader::ReturnFX(FXScript* fx) {
  return ExplosionFXPool::ReturnSingle(fx) || HitFXPool::ReturnSingle(fx) ||
         BlockBrokenFXPool::ReturnSingle(fx) || ScoreFXPool::ReturnSingle(fx);
}

void LevelLoader::ReturnAllFXs() {
  ExplosionFXPool::ReturnAll();
  HitFXPool::ReturnAll();
  BlockBrokenFXPool::ReturnAll();
  ScoreFXPool::ReturnAll();
}

// Covers the pools of all four kinds of shoes, not just the equipped ones, so marks lent before a
// change of shoes come back too.
void LevelLoader::ReturnAllVisionMarks() {
  VisionMarkDefaultLeftPool::ReturnAll();
  VisionMarkDefaultRightPool::ReturnAll();
  VisionMarkFishLeftPool::ReturnAll();
  VisionMarkFishRightPool::ReturnAll();
  VisionMarkPenguinLeftPool::ReturnAll();
  VisionMarkPenguinRightPool::ReturnAll();
  VisionMarkSnowBootsLeftPool::ReturnAll();
  VisionMarkSnowBootsRightPool::ReturnAll();
}

std::int32_t LevelLoader::GetAvailableBallCount() {
  return SoccerBallPool::GetAvailableCount() + FootBallPool::GetAvailableCount() +
         BasketBallPool::GetAvailableCount() + BombBallPool::GetAvailableCount();
}

std::int32_t LevelLoader::GetActiveBallCount() {
  // The balls handed out, counted: a pool whose template copies failed holds fewer than its size.
  return SoccerBallPool::GetTakenCount() + FootBallPool::GetTakenCount() + BasketBallPool::GetTakenCount();
}

void LevelLoader::AddScoreEvent(BallType ballType, CommEnum::FootType footType, Vec3 position) {
  if (LevelLoader* loader = instance.get()) loader->m_AddScoreEvent.Invoke(ballType, footType, position);
}

void LevelLoader::ExplodeEvent() {
  if (LevelLoader* loader = instance.get()) loader->m_ExplodeEvent.Invoke();
}

std::size_t LevelLoader::RestartListenerCount() {
  LevelLoader* loader = instance.get();
  return loader ? loader->m_RestartLevelEvent.ListenerCount() : 0;
}
std::size_t LevelLoader::ScoreListenerCount() {
  LevelLoader* loader = instance.get();
  return loader ? loader->m_AddScoreEvent.ListenerCount() : 0;
}
std::size_t LevelLoader::ExplodeListenerCount() {
  LevelLoader* loader = instance.get();
  return loader ? loader->m_ExplodeEvent.ListenerCount() : 0;
}

}  // namespace juggle
