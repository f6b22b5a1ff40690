/*
 * Builds a sandbox scene in which twelve balls bounce between four walls and a paddle that the
 * player steers. BuildDemo creates the camera, walls, balls and paddle first, then the labels and
 * the reset button. The bodies are gathered in DemoBalls, whose ResetBalls gives them their start
 * positions and speeds, both when the scene starts and when the button is pressed. PointerPaddle
 * and FrameRateLabel work on their own, each from its Update.
 */
#include "scenes/physics_demo.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/random.h"
#include "platform/engine/screen.h"
#include "platform/input/input.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/sprite_renderer.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_factory.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_root.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle {
namespace {

struct DemoBall {
  const char* image;
  float radius, bounciness, mass;
};
// The ball loop picks a row with i % 4, so a change in the number of rows must be matched there.
constexpr DemoBall kBalls[] = {
    {"ball_soccer", 0.085f, 0.8f, 0.45f},
    {"ball_football", 0.08f, 0.6f, 0.42f},
    {"ball_basketball", 0.1f, 0.85f, 0.62f},
    {"ball_bomb", 0.09f, 0.4f, 0.9f},
};

// Moves its kinematic body to the pointer; without pointer input it sweeps on its own.
class PointerPaddle : public Behaviour {
 public:
  void Update() override {
    Camera* cam = Camera::FirstWithRole(Camera::Role::Ui);
    if (!cam) return;
    Vec2 p = Input::pointerDevicePosition();
    // It follows the pointer once the pointer has moved; until then (and in headless runs) it sweeps.
    if (m_Seen && p != m_LastPointer) m_Follow = true;
    // The first frame with a camera just records the pointer, so a pointer resting somewhere does
    // not count as moved. Once m_Follow is set it stays set, and the sweep does not come back.
    m_Seen = true;
    m_LastPointer = p;
    if (m_Follow) {
      Vec3 w = cam->ScreenToWorldPoint({p.x, p.y, 0});
      // The height is capped at 0.2, below the lowest starting row of balls at 0.3; x follows the
      // pointer without a limit.
      transform().SetPosition({w.x, std::min(w.y, 0.2f), 0});
    } else {
      float t = static_cast<float>(Time::time());
      // The sweep keeps x within 0.35 of the middle. With half the paddle's width, 0.18, its end
      // reaches 0.53, short of the wall face at 0.5625.
      transform().SetPosition({0.35f * std::sin(t * 1.7f), -0.7f + 0.08f * std::sin(t * 3.1f), 0});
    }
  }

 private:
  Vec2 m_LastPointer{};
  bool m_Seen = false;
  bool m_Follow = false;
};

// Shows the frame rate, averaged over half a second.
class FrameRateLabel : public Behaviour {
 public:
  void Update() override {
    m_Frames++;
    // Unscaled time keeps the reading independent of the game's time scale. For example, 30 frames
    // in 0.5 s show as "60 FPS", and then both sums start again from zero.
    m_Elapsed += Time::unscaledDeltaTime();
    if (m_Elapsed >= 0.5f) {
      char text[32];
      std::snprintf(text, sizeof(text), "%.0f FPS", m_Frames / m_Elapsed);
      if (UILabel* l = GetComponent<UILabel>()) l->SetText(text);
      m_Frames = 0;
      m_Elapsed = 0;
    }
  }

