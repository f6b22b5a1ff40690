#pragma once
// A headless engine with the render system (software renderer, so the pixels are the same everywhere) and a
// UI root whose manual size can equal the screen, so that one UI unit is one pixel.
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/engine/screen.h"
#include "platform/render/render_system.h"
#include "platform/widgets/ui_factory.h"

namespace juggle::testing {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class RenderFixture {
 public:
  RenderFixture(int width, int height, int manualWidth, int manualHeight, bool fitWidth = false,
                bool fitHeight = true)
      : engine(EngineOptions{}) {
    RenderOptions o;
    o.width = width;
    o.height = height;
    render = &engine.AddSystem(std::make_unique<RenderSystem>(o));
    root = &CreateUIRoot("UI Root", manualWidth, manualHeight, fitWidth, fitHeight);
  }

  Transform* rootTransform() { return &root->transform(); }

  // Runs a frame and reads the finished screen.
  void Frame() {
    engine.Frame(1.0 / 60.0);
    render->ReadScreenPixels(pixels);
  }
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Screen::width()) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  Engine engine;
  RenderSystem* render = nullptr;
  UIRoot* root = nullptr;
  std::vector<std::uint8_t> pixels;
};

}  // namespace juggle::testing
