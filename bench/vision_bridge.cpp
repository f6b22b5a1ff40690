// Figures for the plug-in bridge and the camera pictures:
//   - heap allocations per frame of the whole vision hand-off (a frame sent to the plug-in, its answer
//   queued,
//     delivered on the main thread and passed on) with the null and the replay back ends (goal: 0 for null;
//     the replay back end's answer text is one copy per frame);
//   - time to queue and deliver one plug-in message;
//   - time and allocations to redraw the synthetic camera picture when the shoes move (goal: 0 allocations).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/bridge/bridge.h"
#include "platform/engine/engine.h"
#include "plugins/synthetic_picture.h"
#include "plugins/vision_backends.h"
#include "support/alloc_counter.h"
#include "vision/native_manager.h"

using namespace juggle;
using Clock = std::chrono::steady_clock;

namespace {

bool g_Ready = true;

struct CameraStandIn : Behaviour {
  std::uint64_t sent = 0;
  void OnPostRender() override {
    if (!g_Ready) return;
    g_Ready = false;
    ++sent;
    NativeManager::Instance()->GetNativeInstance()->Detect(1);
  }
};

struct Receiver : Behaviour {
  std::uint64_t results = 0;
  void OnResult(const VisionResult&) { ++results; }
};

void HandOff(const char* choice, int frames) {
  if (!VisionBackends::Select(choice)) return;
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "juggle-bench-vision";
  const std::filesystem::path shipped = data / "shipped";
  std::filesystem::create_directories(shipped);
  for (const char* f : {"de_model.tflite", "de_label.txt", "cl_model.tflite", "cl_label.txt"})
    std::ofstream(shipped / f) << "# bench\n";
  Engine engine({.dataDir = (data / "data").string(), .streamingDir = shipped.string()});
  engine.AddSystem(std::make_unique<BridgeSystem>());
  g_Ready = true;
  NativeManager::cameraHooks.setReadyToSend = [](bool r) { g_Ready = r; };
  NativeManager::Instance();
  CameraStandIn& camera = CreateGameObject("Camera").AddComponent<CameraStandIn>();
  Receiver& receiver = CreateGameObject("Receiver").AddComponent<Receiver>();
  NativeManager::onJsonData().AddListener(&receiver, &Receiver::OnResult);
  // A worker-thread back end answers in real time: wait for the answer before the next frame, as a real
  // frame of 16 ms would.
  auto frame = [&] {
    for (int spin = 0; spin < 20000 && !g_Ready && Bridge::PendingCount() == 0; ++spin)
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    engine.Frame(1.0 / 60);
  };
  for (int i = 0; i < 120; ++i) frame();
  const std::uint64_t a0 = bench::AllocationCount(), r0 = receiver.results;
  const auto t0 = Clock::now();
  for (int i = 0; i < frames; ++i) frame();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const std::uint64_t results = receiver.results - r0;
  std::printf("%-28s %6d frames, %6llu results, %.2f allocations per frame, %.1f us per frame\n", choice,
              frames, static_cast<unsigned long long>(results),
              static_cast<double>(bench::AllocationCount() - a0) / frames, seconds * 1e6 / frames);
  NativeManager::onJsonData().RemoveListener(&receiver, &Receiver::OnResult);
  NativeManager::cameraHooks = {};
  (void)camera;
  std::filesystem::remove_all(data);
}

void Messages(int count) {
  Engine engine;
  Receiver& r = CreateGameObject("Receiver").AddComponent<Receiver>();
  r.RegisterMethod("SetJsonData", [&r](const std::string& t) {
    VisionResult result;
    result.text = t;
    r.OnResult(result);
  });
  const std::string text = "{\"Recog\":[{\"Category\":\"Footwear\",\"x\":20,\"y\":100,\"w\":50,\"h\":80}]}";
  Bridge::Clear();
  const std::uint64_t a0 = bench::AllocationCount();
  const auto t0 = Clock::now();
  for (int i = 0; i < count; i += 16) {
    for (int k = 0; k < 16; ++k) Bridge::SendMessage("Receiver", "SetJsonData", text);
    Bridge::DeliverPending();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf(
      "message queue+delivery       %d messages of %zu bytes: %.3f us each, %.2f allocations each (the text "
      "copy)\n",
      count, text.size(), seconds * 1e6 / count, static_cast<double>(bench::AllocationCount() - a0) / count);
}

void Picture(int frames) {
  SyntheticPicture picture(540, 960);
  PictureView view;
  picture.Fetch(view);
  const std::uint64_t a0 = bench::AllocationCount();
  const auto t0 = Clock::now();
  for (int i = 0; i < frames; ++i) {
    const float x = 60.f + static_cast<float>(i % 200);
    const ShoeSprite shoes[] = {{{x, 700, 130, 70}, true, "default"},
                                {{x + 180, 720, 130, 70}, false, "default"}};
    picture.SetShoes(shoes);
    picture.Fetch(view);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf(
      "synthetic picture 540x960    two moving shoes: %.1f us per redraw, %.2f allocations per redraw\n",
      seconds * 1e6 / frames, static_cast<double>(bench::AllocationCount() - a0) / frames);
}

}  // namespace

int main() {
  const std::filesystem::path replay = std::filesystem::temp_directory_path() / "juggle-bench.replay";
  {
    std::ofstream out(replay);
    for (int i = 0; i < 5000; ++i)
      out << "@" << i / 60.0
          << " {\"Recog\":[{\"Category\":\"Footwear\",\"ModelName\":\"Footwear\",\"x\":" << i % 100
          << ",\"y\":300,\"w\":50,\"h\":80,\"score\":0.9}]}\n";
  }
  HandOff("null", 5000);
  HandOff(("replay:" + replay.string()).c_str(), 3000);
  Messages(200000);
  Picture(2000);
  std::filesystem::remove(replay);
  return 0;
}
