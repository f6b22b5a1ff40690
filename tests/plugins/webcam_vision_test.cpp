#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/comm_func.h"
#include "platform/bridge/bridge.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "plugins/vision_backends.h"
#include "plugins/webcam_vision.h"
#include "support/temp_dir.h"
#include "vision/aos_manager.h"
#include "vision/native_detect_data.h"
#include "vision/native_manager.h"
#include "webcam_pictures.h"

using namespace juggle;
using juggle::test::TempDir;
using juggle::test::WriteFile;
using juggle::testing::Blob;
using juggle::testing::FloorPictures;
namespace fs = std::filesystem;

namespace {

// A headless game with the vision bridge and the webcam back end, whose shipped data folder holds the given
// detector settings. The camera stand-in sends the detection texture once per Send, when the previous frame
// has been answered, so that each result belongs to the picture set before it.
class WebcamRun {
 public:
  explicit WebcamRun(const std::string& model, const std::string& labels = "Sneaker\n")
      : m_Shipped(MakeShipped(m_Dir.Path(), model, labels)),
        m_Engine(EngineOptions{.dataDir = (m_Dir.Path() / "data").string(), .streamingDir = m_Shipped}) {
    RenderOptions o;
    o.width = 270;
    o.height = 480;
    m_Engine.AddSystem(std::make_unique<RenderSystem>(o));
    m_Engine.AddSystem(std::make_unique<BridgeSystem>());
    s_Ready = true;
    NativeManager::cameraHooks.setReadyToSend = [](bool r) { s_Ready = r; };
    NativeManager::onJsonData().AddListener(this, &WebcamRun::OnResult);
    native = NativeManager::Instance()->GetNativeInstance();
    // Gives null when another back end is selected, so a test has to select "webcam" before it
    // builds a run.
    plugin = dynamic_cast<WebcamVision*>(AOSManager::Instance()->nativeVisionInstance.get());
    texture = Textures::Create(FloorPictures::kWidth, FloorPictures::kHeight, TextureFormat::RGBAFloat32);
    CreateGameObject("Camera").AddComponent<CameraStandIn>(*this);
  }
  // The listener goes first, while `results` still exists; the engine and the folder are destroyed
  // only after this body, as members.
  ~WebcamRun() {
    NativeManager::onJsonData().RemoveListener(this, &WebcamRun::OnResult);
    NativeManager::cameraHooks = {};
    Textures::Destroy(texture);
  }

