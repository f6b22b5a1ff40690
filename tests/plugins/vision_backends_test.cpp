#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <thread>

#include "platform/bridge/host_activity.h"
#include "platform/engine/debug_log.h"
#include "plugins/null_vision.h"
#include "plugins/replay_vision.h"
#include "plugins/vision_backends.h"
#include "support/temp_dir.h"
#include "vision/aos_manager.h"
#include "vision_run.h"

using namespace juggle;
using juggle::test::TempDir;
using juggle::test::WriteFile;
using juggle::testing::VisionRun;
namespace fs = std::filesystem;

namespace {

TEST(NullVision, AnswersEveryFrameOnceWithAnEmptyTextFromTheFirstFrameOn) {
  ASSERT_TRUE(VisionBackends::Select("null"));
  VisionRun run;
  // A frame sent before the plug-in was started is answered too.
  run.native().Detect(1);
  run.SetSending(false);
  run.RunFrames(1);
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_TRUE(AOSManager::Instance()->visionInitialised());
  // The back end got the activity and the start-up values; the shipped files are in the data folder.
  auto* plugin = dynamic_cast<NullVision*>(AOSManager::Instance()->nativeVisionInstance.get());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->activity(), CurrentActivity());
  ASSERT_TRUE(plugin->initialised());
  const VisionPlugin::InitParams& p = plugin->initParams();
  EXPECT_EQ(p.mode, CommEnum::VisionMode::INVALID);
  EXPECT_TRUE(p.floatTexture);
  EXPECT_EQ(p.dataPath, (run.dir() / "data").string() + "/");
  EXPECT_EQ(p.deModel, "de_model.tflite");
  EXPECT_EQ(p.deLabel, "de_label.txt");
  EXPECT_EQ(p.clModel, "");
  EXPECT_FALSE(p.findCategory.has_value());
  EXPECT_FALSE(p.findTarget.has_value());
  for (std::string_view f : AOSManager::kModelFiles)
    EXPECT_TRUE(fs::exists(p.dataPath + std::string(f))) << f;

  run.SetSending(true);
  run.RunFrames(100);
  // One frame is with the plug-in at a time, and each is answered at the start of the next frame.
  EXPECT_GE(run.sent, 98);
  EXPECT_EQ(run.results.size(), static_cast<std::size_t>(run.sent));  // the last one is still on its way
  for (const std::string& r : run.results) EXPECT_EQ(r, "");
  run.RunFrames(1);
  EXPECT_EQ(run.results.size(), static_cast<std::size_t>(run.sent));
}

TEST(NullVision, AnswersEachFrameModeAndABadFrameCallToo) {
  ASSERT_TRUE(VisionBackends::Select("null"));
  VisionRun run;
  run.SetSending(false);
  run.native().Classify(1);
  run.native().DetectToClassify(1);
  LogCapture cap;
  AOSManager::Instance()->nativeVisionInstance.Call("Detection", {PluginArg("not a texture")});
  run.RunFrames(1);
  EXPECT_EQ(run.results.size(), 3u);
  EXPECT_EQ(cap.Count(LogLevel::Error, "Detection takes (int)"), 1);
}

class ReplayVisionTest : public ::testing::Test {
 protected:
  TempDir tmp{"juggle-plugins"};
  fs::path file = tmp.Path() / "run.replay";
};

TEST_F(ReplayVisionTest, AnswersTheLinesInOrderOnePerFrameThenEmptyTexts) {
  WriteFile(file,
            "# recorded by hand\n"
            "@0.500 {\"Recog\":[{\"x\":1}]}\n"
            "{\"Recog\":[]}\r\n"
            "\n"
            "@1.25\n"
            "@2 #not a comment\n");
  ASSERT_TRUE(VisionBackends::Select("replay:" + file.string()));
  VisionRun run;
  run.RunUntilResults(8);
  ASSERT_GE(run.results.size(), 8u);
  const std::vector<std::string> expected = {
      "{\"Recog\":[{\"x\":1}]}", "{\"Recog\":[]}", "", "", "#not a comment", "", "", ""};
  EXPECT_EQ(std::vector<std::string>(run.results.begin(), run.results.begin() + 8), expected);
  // At most one frame is with the plug-in at a time.
  EXPECT_LE(run.sent - static_cast<int>(run.results.size()), 1);
}

