/*
 * Turns the values of tuning.h into game objects: balls, foot marks, particle effects, arcade
 * items and the scene camera. Apart from the camera's function, the public ones build nothing
 * themselves: they return a closure holding copies of their arguments, and each call of it makes a
 * fresh object. Child objects come before the script that needs a Ref to them. Except for the
 * finder icon, the templates' objects are handed back switched off, so the caller must activate
 * them. Sorting orders stack the field from the shoe glow (2) through shoe, trail, ball, block
 * pieces, bursts and score to the items (12).
 */
#include "scenes/templates.h"

#include <string>

#include "assets/shoe_images.h"
#include "core/ball_script.h"
#include "core/foot_script.h"
#include "core/fx_script.h"
#include "core/score_effect.h"
#include "modes/arcade_item_script.h"
#include "modes/block_broken_effect.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/resources.h"
#include "platform/engine/camera.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/drawable.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "platform/widgets/particle_effect.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_sprite.h"
#include "scenes/tuning.h"
#include "vision/vision_camera.h"
#include "vision/vision_mark_ui.h"

namespace juggle::templates {
namespace {

using CommEnum::BallType;
using CommEnum::FootType;
using CommEnum::ShoesType;

// A type without a case of its own gets the soccer ball's values, so a new ball kind needs a case
// here as well as its record in tuning.h.
const tuning::BallKind& KindOf(BallType type) {
  switch (type) {
    case BallType::FOOTBALL:
      return tuning::kFootball;
    case BallType::BASKETBALL:
      return tuning::kBasketball;
    case BallType::BOMBBALL:
      return tuning::kBomb;
    default:
      return tuning::kSoccer;
  }
}

// Gives the skin part of the mark's name and of its image name, so the shoe images must be named
// in lower case; a type whose name comes back empty uses the "default" images.
std::string SkinName(ShoesType shoes) {
  std::string s(CommEnum::Name(shoes));
  // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
  // char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s.empty() ? "default" : s;
}

// The ball is switched off before its components are added and stays off on return. The trail is
// built first because the ball script takes a Ref to it at the end.
GameObject& MakeBall(BallType type, Transform* parent) {
  const tuning::BallKind& kind = KindOf(type);
  // The ball's later scale is divided out here: 15000 x 2 / 1280 = 23.4375 world units per local
  // unit, so the soccer ball's 0.085 becomes about 0.0036. The picture (2r wide) and the circle
  // collider (r) both use it and so keep the same outline.
  const float r = kind.worldRadius / tuning::kBallWorldPerLocal;  // local units
  GameObject& ball = CreateGameObject(kind.name, parent);
  ball.SetTag("Ball");
  ball.SetActive(false);

  auto& trailObject = CreateGameObject("Trail", &ball.transform());
  auto& trail = trailObject.AddComponent<ParticleEffect>();
  trail.worldSpace = true;
  trail.loop = true;
  trail.burstCount = 0;
  // 70 puffs a second living 0.3 s make about 21 alive at once, well under the cap of 48. Raising
  // the rate or the lifetime much further would need a higher cap, or the trail would thin out.
  trail.emissionRate = 70;
  trail.maxParticles = 48;
  trail.startSpeed = 0;
  trail.speedVariation = 0;
  trail.startLifetime = 0.3f;
  trail.startSize = 1.7f * r;
  trail.endSizeMultiplier = 0.2f;
  trail.startColor = kind.trailColor;
  trail.sortingOrder = 4;

  auto& sprite = ball.AddComponent<SpriteRenderer>(kind.image);
  sprite.size = {2 * r, 2 * r};
  sprite.sortingOrder = 6;
  auto& rb = ball.AddComponent<Rigidbody2D>();
  rb.SetMass(kind.mass);
  rb.SetDrag(kind.drag);
  rb.SetAngularDrag(0.5f);
  rb.SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
  auto& col = ball.AddComponent<CircleCollider2D>(r);
  col.SetBounciness(kind.bounciness);
  col.SetFriction(0.5f);

  auto& script = ball.AddComponent<BallScript>();
  script.rb2D = Ref<Rigidbody2D>(rb);
  script.collider2D = Ref<Collider2D>(static_cast<Collider2D&>(col));
  script.bounceThrust = kind.bounceThrust;
  // By the rule in tuning.h, a foot rising at 0.25 units a second pushes a resting ball with 40 x
  // 0.25 + 20 = 30; from 0.5 upwards the push stays at 20 + 20 = 40.
  script.restPushMinSpeed = tuning::kRestPushMinFootSpeed;
  script.restPushPerSpeed = tuning::kRestPushPerFootSpeed;
  script.restPushMax = tuning::kRestPushMax;
  script.restPushBase = tuning::kRestPushBase;
  script.trailEffect = Ref<ParticleEffect>(trail);
  script.waitForTrailEffect._Time = tuning::kTrailSeconds;
  script.iconColor = kind.iconColor;
  script.wallClip = Ref<const AudioClip>(Resources::LoadClip("wall"));
  script.ballType = type;
  return ball;
}

constexpr float kMarkColliderWidth = 0.9f;  // the foot's capsule, as a share of the mark's width

// Builds one shoe with its collider, its hidden glow and the scripts that drive it. Sizes are in
// the mark's 100 x 100 local box, so the later scaling stretches picture and capsule together.
GameObject& MakeMark(ShoesType shoes, FootType foot, Transform* parent) {
  const bool left = foot == FootType::LEFT;
  const std::string skin = SkinName(shoes);
  GameObject& mark = CreateGameObject(std::string("Mark ") + skin + (left ? " left" : " right"), parent);
  mark.SetTag("Detection");
  mark.SetActive(false);
  const float s = tuning::kMarkLocalSize;

  GameObject& glow = CreateGameObject("Glow", &mark.transform());
  // Half as wide again as the mark and one order below the shoe, so it shows as a rim around it.
  // It is a child object so that it can be switched on and off without touching the shoe or its
  // collider.
  auto& glowSprite = glow.AddComponent<SpriteRenderer>("shoe_glow");
  glowSprite.size = {s * 1.5f, s * 1.5f};
  glowSprite.color = Color{1.f, 0.92f, 0.45f, 0.9f};
  glowSprite.sortingOrder = 2;
  glow.SetActive(false);

  auto& sprite = mark.AddComponent<SpriteRenderer>("shoe_" + skin + (left ? "_left" : "_right"));
  // The shoe is drawn over its collider (a capsule of kMarkColliderWidth x 1 of the mark): the picture is
  // sized and placed so that the shoe itself, not the picture's transparent margin, covers the capsule, and
  // what the player sees touching a ball is what touches it.
  static const assets::ShoeExtent shoe = assets::ShoeBodyExtent();
  // If the shoe filled 0.2 to 0.8 of the picture's width, the picture would be drawn 100 x 0.9 /
  // 0.6 = 150 wide, which makes the shoe itself 90, the capsule's width.
  sprite.size = {s * kMarkColliderWidth / (shoe.x1 - shoe.x0), s / (shoe.y1 - shoe.y0)};
  const float shoeX = (shoe.x0 + shoe.x1) / 2;  // the left shoe's; the right one is mirrored
  // The pivot is the middle of the shoe, not of the picture. The extent's y is turned over for the
  // pivot: a shoe from 0.1 to 0.7 has its middle at 0.4, which gives 0.6. For the right foot x is
  // mirrored in the same way.
  sprite.pivot = {left ? shoeX : 1 - shoeX, 1 - (shoe.y0 + shoe.y1) / 2};
  sprite.alpha = 0.55f;  // the player's own shoes show through from the camera picture
  sprite.sortingOrder = 3;
  mark.AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
  auto& col =
      mark.AddComponent<CapsuleCollider2D>(Vec2{s * kMarkColliderWidth, s}, CapsuleDirection2D::Vertical);
  // The larger bounciness of two touching colliders counts, so with 0 here a soccer ball keeps its
  // own 0.3; a foot value above a ball's would take over for that ball.
  col.SetBounciness(tuning::kFootBounciness);
  col.SetFriction(0.6f);
  auto& footScript = mark.AddComponent<FootScript>();
  footScript.footType = foot;
  footScript.glowObject = Ref<GameObject>(glow);
  footScript.kickClip = Ref<const AudioClip>(Resources::LoadClip("kick"));
  auto& ui = mark.AddComponent<VisionMarkUI>();
  ui.footScript = Ref<FootScript>(footScript);
  ui._maxSpeed = tuning::kFootMaxSpeed;
  ui._catchUpSeconds = tuning::kFootCatchUpSeconds;
  ui._velocitySmoothingSeconds = tuning::kFootVelocitySmoothingSeconds;
  return mark;
}

// Shared base of the one-shot effects: the whole burst goes out when the object is enabled.
// Callers may still change the returned object, since it is off and has not played yet.
GameObject& MakeBurst(const char* name, Transform* parent, float life, Color color, int count, float speed,
                      float size, float gravity) {
  GameObject& fx = CreateGameObject(name, parent);
  fx.SetActive(false);
  auto& p = fx.AddComponent<ParticleEffect>();
  p.playOnEnable = true;
  p.burstCount = count;
  p.maxParticles = count;
  p.startSpeed = speed;
  p.startSize = size;
  // The particles get 70 % of the object's life so that they fade out before it ends: the hit
  // effect's 0.8 s gives 0.56 s, the explosion's 1.2 s gives 0.84 s.
  p.startLifetime = life * 0.7f;
  p.startColor = color;
  p.gravity = gravity;
  p.spreadAngle = 110;
  p.sortingOrder = 8;
  auto& script = fx.AddComponent<FXScript>();
  script._LifeTime = life;
  return fx;
}

}  // namespace

Template Ball(BallType type) {
  return [type](Scene&, Transform* parent) -> GameObject& { return MakeBall(type, parent); };
}

Template Mark(ShoesType shoes, FootType foot) {
  return [shoes, foot](Scene&, Transform* parent) -> GameObject& { return MakeMark(shoes, foot, parent); };
}

Template HitEffect() {
  return [](Scene&, Transform* parent) -> GameObject& {
    GameObject& fx =
        MakeBurst("HitFX", parent, tuning::kHitEffectLife, Color{1, 0.95f, 0.6f, 1}, 14, 520, 26, 900);
    // Narrows the 110 degrees MakeBurst has set; this works because the effect is still switched
    // off. The component is there for certain, as MakeBurst has just added it.
    fx.GetComponent<ParticleEffect>()->spreadAngle = 70;
    return fx;
  };
}

Template ScoreEffectTemplate() {
  return [](Scene&, Transform* parent) -> GameObject& {
    GameObject& fx = CreateGameObject("ScoreFX", parent);
    fx.SetActive(false);
    // The text is only a starting value; order 9 keeps the number readable over the bursts at 8.
    auto& label = fx.AddComponent<UILabel>("+0", 56);
    label.color = Color{1, 0.9f, 0.3f, 1};
    label.effect = TextEffect::Outline;
    label.sortingOrder = 9;
    fx.AddComponent<ScoreEffect>();
    fx.AddComponent<FXScript>()._LifeTime = tuning::kScoreEffectLife;
    return fx;
  };
}

Template ExplosionEffect() {
  return [](Scene&, Transform* parent) -> GameObject& {
    return MakeBurst("ExplosionFX", parent, tuning::kExplosionLife, Color{1, 0.55f, 0.15f, 1}, 40, 700, 60,
                     300);
  };
}

Template BlockBrokenEffect() {
  return [](Scene&, Transform* parent) -> GameObject& {
    // A puff of dust, and the block's four quarters as bodies that fly apart and fall.
    GameObject& fx = MakeBurst("BlockBrokenFX", parent, tuning::kBlockPiecesLife,
                               Color{0.95f, 0.9f, 0.8f, 0.9f}, 10, 260, 26, 600);
    // A quarter of the 216 x 54 block is 108 x 27.
    const Vec2 piece{tuning::kBlockSize.x / 2, tuning::kBlockSize.y / 2};
    for (int i = 0; i < 4; ++i) {
      GameObject& p = CreateGameObject("Piece" + std::to_string(i), &fx.transform());
      p.SetLayer(tuning::kDebrisLayer);
      // Pieces run left to right, top row first: piece 0 sits at (-54, 13.5), piece 3 at (54,
      // -13.5). The images block_piece_0 to block_piece_3 must follow the same order, or the block
      // looks shuffled as it breaks.
      const float sx = (i % 2 == 0) ? -0.5f : 0.5f, sy = (i < 2) ? 0.5f : -0.5f;
      p.transform().SetLocalPosition({sx * piece.x, sy * piece.y, 0});
      auto& sprite = p.AddComponent<SpriteRenderer>("block_piece_" + std::to_string(i));
      sprite.size = piece;
      sprite.sortingOrder = 7;
      auto& rb = p.AddComponent<Rigidbody2D>();
      // The fixed mass has to stand, not one worked out from the collider: an impulse of 50 times
      // a ball speed of 4 gives 200 / 90, about 2.2 units a second, and a lighter piece would fly
      // off faster.
      rb.SetUseAutoMass(false);
      rb.SetMass(tuning::kPieceMass);
      rb.SetAngularDrag(0.2f);
      p.AddComponent<BoxCollider2D>(piece);
    }
    fx.AddComponent<Tint>();  // the broken block's colour, set when it breaks
    // The qualified name is needed: inside this namespace the plain one means the template
    // function, not the component.
    fx.AddComponent<juggle::BlockBrokenEffect>();
    return fx;
  };
}

// The closure keeps the image pointer, not a copy of the text, so the caller must pass a string
// that outlives the template, such as a literal.
Template ArcadeItem(const char* image, bool avoidByPlayer, int playerRank) {
  return [image, avoidByPlayer, playerRank](Scene&, Transform* parent) -> GameObject& {
    GameObject& item = CreateGameObject(std::string("Item ") + image, parent);
    item.SetActive(false);
    // The radius of 48 is half the icon's 96, so the trigger circle just fits the drawn square. As
    // a trigger it notices a ball without deflecting it.
    item.AddComponent<CircleCollider2D>(tuning::kItemTriggerRadius).SetIsTrigger(true);
    GameObject& icon = CreateGameObject("Icon", &item.transform());
    auto& sprite = icon.AddComponent<UISprite>(image);
    sprite.size = {tuning::kItemSize, tuning::kItemSize};
    // Among the play field, under the HUD's signs (20 and up); a tutorial lifts its own item above the
    // curtain.
    sprite.sortingOrder = 12;
    GameObject& spawn = CreateGameObject("SpawnAni", &item.transform());
    auto& sparkle = spawn.AddComponent<ParticleEffect>();
    sparkle.playOnEnable = true;
    sparkle.burstCount = 16;
    sparkle.maxParticles = 16;
    sparkle.startSpeed = 140;
    sparkle.startSize = 22;
    // The sparks live exactly as long as the script's spawn time, so changing the one constant
    // keeps both in step.
    sparkle.startLifetime = tuning::kItemSpawnSeconds;
    sparkle.startColor = Color{1, 0.95f, 0.55f, 1};
    sparkle.spreadAngle = 360;
    sparkle.gravity = 0;
    sparkle.sortingOrder = 12;
    spawn.SetActive(false);
    auto& script = item.AddComponent<ArcadeItemScript>();
    script.avoidByPlayer = avoidByPlayer;
    script.playerRank = playerRank;
    script.spotlightSortingOrder = 32;  // the curtain is 31, the panels 33 and up
    script._SpawnTime = tuning::kItemSpawnSeconds;
    script._SpawnAni = Ref<GameObject>(spawn);
    script._Others.emplace_back(icon);
    script._LifeTime = tuning::kItemLifeSeconds;
    // Steady for the first 60 % of its life, then blinking faster and faster.
    script._BlinkCurve = AnimationCurve::Empty();
    // Time runs over the share of the life spent: with a life of 10 s the keys lie at 0, 6, 6.1
    // and 10 s. The close pair at 0.6 and 0.61 keeps the steady part flat up to the start of the
    // fall.
    script._BlinkCurve.AddKey(0, 1);
    script._BlinkCurve.AddKey(0.6f, 1);
    script._BlinkCurve.AddKey(0.61f, 0.95f);
    script._BlinkCurve.AddKey(1, 0);
    script._SpriteUI = Ref<UISprite>(sprite);
    script._CollectClip = Ref<const AudioClip>(Resources::LoadClip("item_collect"));
    return item;
  };
}

Template FinderIcon() {
  return [](Scene&, Transform* parent) -> GameObject& {
    // Unlike the other templates' objects, this one is left switched on.
    GameObject& icon = CreateGameObject("FinderIcon", parent);
    auto& ring = icon.AddComponent<UISprite>("finder_arrow");
    ring.size = {56, 56};
    ring.sortingOrder = 20;
    return icon;
  };
}

GameObject& CameraPictureCamera() {
  // No parent is given and the object stays switched on, so it is live from this call. Each call
  // makes another camera, so a scene builder should call it once.
  GameObject& camera = CreateGameObject("Main Camera");
  Camera& c = camera.AddComponent<Camera>();
  c.role = Camera::Role::Scene;
  c.depth = -1;
  camera.AddComponent<VisionCamera>();
  return camera;
}

}  // namespace juggle::templates
