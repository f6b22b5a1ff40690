#pragma once
// Icons for the balls above the view. While a ball is inside a trigger region tagged "Wall" (beyond the edge
// of the view) it has an icon in its colour that follows it sideways along the line of _ParentTransform, so
// the player sees where it will come down. The icons come from a small pool of the finder's own, made at
// set-up; when all are in use a further ball gets none.
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/scene_singleton.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace juggle {

class UISprite;

class BallFinder : public SceneSingleton<BallFinder> {
 public:
  class Icon {
   public:
    // Keeps the object and its sprite, and hides the object.
    explicit Icon(GameObject& go);
    void SetColor(Color color);
    void Show();
    void Hide();
    // Follows the source sideways only: world x from the source, world y and z kept.
    void CopyPosition(const Transform& source);
    GameObject* gameObject() const { return m_GO.get(); }
    UISprite* sprite() const;

   private:
    Ref<GameObject> m_GO;
    Ref<UISprite> m_SpriteUI;
  };

  Template _IconPrefab;
  Transform* _ParentTransform = nullptr;  // where the icons sit; the finder's own object when unset
  std::int32_t _PoolCount = 5;

  // Shows a free icon for the ball; nothing when none is free or no finder is loaded.
  static void RegisterBall(Transform* ball, Color color);
  // Hides the ball's icon and frees it; nothing when the ball has none.
  static void UnregisterBall(Transform* ball);

  // Icons free and in use (for tools and tests).
  static std::size_t FreeIconCount();
  static std::size_t ProvidedIconCount();
  // The icon shown for the ball, or null.
  static const Icon* IconOf(const Transform* ball);

  void Update() override;

 protected:
  void Init() override;

 private:
  struct Provided {
    Ref<GameObject> ball;
    Icon icon;
  };
  std::vector<Icon> m_PoolingIcons;
  std::vector<Provided> m_ProvidedIcons;
};

}  // namespace juggle
