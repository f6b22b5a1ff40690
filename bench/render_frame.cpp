// Frame cost of the render system's software renderer at 540 x 960: 40 sprites (10 of them turning, as
// kicked balls do) and 10 labels whose texts change every 10 frames, with and without a camera picture
// behind them. Prints the frame time p50 and p99 over 600 frames and the heap allocations per frame after a
// warm-up of 60 frames.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "assets/asset_library.h"
#include "platform/engine/engine.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/widgets/ui_factory.h"
#include "support/alloc_counter.h"

namespace {

using namespace juggle;

constexpr int kFrames = 600;
constexpr int kWarmUp = 60;

// Changes the texts of the labels every 10 frames, without allocating for the text itself.
class Scoreboard : public Behaviour {
 public:
  std::vector<UILabel*> labels;
  void Update() override {
    if (++m_Frame % 10 != 0) return;
    char text[32];
    for (std::size_t i = 0; i < labels.size(); ++i) {
      std::snprintf(text, sizeof text, "Kicks: %d/%zu", m_Frame / 10, 10 + i);
      labels[i]->SetText(text);
    }
  }

 private:
  int m_Frame = 0;
};

// Turns its object, as a kicked ball does.
class Spin : public Behaviour {
 public:
  float speed = 90;
  void Update() override { transform().Rotate({0, 0, speed * Time::deltaTime()}); }
};

class Picture : public IBackgroundSource {
 public:
  Picture() : m_Pixels(640 * 480 * 4) {
    for (std::size_t i = 0; i < m_Pixels.size(); i += 4) {
      const std::size_t p = i / 4;
      m_Pixels[i] = static_cast<std::uint8_t>(p % 640 / 3);
      m_Pixels[i + 1] = static_cast<std::uint8_t>(p / 640 / 2);
      m_Pixels[i + 2] = 90;
      m_Pixels[i + 3] = 255;
    }
  }
  bool Fetch(PictureView& out) override {
    out.rgba = m_Pixels.data();
    out.width = 640;
    out.height = 480;
    out.version = ++m_Version;  // a new camera frame every displayed frame
    out.mirror = true;
    return true;
  }

 private:
  std::vector<std::uint8_t> m_Pixels;
  std::uint64_t m_Version = 0;
};

struct Result {
  double p50, p99, mean;
  double allocationsPerFrame;
  int drawCalls;
};

Result Run(bool withPicture) {
  Engine engine{EngineOptions{}};
  RenderSystem& render = engine.AddSystem(std::make_unique<RenderSystem>(RenderOptions{}));
  Picture picture;
  if (withPicture) render.SetBackgroundSource(&picture);
  UIRoot& root = CreateUIRoot("UI Root", 720, 1280, true, false);
  Transform* r = &root.transform();

  const char* images[] = {"ball_soccer", "ball_football", "ball_basketball", "ball_bomb"};
  for (int i = 0; i < 40; ++i) {
    const float x = -300.f + static_cast<float>(i % 8) * 85.f;
    const float y = -500.f + static_cast<float>(i / 8) * 220.f;
    if (i < 10) {
      // Balls: world sprites under the root, turning.
      GameObject& ball = CreateGameObject("Ball", r);
      ball.transform().SetLocalPosition({x, y, 0});
      ball.transform().SetLocalScale({120, 120, 1});
      ball.AddComponent<SpriteRenderer>(images[i % 4]);
      ball.AddComponent<Spin>().speed = 60.f + 10.f * static_cast<float>(i);
    } else if (i < 25) {
      UISprite& s = CreateSprite(r, "Icon", images[i % 4], {90, 90}, {x, y, 0});
      s.alpha = 0.8f;
    } else {
      CreateSprite(r, "Panel", {}, {160, 60}, {x, y, 0}, Color{0.2f, 0.5f, 0.9f, 0.7f});
    }
  }
  Scoreboard& board = CreateGameObject("Board").AddComponent<Scoreboard>();
  for (int i = 0; i < 10; ++i) {
    UILabel& l = CreateLabel(r, "Score", "Kicks: 0/10", 44, {0, 560.f - static_cast<float>(i) * 110.f, 0});
    if (i % 3 == 0) l.effect = TextEffect::Outline;
    board.labels.push_back(&l);
  }

  std::vector<double> ms;
  ms.reserve(kFrames);
  std::uint64_t allocStart = 0;
  for (int f = 0; f < kWarmUp + kFrames; ++f) {
    if (f == kWarmUp) allocStart = juggle::bench::AllocationCount();
    const auto t0 = std::chrono::steady_clock::now();
    engine.Frame(1.0 / 60.0);
    const auto t1 = std::chrono::steady_clock::now();
    if (f >= kWarmUp) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  const std::uint64_t allocations = juggle::bench::AllocationCount() - allocStart;
  render.SetBackgroundSource(nullptr);
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : ms) sum += v;
  return {sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sum / static_cast<double>(ms.size()),
          static_cast<double>(allocations) / kFrames, render.drawCalls()};
}

}  // namespace

int main() {
  juggle::assets::GenerateAll();  // the art is generated once per process, not in the measured frames
  std::printf(
      "render_frame: 540 x 960 software renderer, 40 sprites (10 turning) + 10 labels (new text every "
      "10 frames), %d frames after %d warm-up frames\n",
      kFrames, kWarmUp);
  for (bool picture : {false, true}) {
    const Result r = Run(picture);
    std::printf(
        "%-28s frame p50 %6.2f ms  p99 %6.2f ms  mean %6.2f ms  draw calls %d  allocations/frame %.2f\n",
        picture ? "with a 640x480 camera picture" : "UI only", r.p50, r.p99, r.mean, r.drawCalls,
        r.allocationsPerFrame);
  }
  return 0;
}