// A stamped line reaches the game at the first frame at or after its stamp, never before its frame was sent;
// a line without a stamp at once. Frames are 1/60 s long, so frame n starts at n / 60.
TEST_F(ReplayVisionTest, StampsPaceTheAnswersToTheFrame) {
  std::string content;
  content += "@0.100000000 a\n";  // due at frame 6 (0.1 s)
  content += "@0.100000000 b\n";  // the next frame sent after a: the one after
  content += "@0.500000000 c\n";  // frame 30
  content += "d\n";               // no stamp: at once
  WriteFile(file, content);
  ASSERT_TRUE(VisionBackends::Select("replay:" + file.string()));
  VisionRun run;
  run.RunUntilResults(5);
  ASSERT_GE(run.results.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(run.results.begin(), run.results.begin() + 5),
            (std::vector<std::string>{"a", "b", "c", "d", ""}));
  auto frameOf = [&](std::size_t i) { return static_cast<int>(std::lround(run.resultTimes[i] * 60)); };
  EXPECT_EQ(frameOf(0), 6);
  EXPECT_GT(frameOf(1), frameOf(0));
  EXPECT_LE(frameOf(1), frameOf(0) + 2);
  EXPECT_EQ(frameOf(2), 30);
  EXPECT_LE(frameOf(3), frameOf(2) + 2) << "a line without a stamp waits for nothing but its frame";
}

// A pause holds the game time still for many frames: the lines recorded during it come at the frames their
// real-clock stamps name, not one per frame sent, so a paused run replays as it was recorded.
TEST_F(ReplayVisionTest, DuringAPauseTheRealClockPacesTheAnswers) {
  WriteFile(file,
            "@0.100000000/0.100000000 a\n"
            "@0.100000000/0.200000000 b\n"
            "@0.100000000/0.300000000 c\n"
            "@0.200000000/0.400000000 d\n");
  ASSERT_TRUE(VisionBackends::Select("replay:" + file.string()));
  VisionRun run;
  // The game pauses as the first answer arrives and goes on at 0.3 s of the real clock.
  for (int frame = 0; frame < 60 && run.results.size() < 4; ++frame) {
    run.engine().Frame(1.0 / 60);
    if (run.results.size() == 1 && Time::timeScale() > 0 && Time::unscaledTime() < 0.3) Time::SetTimeScale(0);
    if (Time::unscaledTime() >= 0.3 - 1e-9) Time::SetTimeScale(1);
  }
  Time::SetTimeScale(1);
  ASSERT_EQ(run.results.size(), 4u);
  auto frameOf = [](double seconds) { return static_cast<int>(std::lround(seconds * 60)); };
  EXPECT_EQ(frameOf(run.resultClocks[0]), 6);
  EXPECT_EQ(frameOf(run.resultClocks[1]), 12) << "b waits for its clock, not for the next frame sent";
  EXPECT_EQ(frameOf(run.resultClocks[2]), 18);
  EXPECT_NEAR(run.resultTimes[1], 0.1, 1e-9);
  EXPECT_NEAR(run.resultTimes[2], 0.1, 1e-9);
  EXPECT_NEAR(run.resultTimes[3], 0.2, 1e-9);
}