  // Shows the picture, sends it and runs frames until its result is back; the result (or "(none)").
  std::string Send(const std::vector<float>& picture) {
    Textures::SetPixels(texture, picture.data());
    m_Armed = true;
    const std::size_t before = results.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((m_Armed || results.size() == before) && std::chrono::steady_clock::now() < deadline) {
      if (Bridge::PendingCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      m_Engine.Frame(1.0 / 60);
    }
    // "(none)" means the deadline passed; an empty text is a real answer, one without a result.
    return results.size() > before ? results.back() : "(none)";
  }
  // Runs frames until `count` results have come back in all (gives up after a few seconds).
  void AwaitResults(std::size_t count) {
    // `count` is the total since the run was built, not the number of further results.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (results.size() < count && std::chrono::steady_clock::now() < deadline) {
      if (Bridge::PendingCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      m_Engine.Frame(1.0 / 60);
    }
  }
  void RunFrames(int n) { m_Engine.RunFrames(static_cast<std::uint64_t>(n)); }
  // Ends in a slash because file names are appended to it directly.
  std::string dataPath() const { return (m_Dir.Path() / "data").string() + "/"; }

  INativeVision* native = nullptr;
  WebcamVision* plugin = nullptr;
  TextureHandle texture = kNoTexture;
  std::vector<std::string> results;
  int sent = 0;
  FloorPictures pictures;

 private:
  // Static because it runs in the initialiser list, before the engine that reads this folder
  // exists. The model file is plain text here: the detector's settings, one "key = value" per
  // line.
  static std::string MakeShipped(const fs::path& dir, const std::string& model, const std::string& labels) {
    const fs::path shipped = dir / "shipped";
    fs::create_directories(shipped);
    WriteFile(shipped / "de_model.tflite", model);
    WriteFile(shipped / "de_label.txt", labels);
    WriteFile(shipped / "cl_model.tflite", "# no classifier\n");
    WriteFile(shipped / "cl_label.txt", "");
    return shipped.string();
  }
  struct CameraStandIn : Behaviour {
    explicit CameraStandIn(WebcamRun& run) : m_Run(run) {}
    void OnPostRender() override {
      // Both flags must be up: a picture is waiting and the previous frame has been answered. They
      // are cleared before Detect, so a ready signal raised during that call would not be
      // overwritten.
      if (!m_Run.m_Armed || !s_Ready) return;
      m_Run.m_Armed = false;
      s_Ready = false;
      ++m_Run.sent;
      m_Run.native->Detect(m_Run.texture);
    }
    WebcamRun& m_Run;
  };
  void OnResult(const VisionResult& result) { results.emplace_back(result.text); }

  static inline bool s_Ready = true;
  // Declaration order matters: the folder is made first, then the shipped files in it, then the
  // engine that is given both paths. Destruction runs in reverse, so the engine is gone before its
  // folder.
  TempDir m_Dir{"juggle-webcam"};
  std::string m_Shipped;
  Engine m_Engine;
  bool m_Armed = false;
};

class WebcamVisionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(VisionBackends::Select("webcam")); }
};

TEST_F(WebcamVisionTest, AnswersEachFrameOnceCalibratingWhileLearningThenWithTheShoes) {
  // Capturing starts before the run is built, so that warnings about the settings file, logged at
  // start-up, are caught.
  LogCapture cap;
  WebcamRun run(
      "format = juggle-detector 2\n"
      "calibration_frames = 5\n"
      "colour = red\n");
  ASSERT_NE(run.plugin, nullptr);
  // A frame sent before the plug-in was started is answered too, without a result.
  run.native->Detect(run.texture);
  run.AwaitResults(1);
  ASSERT_EQ(run.results, std::vector<std::string>{""});
  ASSERT_TRUE(run.plugin->running());
  EXPECT_EQ(run.plugin->settings().calibrationFrames, 5);
  EXPECT_EQ(run.plugin->settings().minArea, ShoeDetectorSettings{}.minArea)
      << "a missing key keeps the built-in value";
  EXPECT_EQ(run.plugin->label(), "Sneaker");
  EXPECT_TRUE(cap.Contains(run.dataPath() + "de_model.tflite: unknown key 'colour' was ignored"));

  // With calibration_frames = 5, pictures one to five report calibrating and the sixth is the
  // first to get a plain empty list.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(run.Send(run.pictures.Paint()), "{\"Recog\":[],\"Status\":\"calibrating\"}") << "frame " << i;
  EXPECT_EQ(run.Send(run.pictures.Paint()), "{\"Recog\":[]}");
  // Reused for all five pictures: finding exactly two entries each time also shows that populating
  // replaces the list, since appending would give four on the second.
  NativeDetectData data;
  for (int i = 0; i < 5; ++i) {
    // Shoes a little wider than tall, as a camera before the feet sees them.
    const std::vector<Blob> shoes = {{70.f + 3.f * static_cast<float>(i), 300, 25.5f, 24.5f},
                                     {160, 320, 25.5f, 24.5f}};
    const std::string text = run.Send(run.pictures.Paint(shoes));
    SCOPED_TRACE(text);
    CommFunc::JsonPopulate(text, data);
    ASSERT_EQ(data.Recog.size(), 2u);
    for (const Recognition& r : data.Recog) {
      EXPECT_EQ(r.Category, "Sneaker");
      EXPECT_EQ(r.ModelName, "Sneaker");
      EXPECT_TRUE(r.h > 40 && r.h < 200 && r.w > 20 && r.w < 150 && r.y > 0 && r.score > 0.4f);
      // The order of the boxes is not assumed; each is matched to the shoe with the nearer left
      // edge. At i = 0 the edges are 44.5 and 134.5, so a box at x = 46 is compared with the first
      // shoe.
      const Blob& near =
          std::abs(r.x - shoes[0].Left()) < std::abs(r.x - shoes[1].Left()) ? shoes[0] : shoes[1];
      EXPECT_NEAR(r.x, near.Left(), 3);
      EXPECT_NEAR(r.y, near.Top(), 3);
      EXPECT_NEAR(r.w, 2 * near.rx, 3);
      EXPECT_NEAR(r.h, 2 * near.ry, 3);
    }
  }
  run.RunFrames(3);
  EXPECT_EQ(run.sent, 11);
  EXPECT_EQ(run.results.size(), 12u);
  EXPECT_EQ(run.plugin->framesAnswered(), 12u);
  EXPECT_EQ(run.plugin->framesDetected(), 11u);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "answered without a result"), 0);
}

