// Buttons and sliders through simulated pointer and touch input, particle effects and the state player.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/input/input.h"
#include "platform/widgets/particle_effect.h"
#include "platform/widgets/state_player.h"
#include "render_fixture.h"

namespace juggle {
namespace {

using testing::RenderFixture;
using testing::Rgb;

// 540 x 960 with a 720 x 1280 UI: a UI unit is 0.75 pixels, UI (0, 0) is pixel (270, 480).
class Controls : public ::testing::Test {
 protected:
  Controls() : f(540, 960, 720, 1280) {}
  // UI y grows upwards and pixel y downwards, hence the minus: Px(0, -200) gives (270, 630), below
  // the centre of the screen.
  static Vec2 Px(float uiX, float uiY) { return {270 + uiX * 0.75f, 480 - uiY * 0.75f}; }
  // The event is injected before the frame runs, so the widgets have already reacted to it when
  // the helper returns and the test can check them at once.
  void Press(Vec2 p) {
    Input::InjectPointerButton(0, true, p);
    f.Frame();
  }
  void Move(Vec2 p) {
    Input::InjectPointerMove(p);
    f.Frame();
  }
  void Release(Vec2 p) {
    Input::InjectPointerButton(0, false, p);
    f.Frame();
  }
  void Tap(Vec2 p) {
    Press(p);
    Release(p);
  }
  // googletest builds a new fixture object for each test, so widgets created under one test's root
  // do not reach the next.
  RenderFixture f;
};

// Listens through a component and a member function, the second way to receive a click besides the
// handler passed to CreateButton. The test expects both to count alike.
class ClickCounter : public Behaviour {
 public:
  void OnClick() { ++clicks; }
  int clicks = 0;
};

TEST_F(Controls, ButtonClickRunsTheHandlerOnceAndNotWhenNotInteractable) {
  int handled = 0;
  UIButton& button =
      CreateButton(f.rootTransform(), "Start", {}, {300, 120}, {0, -200}, "START", [&] { ++handled; });
  ClickCounter& counter = button.gameObject().AddComponent<ClickCounter>();
  button.onClick.AddListener(&counter, &ClickCounter::OnClick);
  f.Frame();

  Press(Px(0, -200));
  EXPECT_TRUE(button.isPressed());
  EXPECT_NEAR(button.transform().localScale().x, 0.95f, 1e-6f) << "pressed feedback";
  EXPECT_EQ(handled, 0) << "a click is a press and a release";
  // The button covers x from -150 to 150 and y from -260 to -140, so this release is at another
  // point but still inside. A click needs the same button, not the same position.
  Release(Px(100, -180));
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(counter.clicks, 1);
  EXPECT_FALSE(button.isPressed());
  EXPECT_NEAR(button.transform().localScale().x, 1.f, 1e-6f);
  f.Frame();
  EXPECT_EQ(handled, 1) << "once";

  // Pressed on the button, released elsewhere: no click.
  Press(Px(0, -200));
  Move(Px(0, 200));
  Release(Px(0, 200));
  EXPECT_EQ(handled, 1);

  // A press and a release arriving within one frame still click.
  Input::InjectPointerButton(0, true, Px(-140, -200));
  // No frame runs between the two events, so both wait for the same one. Reading only the
  // pointer's final state there would miss the press.
  Input::InjectPointerButton(0, false, Px(-140, -200));
  f.Frame();
  EXPECT_EQ(handled, 2);

  button.SetInteractable(false);
  EXPECT_EQ(button.GetComponent<UISprite>()->stateTint, (Color{0.5f, 0.5f, 0.5f, 1}));
  Tap(Px(0, -200));
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(counter.clicks, 2);
  EXPECT_EQ(button.label()->text, "START");
  button.SetInteractable(true);
  Tap(Px(0, -200));
  EXPECT_EQ(handled, 3);
}

TEST_F(Controls, GreyedButtonIsDrawnDarkerWhileItsColourStaysTheScenes) {
  UIButton& button = CreateButton(f.rootTransform(), "Arcade", {}, {200, 100}, {0, 0});
  UISprite* sprite = button.GetComponent<UISprite>();
  sprite->color = Color::Rgb8(200, 100, 50);
  f.Frame();
  EXPECT_EQ(f.At(270, 480), (Rgb{200, 100, 50}));
  button.SetInteractable(false);
  f.Frame();
  // The tint of 0.5 halves each channel: 200, 100, 50 become 100, 50, 25. It is kept apart from
  // the sprite's colour, which therefore survives being greyed.
  EXPECT_EQ(f.At(270, 480), (Rgb{100, 50, 25}));
  EXPECT_EQ(sprite->color, Color::Rgb8(200, 100, 50));
}

TEST_F(Controls, TopMostButtonTakesTheClickAndTouchesClickToo) {
  int under = 0, over = 0;
  CreateButton(f.rootTransform(), "Under", {}, {400, 400}, {0, 0}, {}, [&] { ++under; });
  UIButton& top = CreateButton(f.rootTransform(), "Over", {}, {100, 100}, {0, 0}, {}, [&] { ++over; });
  // Both buttons are centred on the same point, so only the drawing order decides which of them
  // gets the tap there.
  top.GetComponent<UISprite>()->sortingOrder = 5;
  f.Frame();
  Tap(Px(0, 0));
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  Tap(Px(150, 0));  // outside the small one
  EXPECT_EQ(under, 1);

  Input::InjectTouch(3, TouchPhase::Began, Px(10, 10));
  f.Frame();
  EXPECT_TRUE(top.isPressed());
  // Carries the same touch id as the Began event, which is what ties the two into one tap.
  Input::InjectTouch(3, TouchPhase::Ended, Px(10, 10));
  f.Frame();
  EXPECT_EQ(over, 2);
  // A canceled touch does not click.
  Input::InjectTouch(4, TouchPhase::Began, Px(10, 10));
  f.Frame();
  // The position is still inside the button, so the phase alone must prevent the click.
  Input::InjectTouch(4, TouchPhase::Canceled, Px(10, 10));
  f.Frame();
  EXPECT_EQ(over, 2);
}

TEST_F(Controls, ButtonDisabledWhilePressedDoesNotClickLater) {
  int handled = 0;
  UIButton& button = CreateButton(f.rootTransform(), "Next", {}, {200, 100}, {0, 0}, {}, [&] { ++handled; });
  f.Frame();
  Press(Px(0, 0));
  button.gameObject().SetActive(false);
  f.Frame();
  EXPECT_FALSE(button.isPressed());
  button.gameObject().SetActive(true);
  // The button is active again and lies under the pointer, so a press remembered from before it
  // was disabled would click here.
  Release(Px(0, 0));
  EXPECT_EQ(handled, 0);
}

class ValueLog : public Behaviour {
 public:
  void OnValue(float v) { values.push_back(v); }
  std::vector<float> values;
};

TEST_F(Controls, SliderDragRaisesValuesInZeroToOne) {
  // The track runs from x = -200 to 200, so a value is (x + 200) / 400 and x = 100 gives 0.75. The
  // starting value must differ from 0, or the press at the left end would raise nothing.
  UISlider& slider = CreateSlider(f.rootTransform(), "Music", {400, 40}, {0, 0}, 1.f);
  ValueLog& log = slider.gameObject().AddComponent<ValueLog>();
  slider.onValueChanged.AddListener(&log, &ValueLog::OnValue);
  std::vector<float> handled;
  slider.valueChangedHandler = [&](float v) { handled.push_back(v); };
  f.Frame();

  Press(Px(-200, 0));  // the left end
  Move(Px(100, 0));    // three quarters
  Move(Px(500, 0));    // past the right end
  Move(Px(500, 0));    // no movement: no change
  Move(Px(-1000, 0));  // past the left end
  Release(Px(-1000, 0));
  // Five positions and a release give four values, as the repeated position and the release change
  // nothing. This is an ASSERT because the lines below index the log.
  ASSERT_EQ(log.values.size(), 4u);
  EXPECT_NEAR(log.values[0], 0.f, 1e-3f);
  EXPECT_NEAR(log.values[1], 0.75f, 1e-3f);
  EXPECT_FLOAT_EQ(log.values[2], 1.f);
  EXPECT_FLOAT_EQ(log.values[3], 0.f);
  EXPECT_EQ(handled, log.values);
  for (float v : log.values) {
    EXPECT_GE(v, 0.f);
    EXPECT_LE(v, 1.f);
  }
  EXPECT_FLOAT_EQ(slider.foreground->fillAmount, 0.f);
  EXPECT_NEAR(slider.thumb->transform().localPosition().x, -200.f, 1e-3f);

  // Set from code (stored settings): raises the change like a drag, and only on a change.
  slider.SetValue(0.5f);
  slider.SetValue(0.5f);
  EXPECT_EQ(log.values.size(), 5u);
  EXPECT_NEAR(slider.thumb->transform().localPosition().x, 0.f, 1e-3f);
  // Five steps include both ends, so they lie 1 / 4 apart: 0, 0.25, 0.5, 0.75, 1. The 0.3 set next
  // snaps to 0.25.
  slider.numberOfSteps = 5;
  slider.SetValue(0.3f);
  EXPECT_FLOAT_EQ(slider.value(), 0.25f);
  // NaN compares false with everything, so a plain range check could let it through. The slider
  // must turn it into 0.
  slider.SetValue(std::nanf(""));
  EXPECT_FLOAT_EQ(slider.value(), 0.f);
}

TEST_F(Controls, ParticleEffectBurstsFromItsPoolAndFinishes) {
  GameObject& go = CreateGameObject("Hit", f.rootTransform());
  ParticleEffect& fx = go.AddComponent<ParticleEffect>();
  fx.maxParticles = 8;
  fx.burstCount = 20;  // more than the pool: the pool caps it
  fx.startLifetime = 0.5f;
  fx.Play();
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_EQ(fx.particleCount(), 8);
  for (int i = 0; i < 40; ++i) f.Frame();  // two thirds of a second: every particle has died
  EXPECT_EQ(fx.particleCount(), 0);
  EXPECT_FALSE(fx.isPlaying());

  fx.loop = true;
  fx.burstCount = 0;
  // At 60 a second, a frame of 1/60 second emits exactly one particle. The burst is set to 0 so
  // that it adds none.
  fx.emissionRate = 60;
  fx.Play();
  f.Frame();
  EXPECT_EQ(fx.particleCount(), 1);
  fx.Stop();
  EXPECT_FALSE(fx.isPlaying());
  EXPECT_EQ(fx.particleCount(), 1) << "particles in flight finish their lives";
  // Passing true also removes the particles still in flight, which the plain Stop above leaves
  // alive.
  fx.Stop(true);
  EXPECT_EQ(fx.particleCount(), 0);
}

TEST_F(Controls, ParticleStartRotationSendsParticlesAlongTheNormal) {
  // Start rotation +90 degrees (a contact normal pointing right): the particles fly right.
  GameObject& go = CreateGameObject("Hit", f.rootTransform());
  ParticleEffect& fx = go.AddComponent<ParticleEffect>();
  // No spread and no speed variation make the flight exact, while the constant size and colour
  // keep the tested pixel fully red.
  fx.spreadAngle = 0;
  fx.speedVariation = 0;
  fx.startSpeed = 400;
  fx.startSize = 40;
  fx.endSizeMultiplier = 1;
  fx.fadeOut = false;
  fx.startColor = Color::Rgb8(255, 0, 0);
  fx.startRotation = {0, 0, 1.5707964f};
  fx.Play();
  // 100 units are 75 pixels. Another 1/60 second in the frame below would add about 5 pixels,
  // still within the particle's half width of 15.
  fx.Simulate(0.25f);  // 100 units to the right
  f.Frame();
  auto red = [](Rgb c) { return c.r > 240 && c.g < 20 && c.b < 20; };
  EXPECT_TRUE(red(f.At(270 + 75, 480))) << f.At(270 + 75, 480);
  EXPECT_FALSE(red(f.At(270, 480 - 75))) << "not up, where an unturned effect sends them";
}

TEST_F(Controls, StatePlayerPlaysFramesAndBouncesAndGoesOn) {
  UISprite& mascot = CreateSprite(f.rootTransform(), "Penguin", {}, {200, 200}, {0, 0});
  StatePlayer& player = mascot.gameObject().AddComponent<StatePlayer>();
  const std::uint8_t a[4] = {255, 0, 0, 255}, b[4] = {0, 0, 255, 255};
  const TextureHandle ta = Textures::FromPixels(a, 1, 1), tb = Textures::FromPixels(b, 1, 1);
  StatePlayer::State idle;
  idle.name = "Idle";
  idle.frames = {ta, tb};
  // Each picture stays for half a second, or 30 frames, so the 31 frames run below end on the
  // second one.
  idle.framesPerSecond = 2;
  player.AddState(idle);
  // Scale rises by 0.2 and returns within 0.5 seconds, so it peaks at 1.2 after 0.25. The state
  // lasts 1 second, then Idle follows.
  player.AddTweenState("Hi", StatePlayer::Tween::ScaleBounce, {0.2f, 0.2f}, 0.5f, 1.f, "Idle");

  ASSERT_TRUE(player.Play("Idle"));
  EXPECT_EQ(mascot.texture, ta);
  for (int i = 0; i < 31; ++i) f.Frame();  // past half a second
  EXPECT_EQ(mascot.texture, tb);

  ASSERT_TRUE(player.Play("Hi"));
  for (int i = 0; i < 15; ++i) f.Frame();  // a quarter second: the top of the bounce
  EXPECT_NEAR(mascot.transform().localScale().x, 1.2f, 0.01f);
  // With the 15 before, this makes 65 frames, just past the 60 that Hi lasts.
  for (int i = 0; i < 50; ++i) f.Frame();
  EXPECT_EQ(player.currentState(), "Idle") << "Hi goes on to Idle after its second";
  EXPECT_NEAR(mascot.transform().localScale().x, 1.f, 1e-6f) << "back at rest";

  // Must exist before the failing Play, or the warning would go uncounted.
  LogCapture cap;
  EXPECT_FALSE(player.Play("Dance"));
  EXPECT_EQ(player.currentState(), "Idle");
  EXPECT_EQ(cap.Count(LogLevel::Warning, "State 'Dance' is not defined on 'Penguin'"), 1);
  // The test made these textures and releases them itself, after the last frame, because the
  // sprite still refers to one.
  Textures::Destroy(ta);
  Textures::Destroy(tb);
}

}  // namespace
}  // namespace juggle