 private:
  int m_Frames = 0;
  float m_Elapsed = 0;
};

class DemoBalls : public Behaviour {
 public:
  std::vector<Ref<Rigidbody2D>> balls;
  void ResetBalls() {
    for (std::size_t i = 0; i < balls.size(); ++i) {
      Rigidbody2D* rb = balls[i].get();
      if (!rb) continue;
      // Four columns from -0.4 to 0.4, and a new row 0.25 higher after every fourth ball. Ball 6
      // is in column 2 of row 1: x = -0.4 + 0.8 * 2 / 3 = 0.13 and y = 0.55, before the random
      // shift of up to 0.05 in x.
      float x = -0.4f + 0.8f * static_cast<float>(i % 4) / 3.f;
      rb->SetPosition({x + Random::Range(-0.05f, 0.05f), 0.3f + 0.25f * static_cast<float>(i / 4)});
      rb->SetVelocity({Random::Range(-1.f, 1.f), Random::Range(0.f, 2.f)});
      rb->SetAngularVelocity(Random::Range(-180.f, 180.f));
    }
  }
  void Start() override { ResetBalls(); }
};

// Collider and sprite take the same size, so the balls bounce where the wall is drawn.
GameObject& Wall(const char* name, Vec2 center, Vec2 size) {
  GameObject& w = CreateGameObject(name);
  w.SetTag("Wall");
  w.transform().SetPosition({center.x, center.y, 0});
  w.AddComponent<BoxCollider2D>(size);
  auto& sprite = w.AddComponent<SpriteRenderer>();
  sprite.size = size;
  sprite.color = Color::Rgb8(60, 70, 90);
  return w;
}

void BuildDemo(Scene&) {
  GameObject& sceneCam = CreateGameObject("Main Camera");
  Camera& sc = sceneCam.AddComponent<Camera>();
  sc.role = Camera::Role::Scene;
  sc.backgroundColor = Color::Rgb8(34, 44, 60);

  UIRoot& root = CreateUIRoot("UI Root");
  // The play field in world units: the view spans y -1..1; walls just outside a portrait view.
  const float half = 0.5625f;
  // Each side wall is 0.1 thick and centred 0.05 beyond the edge, which puts its inner face
  // exactly at half.
  Wall("Left Wall", {-half - 0.05f, 0}, {0.1f, 4.f});
  Wall("Right Wall", {half + 0.05f, 0}, {0.1f, 4.f});
  Wall("Floor", {0, -1.05f}, {2.f, 0.1f});
  Wall("Ceiling", {0, 1.05f}, {2.f, 0.1f});

  GameObject& holder = CreateGameObject("Balls");
  DemoBalls& demo = holder.AddComponent<DemoBalls>();
  // Twelve balls make three of each kind. ResetBalls also uses i % 4 for the column, so balls of
  // one kind start above each other.
  for (int i = 0; i < 12; ++i) {
    const DemoBall& kind = kBalls[i % 4];
    GameObject& b = CreateGameObject(std::string(kind.image) + "_" + std::to_string(i));
    b.SetTag("Ball");
    auto& rb = b.AddComponent<Rigidbody2D>();
    rb.SetMass(kind.mass);
    auto& col = b.AddComponent<CircleCollider2D>(kind.radius);
    col.SetBounciness(kind.bounciness);
    col.SetFriction(0.3f);
    auto& sprite = b.AddComponent<SpriteRenderer>(kind.image);
    sprite.size = {2 * kind.radius, 2 * kind.radius};
    sprite.sortingOrder = 2;
    // No position is set here; ResetBalls, called from Start, places the bodies in the order of
    // this list.
    demo.balls.push_back(Ref<Rigidbody2D>(rb));
  }

  GameObject& paddle = CreateGameObject("Paddle");
  paddle.transform().SetPosition({0, -0.7f, 0});
  auto& prb = paddle.AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
  (void)prb;
  paddle.AddComponent<BoxCollider2D>(Vec2{0.36f, 0.06f}).SetBounciness(0.5f);
  auto& ps = paddle.AddComponent<SpriteRenderer>("slider_fill");
  ps.size = {0.36f, 0.06f};
  ps.color = Color::Rgb8(255, 190, 60);
  ps.sortingOrder = 3;
  paddle.AddComponent<PointerPaddle>();

  Transform* ui = &root.transform();
  UILabel& fps = CreateLabel(ui, "FPS", "-- FPS", 40, {0, 560, 0}, Color::White());
  fps.gameObject().AddComponent<FrameRateLabel>();
  CreateLabel(ui, "Title", "Physics demo", 34, {0, 500, 0}, Color::Rgb8(200, 220, 255));
  // The handler holds a Ref and checks it on each press, so a press after the balls' object is
  // gone does nothing.
  Ref<DemoBalls> demoRef(demo);
  UIButton& reset = CreateButton(ui, "Reset", "button", {260, 90}, {0, 430, 0}, "RESET", [demoRef] {
    if (DemoBalls* d = demoRef.get()) d->ResetBalls();
  });
  if (UISprite* s = reset.gameObject().GetComponent<UISprite>()) {
    s->sortingOrder = 10;
    s->color = Color{1, 0.85f, 0.45f, 1};
  }
  if (UILabel* l = reset.label()) {
    l->sortingOrder = 11;
    l->color = Color::Rgb8(40, 50, 70);
  }
}

}  // namespace

void RegisterPhysicsDemo() { SceneManager::AddToBuild("PhysicsDemo", BuildDemo); }

}  // namespace juggle