TEST_F(WebcamVisionTest, EveryFrameIsAnsweredOnceWhateverComesAndStopAndRestartAreClean) {
  WebcamRun run("calibration_frames = 2\n");
  run.RunFrames(1);
  ASSERT_TRUE(run.plugin->running());
  // Two pictures use up the calibration and the third is a normal detection, so the shoe below is
  // compared with a learnt floor.
  for (int i = 0; i < 3; ++i) run.Send(run.pictures.Paint());
  std::size_t expected = 3;

  // Frames that arrive faster than the detector works: each gets one answer, the newest one is detected.
  LogCapture cap;
  const std::vector<Blob> shoe = {{112, 300, 25.5f, 32.5f}};
  Textures::SetPixels(run.texture, run.pictures.Paint(shoe).data());
  for (int i = 0; i < 20; ++i) run.native->Detect(run.texture);
  // A texture that is gone, a render texture, and a classification: answered without a result.
  const TextureHandle target = Textures::CreateRenderTexture(8, 8);
  run.native->Detect(987654);
  run.native->Detect(target);
  run.native->Classify(run.texture);
  run.native->Classify(run.texture);
  // 20 queued frames, 2 unusable textures and 2 classifications, which makes 27 results in all.
  expected += 24;
  run.AwaitResults(expected);
  run.RunFrames(2);
  ASSERT_EQ(run.results.size(), expected);
  EXPECT_EQ(run.plugin->framesAnswered(), expected);
  int withShoe = 0;
  // Skips the three warm-up results. How many of the 20 frames get detected depends on the
  // worker's timing, so only a lower bound of one is checked.
  for (std::size_t i = 3; i < expected; ++i) {
    if (run.results[i].empty()) continue;
    NativeDetectData data;
    CommFunc::JsonPopulate(run.results[i], data);
    withShoe += data.Recog.size() == 1 ? 1 : 0;
  }
  EXPECT_GE(withShoe, 1) << "the newest of the queued frames is detected";
  EXPECT_EQ(cap.Count(LogLevel::Warning, "which is not a live memory texture"), 1)
      << "one line a second at most";
  EXPECT_EQ(cap.Count(LogLevel::Warning, "runs no classifier"), 1);
  Textures::Destroy(target);

  // After StopVision the worker is gone; frames are still answered, at once.
  run.native->StopVision();
  EXPECT_FALSE(run.plugin->running());
  run.native->Detect(run.texture);
  // A single frame is enough, since no worker has to be waited for.
  run.RunFrames(1);
  ASSERT_EQ(run.results.size(), ++expected);
  EXPECT_EQ(run.results.back(), "");

  // A new start learns the floor afresh (the game's recalibration).
  run.native->InitVision(1, true, run.dataPath(), "de_model.tflite", "de_label.txt", "", "", std::nullopt,
                         std::nullopt);
  ASSERT_TRUE(run.plugin->running());
  // Two calibrating answers again, as after the first start; had the old floor been kept, the
  // first would already be the plain empty list.
  EXPECT_EQ(run.Send(run.pictures.Paint()), "{\"Recog\":[],\"Status\":\"calibrating\"}");
  EXPECT_EQ(run.Send(run.pictures.Paint()), "{\"Recog\":[],\"Status\":\"calibrating\"}");
  EXPECT_EQ(run.Send(run.pictures.Paint()), "{\"Recog\":[]}");
  // The engine ends with a frame still with the plug-in: the destructor answers it and joins the worker.
  run.native->Detect(run.texture);
}

