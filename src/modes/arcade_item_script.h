#pragma once
// A pick-up item of the arcade mode, on a tile of the item grid. Shown, it plays its appear animation for
// _SpawnTime (it cannot be collected meanwhile), tells the arcade manager it has appeared, and then lives
// _LifeTime seconds, blinking faster as its blink curve rises; at the end of its life it vanishes. A ball
// that flies through it collects it. Its kind is the pool it belongs to (see ArcadeModeLevelManager).
#include <vector>

#include "core/animation_curve.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace juggle {

class AudioClip;
class Collider2D;
class UISprite;

struct ItemTile {
  int column = 0;
  int row = 0;
  bool operator==(const ItemTile&) const = default;
};

class ArcadeItemScript : public Behaviour {
 public:
  float _SpawnTime = 0.f;
  Ref<GameObject> _SpawnAni;
  std::vector<Ref<GameObject>> _Others;
  float _LifeTime = 10.f;
  AnimationCurve _BlinkCurve;
  float _BlinkCycleMax = 0.5f;
  float _BlinkCycleMin = 0.1f;
  Ref<UISprite> _SpriteUI;
  Ref<const AudioClip> _CollectClip;
  ItemTile m_TileIndex;
  bool m_IsSpawning = false;
  // Set in the scene for the kinds a player keeps the balls away from (the bomb, the shrinking item).
  bool avoidByPlayer = false;
  // How a player ranks it among the items worth having: 0 first (a ball item, which puts another ball in play
  // and multiplies the score), then 1 (fish, size-up).
  int playerRank = 1;

  void Show();
  void Hide();
  void SetTileIndex(ItemTile tile) { m_TileIndex = tile; }
  ItemTile GetTileIndex() const { return m_TileIndex; }

  void OnTriggerEnter2D(Collider2D& other) override;

 private:
  Routine DoingSpawn();
  Routine DoingPlayLifeTime();
  void StartLife();
};

}  // namespace juggle
