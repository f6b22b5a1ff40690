#pragma once
// A pick-up item of the arcade mode, on a tile of the item grid. Shown, it plays its appear animation for
// _SpawnTime (it cannot be collected meanwhile), tells its listener it has appeared, and then lives _LifeTime
// seconds, blinking faster as its blink curve rises; at the end of its life it vanishes. A ball that flies
// through it collects it. At a round's end it fades out. Its kind is the pool it belongs to (see
// ArcadeItemField). The field that places an item sets its listener; an item without one only hides.
#include <climits>
#include <vector>

#include "core/animation_curve.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace juggle {

class AudioClip;
class Collider2D;
class UISprite;
class ArcadeItemScript;

struct ItemTile {
  int column = 0;
  int row = 0;
  bool operator==(const ItemTile&) const = default;
};

// What an item tells the one who placed it.
class ArcadeItemListener {
 public:
  // The appear animation is over (at once for an item without one).
  virtual void OnItemAppeared(ArcadeItemScript& item) = 0;
  // A ball's collider flew through it; the item has hidden itself.
  virtual void OnItemCollected(ArcadeItemScript& item, Collider2D& ball) = 0;
  // Its life or its fade-out has ended.
  virtual void OnItemGone(ArcadeItemScript& item) = 0;

 protected:
  ~ArcadeItemListener() = default;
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
  // The draw order of its sprite while a tutorial spotlights it above the curtain.
  int spotlightSortingOrder = 32;

  void Show();
  void Hide();
  void SetTileIndex(ItemTile tile) { m_TileIndex = tile; }
  ItemTile GetTileIndex() const { return m_TileIndex; }
  void SetListener(ArcadeItemListener* listener) { m_Listener = listener; }

  // Fades the item out over `seconds` of game time (it can no longer be collected), then it is gone.
  void FadeOut(float seconds);
  bool IsFading() const { return m_IsFading; }
  // Raises the sprite above the tutorial curtain, or puts it back in its place among the play field.
  void SetSpotlight(bool on);

  void OnTriggerEnter2D(Collider2D& other) override;

 private:
  Routine DoingSpawn();
  Routine DoingPlayLifeTime();
  Routine DoingFadeOut(float seconds);
  void StartLife();

  ArcadeItemListener* m_Listener = nullptr;
  bool m_IsFading = false;
  int m_RestSortingOrder = INT_MIN;
};

}  // namespace juggle
