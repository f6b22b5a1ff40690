/*
 * Checks the path from NativeManager through AOSManager to a registered vision plug-in and back,
 * with a fake plug-in that records its calls. Each fixture test writes small model files into a
 * temporary streaming folder, starts an engine with a BridgeSystem, and asks for
 * NativeManager::Instance(), after which the first frame copies the files and sends InitVision.
 * Answers come in from another thread and reach listeners during a later frame. The fake's call
 * record, the camera hooks and the ready flag are static, so the fixture or the test itself has to
 * reset them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/bridge/bridge.h"
#include "platform/bridge/host_activity.h"
#include "platform/bridge/plugin_registry.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "support/temp_dir.h"
#include "vision/aos_manager.h"
#include "vision/native_manager.h"
#include "vision/vision_errors.h"

using namespace juggle;
namespace fs = std::filesystem;

namespace {

using juggle::test::ReadFile;
using juggle::test::TempDir;
using juggle::test::WriteFile;

// Stands in for the vision plug-in: records every call, and answers frames from a thread of its own.
struct FakeVision : Plugin {
  struct Record {
    std::string method;
    std::vector<PluginArg> args;
    bool filesPresent = false;  // for "InitVision": whether the four files were in the data folder by then
  };
  // Static because the registry's factory makes the instance and the tests hold no pointer to it;
  // the fixture's constructor clears both.
  static inline std::vector<Record> calls;
  static inline int created = 0;
  FakeVision() { ++created; }
  bool Call(std::string_view method, std::span<const PluginArg> args) override {
    // The arguments are copied out of the span, so the record stays usable after the call returns.
    Record c{std::string(method), {args.begin(), args.end()}};
    if (method == "InitVision") {
      // The folder is the third argument. If it is absent or not a string, filesPresent starts
      // false and the && below keeps dir from being dereferenced.
      const std::string* dir = args.size() > 2 ? args[2].If<std::string>() : nullptr;
      c.filesPresent = dir != nullptr;
      for (std::string_view f : AOSManager::kModelFiles)
        c.filesPresent = c.filesPresent && fs::exists(fs::path(*dir) / f);
    }
    calls.push_back(c);
    if (method == "Detection" || method == "Classification" || method == "DetectToClassify") {
      std::string text = std::string(method) + ":" + std::to_string(*args[0].If<std::int32_t>());
      // Sends from a foreign thread, yet joins it before returning: once Detect(7) is back, its
      // answer "Detection:7" has already been handed to the bridge, so tests need no waiting.
      std::thread([text] { Bridge::SendMessage("AOSManager", "SetJsonData", text); }).join();
    }
    return true;
  }
  std::optional<PluginArg> GetStatic(std::string_view field) const override {
    if (field == "cpuUsage") return PluginArg(37.5f);
    return std::nullopt;
  }
  static int Count(std::string_view method) {
    int n = 0;
    for (const auto& c : calls) n += c.method == method ? 1 : 0;
    return n;
  }
};

// Listens to the results the bridge passes on.
struct ResultLog {
  std::vector<std::string> texts;
  std::vector<std::thread::id> threads;
  std::vector<bool> readyWhenSeen;
  // Static because the setReadyToSend hook is given SetReady, which has no object to work on. The
  // value outlives a test, so a test sets it before relying on it.
  static inline bool ready = false;
  static void SetReady(bool r) { ready = r; }
  void OnJsonData(const VisionResult& r) {
    texts.emplace_back(r.text);
    threads.push_back(std::this_thread::get_id());
    // Stores the flag as it stood when this result arrived, which shows whether listeners run
    // before or after the hook.
    readyWhenSeen.push_back(ready);
  }
  ResultLog() { NativeManager::onJsonData().AddListener(this, &ResultLog::OnJsonData); }
  // The event is reached through a static function and outlives this object, so the listener must
  // be taken off before the log goes away.
  ~ResultLog() { NativeManager::onJsonData().RemoveListener(this, &ResultLog::OnJsonData); }
};

const fs::path kShipped = fs::path(JUGGLE_SOURCE_DIR) / "data" / "streaming";

class NativeBridge : public ::testing::Test {
 protected:
  NativeBridge() {
    FakeVision::calls.clear();
    FakeVision::created = 0;
    PluginRegistry::Register(AOSManager::kPluginClassName, [] { return std::make_unique<FakeVision>(); });
    fs::create_directories(streaming);
    for (std::string_view f : AOSManager::kModelFiles) WriteFile(streaming / f, "shipped " + std::string(f));
  }
  ~NativeBridge() override {
    // This body runs before the members are destroyed, so the engine still exists here. Hooks left
    // in place would carry over into the next test.
    NativeManager::cameraHooks = {};
    PluginRegistry::Unregister(AOSManager::kPluginClassName);
  }
  void StartEngine(std::string dataDir) {
    engine = std::make_unique<Engine>(
        EngineOptions{.dataDir = std::move(dataDir), .streamingDir = streaming.string()});
    engine->AddSystem(std::make_unique<BridgeSystem>());
  }
  // Declared before streaming and data, whose initialisers call tmp.Path(). The engine comes last
  // and is therefore destroyed first.
  TempDir tmp{"juggle-native"};
  fs::path streaming = tmp.Path() / "streaming";
  fs::path data = tmp.Path() / "data" / "nested";  // does not exist yet
  std::unique_ptr<Engine> engine;
};

TEST_F(NativeBridge, CreatesThePluginOnceCopiesTheFilesThenInitialisesOnce) {
  StartEngine(data.string());
  NativeManager* manager = NativeManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(NativeManager::Instance(), manager);
  AOSManager* bridge = AOSManager::Instance();
  ASSERT_NE(bridge, nullptr);
  // The cast turns the bridge into its interface pointer, so both sides are compared as the same
  // type.
  EXPECT_EQ(manager->GetNativeInstance(), static_cast<INativeVision*>(bridge));
  EXPECT_EQ(bridge->gameObject().name(), "AOSManager");
  ASSERT_EQ(FakeVision::created, 1);
  ASSERT_EQ(FakeVision::calls.size(), 1u);
  EXPECT_EQ(FakeVision::calls[0].method, "SetContext");
  ASSERT_EQ(FakeVision::calls[0].args.size(), 1u);
  EXPECT_EQ(*FakeVision::calls[0].args[0].If<PluginObject>(), CurrentActivity());

  // Several frames, to show that InitVision is sent on one of them and not repeated on the others.
  engine->RunFrames(5);
  EXPECT_EQ(FakeVision::created, 1);
  ASSERT_EQ(FakeVision::Count("InitVision"), 1);
  const FakeVision::Record& init = FakeVision::calls[1];
  EXPECT_EQ(init.method, "InitVision");
  EXPECT_TRUE(init.filesPresent) << "the files are copied before the plug-in starts";
  // With no camera mode hook set, the first argument is -1; the folder is passed with a trailing
  // slash.
  const std::vector<PluginArg> expected = {PluginArg(-1),
                                           PluginArg(true),
                                           PluginArg(data.string() + "/"),
                                           PluginArg("de_model.tflite"),
                                           PluginArg("de_label.txt"),
                                           PluginArg(""),
                                           PluginArg(""),
                                           PluginArg(nullptr),
                                           PluginArg(nullptr)};
  EXPECT_EQ(init.args, expected);
  EXPECT_EQ(bridge->toPath, data.string() + "/");
  for (std::string_view f : AOSManager::kModelFiles)
    EXPECT_EQ(ReadFile(data / f), "shipped " + std::string(f));
}

TEST_F(NativeBridge, CopyReplacesEarlierFilesAndInitVisionTakesTheCamerasMode) {
  fs::create_directories(data);
  // The old text has 48 characters and the new one 23, so a copy that overwrote without truncating
  // would leave a tail and fail the comparison.
  WriteFile(data / "de_model.tflite", "an old copy that is much longer than the new one");
  // Set before the first frame, because that is when InitVision takes the mode; DETECT_MODE
  // arrives at the plug-in as 1.
  NativeManager::cameraHooks.mode = [] { return CommEnum::VisionMode::DETECT_MODE; };
  StartEngine(data.string());
  NativeManager::Instance();
  engine->Frame(1.0 / 60);
  EXPECT_EQ(ReadFile(data / "de_model.tflite"), "shipped de_model.tflite");
  ASSERT_EQ(FakeVision::Count("InitVision"), 1);
  EXPECT_EQ(FakeVision::calls[1].args[0], PluginArg(1));
}

TEST_F(NativeBridge, MissingShippedFileIsReportedAndTheEarlierCopyKept) {
  // Undoes one of the fixture's writes. The remaining files must still be copied and InitVision
  // still sent.
  fs::remove(streaming / "cl_label.txt");
  fs::create_directories(data);
  WriteFile(data / "cl_label.txt", "earlier copy");
  StartEngine(data.string());
  LogCapture cap;
  NativeManager::Instance();
  engine->Frame(1.0 / 60);
  EXPECT_EQ(cap.Count(LogLevel::Error, "cl_label.txt' could not be opened: No such file or directory"), 1);
  EXPECT_EQ(ReadFile(data / "cl_label.txt"), "earlier copy");
  EXPECT_EQ(ReadFile(data / "de_label.txt"), "shipped de_label.txt");
  EXPECT_EQ(FakeVision::Count("InitVision"), 1);
}

TEST_F(NativeBridge, WithoutADataFolderThePluginReadsTheShippedFiles) {
  StartEngine("");
  LogCapture cap;
  NativeManager::Instance();
  engine->Frame(1.0 / 60);
  EXPECT_EQ(cap.Count(LogLevel::Error, "no persistent data folder"), 1);
  ASSERT_EQ(FakeVision::Count("InitVision"), 1);
  EXPECT_EQ(FakeVision::calls[1].args[2], PluginArg(streaming.string() + "/"));
  EXPECT_TRUE(FakeVision::calls[1].filesPresent);
}

TEST_F(NativeBridge, FramesReachThePluginByModeAndResultsComeBackOnTheMainThread) {
  StartEngine(data.string());
  NativeManager::cameraHooks.setReadyToSend = &ResultLog::SetReady;
  ResultLog log;
  INativeVision* native = NativeManager::Instance()->GetNativeInstance();
  engine->Frame(1.0 / 60);
  // The first frame has used up SetContext and InitVision; clearing them makes the calls below
  // start at index 0.
  FakeVision::calls.clear();

  native->Detect(0x1234);
  native->Classify(7);
  native->DetectToClassify(5);
  native->StopVision();
  ASSERT_EQ(FakeVision::calls.size(), 4u);
  const char* methods[] = {"Detection", "Classification", "DetectToClassify", "StopVision"};
  // The fake puts the number into its answer in decimal, so 0x1234 comes back as "Detection:4660".
  const std::vector<PluginArg> args[] = {{PluginArg(0x1234)}, {PluginArg(7)}, {PluginArg(5)}, {}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FakeVision::calls[i].method, methods[i]);
    EXPECT_EQ(FakeVision::calls[i].args, args[i]);
  }

  EXPECT_TRUE(log.texts.empty()) << "results wait for the next frame";
  // Starts from false so the order shows: the first result is seen with false, the hook then sets
  // true, and the second and third see true. Calling the hook before the listeners would give true
  // for the first as well.
  ResultLog::ready = false;
  engine->Frame(1.0 / 60);
  EXPECT_EQ(log.texts,
            (std::vector<std::string>{"Detection:4660", "Classification:7", "DetectToClassify:5"}));
  for (std::thread::id id : log.threads) EXPECT_EQ(id, std::this_thread::get_id());
  // The detection pool sees the result before the camera is re-armed.
  EXPECT_EQ(log.readyWhenSeen, (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(ResultLog::ready);
  // One sample for each of the three answered frames; StopVision gets no answer and adds none.
  EXPECT_EQ(AOSManager::Instance()->timer.samples, 3);
}

TEST_F(NativeBridge, WeightAndProcessorUseGoThroughThePluginAndTheRestIsFixedOrNotImplemented) {
  StartEngine(data.string());
  INativeVision* native = NativeManager::Instance()->GetNativeInstance();
  EXPECT_EQ(native->GetWeight(), 0.5f);
  native->SetWeight(0.25f);
  EXPECT_EQ(native->GetWeight(), 0.25f);
  ASSERT_EQ(FakeVision::Count("SetWeight"), 1);
  // SetWeight is still the last recorded call although GetWeight ran after it, so reading the
  // weight makes no plug-in call.
  EXPECT_EQ(FakeVision::calls.back().args, std::vector<PluginArg>{PluginArg(0.25f)});
  EXPECT_EQ(native->GetCPUUsage(), 37.5f);
  EXPECT_EQ(native->GetAvgTime(), 0.f);
  EXPECT_THROW(native->GetScaleFactor(), NotImplementedError);
  EXPECT_THROW(native->GetStatusBarPointHeight(), NotImplementedError);
}

TEST_F(NativeBridge, MissingBridgeIsANullReferenceError) {
  StartEngine(data.string());
  NativeManager* manager = NativeManager::Instance();
  // The manager already exists when the bridge object goes, so it must notice the loss when asked
  // and raise an error instead of handing out a dead pointer.
  DestroyImmediate(&AOSManager::Instance()->gameObject());
  try {
    manager->GetNativeInstance();
    FAIL() << "no error raised";
  } catch (const NullReferenceError& e) {
    EXPECT_STREQ(e.what(), "Native Instance is null");
  }
  // An instance explicitly set to null must raise the same error as a destroyed one.
  manager->SetNativeInstance(nullptr);
  EXPECT_THROW(manager->GetNativeInstance(), NullReferenceError);
}

TEST_F(NativeBridge, WithoutAPluginClassEveryPluginCallIsSkipped) {
  // Takes back the fixture's registration before the manager is first asked for, since that is
  // when the plug-in is looked up and the warning logged.
  PluginRegistry::Unregister(AOSManager::kPluginClassName);
  StartEngine(data.string());
  LogCapture cap;
  INativeVision* native = NativeManager::Instance()->GetNativeInstance();
  EXPECT_EQ(cap.Count(LogLevel::Warning, std::string("No vision plug-in is registered as '") +
                                             std::string(AOSManager::kPluginClassName)),
            1);
  engine->Frame(1.0 / 60);
  native->Detect(1);
  native->StopVision();
  native->InitVision(1, true, "x", "a", "b", "", "", std::nullopt, std::nullopt);
  engine->Frame(1.0 / 60);
  // A missing plug-in is worth one warning but no error, even after frames and direct calls.
  EXPECT_EQ(cap.Errors(), 0);
  EXPECT_FALSE(AOSManager::Instance()->nativeVisionInstance);
}

TEST(NativeManagerRatio, WideScreensScaleTo720) {
  const int w0 = Screen::width(), h0 = Screen::height();
  LogCapture quiet;
  // The ratio is 720 / width, capped at 1: 1440 gives 0.5 and 1080 gives 0.6667, while 540 would
  // give 1.333 and stays at 1.
  for (auto [width, ratio] : {std::pair{1440, 0.5f}, {1080, 0.6666667f}, {720, 1.f}, {540, 1.f}}) {
    Screen::SetSize(width, 2000);
    // A new engine for each width, made after the size is set, so that each pass gets a manager of
    // its own.
    Engine engine;
    EXPECT_FLOAT_EQ(NativeManager::Instance()->GetRatio(), ratio) << width;
    EXPECT_FLOAT_EQ(NativeManager::Instance()->_ratio, ratio);
  }
  // The screen size is process-wide, so the earlier one is put back for the tests that follow.
  Screen::SetSize(w0, h0);
}

}  // namespace
