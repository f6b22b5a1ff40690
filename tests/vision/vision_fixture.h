#pragma once
// Small fixtures for the vision pipeline's tests: a stand-in vision back end that records the frames it is
// handed, foot marks like the scenes' ones, and a headless engine with a UI root, the bridge pointed at the
// stand-in and the detection pool reset.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/c_resolution.h"
#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "platform/render/render_system.h"
#include "platform/widgets/ui_factory.h"
#include "support/temp_dir.h"
#include "vision/foot_glow.h"
#include "vision/native_manager.h"
#include "vision/native_vision.h"
#include "vision/vision_data_pool.h"
#include "vision/vision_mark_ui.h"

namespace juggle::testing {

// Records the frames and start-ups it is handed; answers nothing by itself.
class FakeVisionBackend : public INativeVision {
 public:
  struct Frame {
    std::string method;
    TextureHandle texture;
  };
  std::vector<Frame> frames;
  int initCalls = 0;
  int lastInitMode = -2;
  bool lastInitFloat = false;
  std::string lastInitPath;

  void InitVision(int nVisionMode, bool float_texture, std::string_view data_path, std::string_view,
                  std::string_view, std::string_view, std::string_view, std::optional<std::string_view>,
                  std::optional<std::string_view>) override {
    ++initCalls;
    lastInitMode = nVisionMode;
    lastInitFloat = float_texture;
    lastInitPath = std::string(data_path);
  }
  void StopVision() override {}
  void Classify(TextureHandle tex) override { frames.push_back({"Classify", tex}); }
  void Detect(TextureHandle tex) override { frames.push_back({"Detect", tex}); }
  void DetectToClassify(TextureHandle tex) override { frames.push_back({"DetectToClassify", tex}); }
  void SetJsonData(const std::string&) override {}
  float GetCPUUsage() override { return 0; }
  float GetAvgTime() override { return 0; }
  float GetScaleFactor() override { return 0; }
  float GetStatusBarPointHeight() override { return 0; }
  void SetWeight(float) override {}
  float GetWeight() override { return 1; }
};

// The glow of a foot as the game's foot script keeps it: a hidden child shown and hidden again.
class TestFootGlow : public FootGlow {
 public:
  CommEnum::FootType footType = CommEnum::FootType::LEFT;
  Ref<GameObject> glowObject;
  void TurnOnGlow() override { SetGlow(true); }
  void TurnOffGlow() override { SetGlow(false); }

 private:
  void SetGlow(bool on) {
    if (GameObject* glow = glowObject.get()) glow->SetActive(on);
  }
};

// A foot mark as the scenes make it: tagged "Detection", a VisionMarkUI and a foot whose glow is a hidden
// child. Like a pooled mark it is made under the parent, enabled once, then hidden.
// A detection of the given box and speed, as the pool hands it to a foot mark.
inline VisionData MarkBox(Rect rect, Vec2 velocity = {}) {
  VisionData d;
  d.rect = rect;
  d.velocity = velocity;
  d.score = 0.9f;
  return d;
}

inline VisionMarkUI& MakeMark(Transform* parent, std::string name, CommEnum::FootType footType) {
  GameObject& go = CreateGameObject(std::move(name), parent);
  go.SetTag("Detection");
  VisionMarkUI& mark = go.AddComponent<VisionMarkUI>();
  TestFootGlow& foot = go.AddComponent<TestFootGlow>();
  foot.footType = footType;
  GameObject& glow = CreateGameObject("Glow", &go.transform());
  glow.SetActive(false);
  foot.glowObject = &glow;
  mark.footScript = &foot;
  go.SetActive(false);
  return mark;
}

inline bool GlowOn(const VisionMarkUI& mark) {
  const auto* foot = static_cast<const TestFootGlow*>(mark.footScript.get());
  const GameObject* glow = foot ? foot->glowObject.get() : nullptr;
  return glow && glow->activeSelf();
}

// A headless engine on a screen of the given size with a UI root of 720 x 1280 (its UI camera and its screen
// mapping, which fits the width by default as on a tall phone), the
// vision bridge pointed at a stand-in back end, and the detection pool with an empty memory and the bridge's
// screen ratio. The game's shipped data folder is the repository's, the persistent one a temporary folder.
class VisionWorld {
 public:
  explicit VisionWorld(int width = 1080, int height = 2340, int manualWidth = 720, int manualHeight = 1280,
                       bool fitWidth = true, bool fitHeight = false)
      : m_Width(width),
        m_Height(height),
        m_Screen(width, height),
        engine(EngineOptions{.dataDir = data.Path().string(),
                             .streamingDir = std::string(JUGGLE_SOURCE_DIR) + "/data/streaming"}) {
    root = &CreateUIRoot("UI Root", manualWidth, manualHeight, fitWidth, fitHeight);
    resolution = &root->gameObject().AddComponent<CResolution>();
    native = NativeManager::Instance();
    native->SetNativeInstance(&backend);
    pool = VisionDataPool::Instance();
    pool->ClearVisionData();
    pool->previousVisionData.clear();
    pool->SetDetectionRatio(std::nullopt);
    pool->ratio = native->_ratio;
  }
  ~VisionWorld() {
    if (pool) pool->SetDetectionRatio(std::nullopt);
    NativeManager::cameraHooks = {};
  }

  // Adds the render system, drawing at the world's screen size.
  RenderSystem& AddRenderSystem() {
    RenderOptions options;
    options.width = m_Width;
    options.height = m_Height;
    return engine.AddSystem(std::make_unique<RenderSystem>(options));
  }

 private:
  struct ScreenSize {
    ScreenSize(int w, int h) { Screen::SetSize(w, h); }
  };
  int m_Width;
  int m_Height;
  test::TempDir data{"juggle-vision"};
  ScreenSize m_Screen;

 public:
  Engine engine;
  FakeVisionBackend backend;
  UIRoot* root = nullptr;
  CResolution* resolution = nullptr;
  NativeManager* native = nullptr;
  VisionDataPool* pool = nullptr;
};

}  // namespace juggle::testing