TEST(WebcamVisionBackend, IsSelectableAndWarnsAboutAnArgument) {
  LogCapture cap;
  // Selecting another back end first means the WebcamVision created at the end can only come from
  // the "webcam:2" selection.
  ASSERT_TRUE(VisionBackends::Select("null"));
  EXPECT_TRUE(VisionBackends::Select("webcam:2"));
  EXPECT_TRUE(cap.Contains(
      "'webcam' takes no argument; ':2' was ignored (choose the camera with --camera N|FILE|DIR)"));
  const std::vector<std::string> described = VisionBackends::Describe();
  EXPECT_NE(std::find(described.begin(), described.end(),
                      "webcam - finds the shoes in the camera picture (with --camera N|FILE|DIR)"),
            described.end());
  PluginObject o = PluginRegistry::Create(AOSManager::kPluginClassName);
  EXPECT_NE(dynamic_cast<WebcamVision*>(o.get()), nullptr);
}

TEST(WebcamVisionResult, IsTheGamesResultTextWithTheLabelEscaped) {
  // Positions and sizes are written with one decimal and the score with three, so 0.8765 becomes
  // 0.877. The sixth value of a box does not appear in the text.
  const std::vector<FootBox> boxes = {{20, 100, 50, 80, 0.9f, 3000}, {130.5f, 210, 44, 61, 0.8765f, 2000}};
  std::string text;
  WebcamVision::WriteResult(boxes, "Foot\"wear\\", text);
  EXPECT_EQ(text,
            "{\"Recog\":[{\"Category\":\"Foot\\\"wear\\\\\",\"ModelName\":\"Foot\\\"wear\\\\\",\"x\":20.0,"
            "\"y\":100.0,"
            "\"w\":50.0,\"h\":80.0,\"score\":0.900},{\"Category\":\"Foot\\\"wear\\\\\",\"ModelName\":"
            "\"Foot\\\"wear\\\\\","
            "\"x\":130.5,\"y\":210.0,\"w\":44.0,\"h\":61.0,\"score\":0.877}]}");
  // Reading the text back must return the label with its bare quote and backslash, so the escaping
  // is checked in both directions.
  NativeDetectData data;
  CommFunc::JsonPopulate(text, data);
  ASSERT_EQ(data.Recog.size(), 2u);
  EXPECT_EQ(data.Recog[0].Category, "Foot\"wear\\");
  EXPECT_FLOAT_EQ(data.Recog[1].x, 130.5f);
  // `text` still holds the previous result, so the exact match shows that it is overwritten, not
  // appended to.
  WebcamVision::WriteResult({}, "Footwear", text);
  EXPECT_EQ(text, "{\"Recog\":[]}");
  WebcamVision::WriteResult({}, "Footwear", text, true, "dark");
  EXPECT_EQ(text, "{\"Recog\":[],\"Status\":\"calibrating\",\"Warning\":\"dark\"}");
  CommFunc::JsonPopulate(text, data);
  EXPECT_EQ(data.Status, "calibrating");
  EXPECT_EQ(data.Warning, "dark");
}

}  // namespace
