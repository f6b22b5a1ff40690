#include "scenes/play_view_impl.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/ball_script.h"
#include "modes/arcade_item_script.h"
#include "modes/block_script.h"
#include "modes/coin_script.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/rigidbody2d.h"
#include "scenes/tuning.h"

namespace juggle {
namespace {
float OrthoSize() {
  Camera* cam = Camera::FirstWithRole(Camera::Role::Ui);
  return cam ? cam->orthographicSize : 1.f;
}
Vec2 CameraCenter() {
  Camera* cam = Camera::FirstWithRole(Camera::Role::Ui);
  return cam ? cam->transform().position().xy() : Vec2{};
}
float g_GravityScale = 1.f;
}  // namespace

int ScenePlayView::Balls(BallView* out, int max) const {
  Engine* e = Engine::Current();
  if (!e) return 0;
  int n = 0;
  for (const auto& o : e->Objects()) {
    if (n >= max) break;
    if (o->IsDestroying() || !o->activeInHierarchy()) continue;
    BallScript* ball = o->GetComponent<BallScript>();
    if (!ball || !ball->IsShown()) continue;
    Rigidbody2D* rb = ball->rb2D.get();
    if (!rb) continue;
    BallView& v = out[n++];
    v.position = rb->position();
    v.velocity = rb->velocity();
    v.bomb = ball->ballType == CommEnum::BallType::BOMBBALL;
    v.radius = 0.1f;
    // Read without touching the physics (a bounds query would build pending shapes early, so a watched run
    // would step differently from one nobody watches).
    if (const auto* c = dynamic_cast<const CircleCollider2D*>(ball->collider2D.get())) {
      const Vec3 s = c->transform().lossyScale();
      v.radius = c->radius() * std::max(std::fabs(s.x), std::fabs(s.y));
    }
    g_GravityScale = rb->gravityScale();
  }
  return n;
}

namespace {

struct TargetParts {
  CoinScript* coin = nullptr;
  BlockScript* block = nullptr;
  ArcadeItemScript* item = nullptr;
};

// The target scripts of an object in one pass over its components, by exact type (none of these scripts has a
// subclass): the same answer as three GetComponent calls, whose casts cost most of a headless frame when the
// simulated player looked over every object of the scene each frame.
TargetParts PartsOf(const GameObject& o) {
  TargetParts p;
  for (const auto& c : o.components()) {
    if (c->IsDestroying()) continue;
    const Component& component = *c;
    const std::type_info& type = typeid(component);
    if (type == typeid(CoinScript)) {
      if (!p.coin) p.coin = static_cast<CoinScript*>(c.get());
    } else if (type == typeid(BlockScript)) {
      if (!p.block) p.block = static_cast<BlockScript*>(c.get());
    } else if (type == typeid(ArcadeItemScript)) {
      if (!p.item) p.item = static_cast<ArcadeItemScript*>(c.get());
    }
  }
  return p;
}

}  // namespace

int ScenePlayView::Targets(TargetView* out, int max) const {
  // What a player sees on the field: the coins of the bundle on show (not those already on their way), the
  // blocks standing (the lowest row first) and the items on the field (those worth having as targets, a
  // bomb or one that shrinks as things to keep the balls away from).
  Engine* e = Engine::Current();
  if (!e) return 0;
  int n = 0;
  float lowestBlock = 1e9f;
  for (const auto& o : e->Objects())
    if (!o->IsDestroying() && o->activeInHierarchy() && PartsOf(*o).block)
      lowestBlock = std::min(lowestBlock, o->transform().position().y);
  for (const auto& o : e->Objects()) {
    if (n >= max) break;
    if (o->IsDestroying() || !o->activeInHierarchy()) continue;
    const TargetParts parts = PartsOf(*o);
    if (!parts.coin && !parts.block && !parts.item) continue;
    TargetView t;
    t.position = o->transform().position().xy();
    if (CoinScript* coin = parts.coin) {
      if (coin->IsFlying()) continue;
      t.rank = 0;
    } else if (parts.block) {
      t.rank = t.position.y > lowestBlock + 0.02f ? 1 : 0;
      // Just reaching the block's underside (a little past it, to touch it), so the ball comes back down
      // gently.
      float halfHeight = 0.f;
      if (const BoxCollider2D* box = o->GetComponent<BoxCollider2D>())
        halfHeight = 0.5f * box->size().y * std::fabs(o->transform().lossyScale().y);
      t.apexAbove = -halfHeight + 0.03f;
    } else if (ArcadeItemScript* item = parts.item) {
      if (item->m_IsSpawning) continue;
      t.rank = item->playerRank;
      t.avoid = item->avoidByPlayer;
      t.radius = tuning::kItemTriggerRadius * std::fabs(o->transform().lossyScale().x);
    } else {
      continue;
    }
    out[n++] = t;
  }
  return n;
}

Vec2 ScenePlayView::WorldToScreen(Vec2 world) const {
  const float ppu = PixelsPerUnit();
  const Vec2 c = CameraCenter();
  return {(world.x - c.x) * ppu + Screen::width() * 0.5f, Screen::height() * 0.5f - (world.y - c.y) * ppu};
}

Vec2 ScenePlayView::ScreenToWorld(Vec2 screen) const {
  const float ppu = PixelsPerUnit();
  const Vec2 c = CameraCenter();
  return {c.x + (screen.x - Screen::width() * 0.5f) / ppu, c.y + (Screen::height() * 0.5f - screen.y) / ppu};
}

float ScenePlayView::PixelsPerUnit() const { return Screen::height() / (2.f * OrthoSize()); }

float ScenePlayView::HalfWidth() const {
  return OrthoSize() * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

// The walls' bounciness is the larger of the two in a contact, and theirs is the larger.
float ScenePlayView::WallBounce() const { return tuning::kWallBounciness; }

float ScenePlayView::Gravity() const { return -Physics2D::gravity().y * g_GravityScale; }

}  // namespace juggle