// Frames queued up (a camera re-armed while one was out) are each answered exactly once, on the main thread.
TEST_F(ReplayVisionTest, AnswersEveryFrameExactlyOnce) {
  std::string content;
  for (int i = 0; i < 50; ++i) content += 'r' + std::to_string(i) + '\n';
  WriteFile(file, content);
  ASSERT_TRUE(VisionBackends::Select("replay:" + file.string()));
  VisionRun run;
  run.SetSending(false);
  run.RunFrames(1);
  for (int i = 0; i < 60; ++i) run.native().Detect(1);
  auto* plugin = static_cast<ReplayVision*>(AOSManager::Instance()->nativeVisionInstance.get());
  EXPECT_EQ(plugin->framesAnswered(), 60u);
  EXPECT_TRUE(run.results.empty()) << "answers are delivered on the main thread, at a frame";
  run.RunFrames(1);
  ASSERT_EQ(run.results.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(run.results[i], i < 50 ? 'r' + std::to_string(i) : "") << i;
}

TEST_F(ReplayVisionTest, SelectionErrorsSayWhatToDoAndKeepTheEarlierChoice) {
  ASSERT_TRUE(VisionBackends::Select("null"));
  LogCapture cap;
  EXPECT_FALSE(VisionBackends::Select("telepathy"));
  EXPECT_TRUE(cap.Contains("Unknown vision back end 'telepathy'; choose one of:"));
  EXPECT_TRUE(cap.Contains("replay:FILE - "));
  EXPECT_FALSE(VisionBackends::Select("replay"));
  EXPECT_TRUE(cap.Contains("needs a file: write --vision replay:FILE"));
  EXPECT_FALSE(VisionBackends::Select("replay:" + (tmp.Path() / "missing").string()));
  EXPECT_TRUE(cap.Contains("missing' could not be opened: No such file or directory"));
  WriteFile(file, "ok\n@oops text\n");
  EXPECT_FALSE(VisionBackends::Select("replay:" + file.string()));
  EXPECT_TRUE(cap.Contains("line 2: a line starting with '@' needs a time"));
  EXPECT_EQ(VisionBackends::Selected(), "null");
  PluginObject o = PluginRegistry::Create(AOSManager::kPluginClassName);
  EXPECT_NE(dynamic_cast<NullVision*>(o.get()), nullptr);
}

}  // namespace

namespace {

// A back end with a call of its own that keeps the processor busy for a while.
class BusyVision final : public VisionPlugin {
 protected:
  void OnFrame(CommEnum::VisionMode, std::int32_t) override { Answer({}); }
  bool OnOtherCall(std::string_view method, std::span<const PluginArg>) override {
    if (method != "Busy") return false;
    const auto start = std::chrono::steady_clock::now();
    volatile double sink = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1050)) sink = sink + 1;
    return true;
  }
};

TEST(VisionPluginFields, TheWeightIsClampedAndTheProcessorUseIsTheBackEndsOwn) {
  BusyVision plugin;
  auto set = [&](float w) { plugin.Call("SetWeight", std::vector<PluginArg>{PluginArg(w)}); };
  EXPECT_EQ(plugin.weight(), 0.5f);
  const std::pair<float, float> cases[] = {{0.73f, 0.73f}, {5.f, 1.f}, {-1.f, 0.f}, {NAN, 0.5f}};
  for (auto [given, kept] : cases) {
    set(given);
    EXPECT_EQ(plugin.weight(), kept) << given;
  }
  // The game busy for a second outside the back end: not the back end's use.
  ASSERT_TRUE(plugin.GetStatic("cpuUsage"));
  const auto start = std::chrono::steady_clock::now();
  volatile double sink = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1050)) sink = sink + 1;
  const float gameBusy = *plugin.GetStatic("cpuUsage")->If<float>();
  // Then the back end busy in one of its calls for a second, compared with the share this thread really got
  // over the same stretch (on a loaded machine it may be far below one core).
  auto nanoseconds = [](clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
  };
  const double wall0 = nanoseconds(CLOCK_MONOTONIC), cpu0 = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
  plugin.Call("Busy", {});
  const float busy = *plugin.GetStatic("cpuUsage")->If<float>();
  const double share =
      (nanoseconds(CLOCK_THREAD_CPUTIME_ID) - cpu0) * 100.0 / (nanoseconds(CLOCK_MONOTONIC) - wall0);
  EXPECT_LT(gameBusy, 5.f);
  EXPECT_NEAR(busy, share, 5.0);
  EXPECT_FALSE(plugin.GetStatic("noSuchField"));
}

}  // namespace
