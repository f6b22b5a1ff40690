/*
 * Moves a fixed set of icons between a free list and a list of icons in use. Init clones them from
 * the template, RegisterBall hands the first free one to a ball, UnregisterBall puts it back, and
 * Update keeps those in use above their balls. The static calls reach the lists through the
 * scene's finder and have no effect without one.
 */
#include "core/ball_finder.h"

#include <algorithm>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle {

// Hiding here keeps a new icon out of sight until RegisterBall shows it.
BallFinder::Icon::Icon(GameObject& go) : m_GO(&go), m_SpriteUI(go.GetComponent<UISprite>()) { Hide(); }

UISprite* BallFinder::Icon::sprite() const { return m_SpriteUI.get(); }

void BallFinder::Icon::SetColor(Color color) {
  if (UISprite* s = m_SpriteUI.get()) s->color = color;
}

void BallFinder::Icon::Show() {
  if (GameObject* go = m_GO.get()) go->SetActive(true);
}

void BallFinder::Icon::Hide() {
  if (GameObject* go = m_GO.get()) go->SetActive(false);
}

void BallFinder::Icon::CopyPosition(const Transform& source) {
  GameObject* go = m_GO.get();
  if (!go) return;
  const Vec3 own = go->transform().position();
  go->transform().SetPosition({source.position().x, own.y, own.z});
}

void BallFinder::Init() {
  // A count of 0 or less leaves the pool empty without an error, and RegisterBall then returns
  // early.
  if (_PoolCount <= 0) return;
  if (!_IconPrefab) {
    Debug::LogError(
        Format("BallFinder on '{0}' has no icon template: balls above the view get no icon. Set its "
               "_IconPrefab in the scene.",
               gameObject().name()));
    return;
  }
  Transform* parent = _ParentTransform ? _ParentTransform : &transform();
  const auto count = static_cast<std::size_t>(_PoolCount);
  // An icon is in one list at a time, so neither list outgrows this capacity.
  m_PoolingIcons.reserve(count);
  m_ProvidedIcons.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    GameObject& go = Instantiate(_IconPrefab, parent);
    go.transform().SetLocalPosition({0, 0, 0});
    m_PoolingIcons.emplace_back(go);
  }
}

void BallFinder::RegisterBall(Transform* ball, Color color) {
  BallFinder* finder = instance.get();
  if (!finder || !ball || finder->m_PoolingIcons.empty()) return;
  // Copied before the erase, which would invalidate a reference. Taking from the front and
  // returning to the back reuses the icons in turn.
  Icon icon = finder->m_PoolingIcons.front();
  finder->m_PoolingIcons.erase(finder->m_PoolingIcons.begin());
  finder->m_ProvidedIcons.push_back(Provided{Ref<GameObject>(&ball->gameObject()), icon});
  // Position and colour are set before showing, so the icon does not appear with those of its
  // previous ball.
  icon.CopyPosition(*ball);
  icon.SetColor(color);
  icon.Show();
}

void BallFinder::UnregisterBall(Transform* ball) {
  BallFinder* finder = instance.get();
  if (!finder || !ball) return;
  auto& provided = finder->m_ProvidedIcons;
  auto it = std::find_if(provided.begin(), provided.end(),
                         [ball](const Provided& p) { return p.ball.get() == &ball->gameObject(); });
  // An ordinary case: the pool was empty when the ball registered, or its icon was freed earlier.
  if (it == provided.end()) return;
  Icon icon = it->icon;
  icon.Hide();
  provided.erase(it);
  finder->m_PoolingIcons.push_back(icon);
}

std::size_t BallFinder::FreeIconCount() {
  BallFinder* finder = instance.get();
  return finder ? finder->m_PoolingIcons.size() : 0;
}

std::size_t BallFinder::ProvidedIconCount() {
  BallFinder* finder = instance.get();
  return finder ? finder->m_ProvidedIcons.size() : 0;
}

// The pointer leads into the list of icons in use. Do not keep it across UnregisterBall, whose
// erase moves later entries.
const BallFinder::Icon* BallFinder::IconOf(const Transform* ball) {
  BallFinder* finder = instance.get();
  if (!finder || !ball) return nullptr;
  for (const Provided& p : finder->m_ProvidedIcons)
    if (p.ball.get() == &ball->gameObject()) return &p.icon;
  return nullptr;
}

void BallFinder::Update() {
  for (Provided& p : m_ProvidedIcons)
    if (GameObject* ball = p.ball.get()) p.icon.CopyPosition(ball->transform());
}

}  // namespace juggle
