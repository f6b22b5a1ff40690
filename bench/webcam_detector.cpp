// Figures for the webcam detector on the 224 x 400 detection picture:
//   - time and heap allocations per detection (ShoeDetector::Detect with the built-in settings, two shoes
//     moving on a tiled floor), for the float RGBA picture the vision camera sends and for 8-bit RGB;
//   - the whole hand-off through the back end (frame copied on the main thread, detected on the worker,
//     answered and delivered at the next frame): time from sending a frame to its result, and allocations per
//     frame on all threads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/bridge/bridge.h"
#include "platform/camera/picture_reader.h"
#include "platform/engine/engine.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "plugins/shoe_detector.h"
#include "plugins/vision_backends.h"
#include "support/alloc_counter.h"
#include "vision/native_manager.h"
#include "webcam_pictures.h"

using namespace juggle;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kW = testing::FloorPictures::kWidth, kH = testing::FloorPictures::kHeight;

// The tiled floor of the detector's tests with two dark shoes moving across it (frame < 0: no shoes).
std::vector<float> Paint(testing::FloorPictures& floor, int frame) {
  if (frame < 0) return floor.Paint();
  const float t = static_cast<float>(frame % 60);
  const testing::Blob shoes[2] = {{40.f + t, 300.f, 25.f, 32.f},
                                  {175.f, 340.f - t, 25.f, 32.f}};  // never touch
  return floor.Paint(shoes);
}

void Detector(TextureFormat format, const char* name, int frames) {
  testing::FloorPictures painter(3);
  // The pictures are made before the clock starts: the figure is the detector's alone.
  std::vector<std::vector<float>> floats(60);
  std::vector<std::vector<std::uint8_t>> bytes(60);
  for (int i = 0; i < 60; ++i) {
    floats[static_cast<std::size_t>(i)] = Paint(painter, i);
    if (format != TextureFormat::RGBAFloat32)
      testing::FloorPictures::ToBytes(floats[static_cast<std::size_t>(i)], format,
                                      bytes[static_cast<std::size_t>(i)]);
  }
  const std::vector<float> floor = Paint(painter, -1);
  ShoeDetector detector;
  std::vector<FootBox> boxes;
  boxes.reserve(8);
  auto image = [&](int i) {
    const std::size_t k = static_cast<std::size_t>(i % 60);
    return format == TextureFormat::RGBAFloat32 ? FootImage{floats[k].data(), kW, kH, format}
                                                : FootImage{bytes[k].data(), kW, kH, format};
  };
  // Rounds of a fresh warm-up on the empty floor and the 60 pictures of the moving shoes: played over and
  // over, the shoes' path would fade into the background. Only the detections of the shoes are counted.
  std::vector<double> us(static_cast<std::size_t>(frames));
  std::size_t found = 0;
  std::uint64_t allocations = 0;
  for (int i = 0; i < frames; ++i) {
    if (i % 60 == 0) {
      detector.Recalibrate();
      for (int k = 0; k < detector.settings().calibrationFrames; ++k)
        detector.Detect({floor.data(), kW, kH, TextureFormat::RGBAFloat32}, boxes);
    }
    const FootImage picture = image(i);
    const std::uint64_t a0 = bench::AllocationCount();
    const auto t0 = Clock::now();
    detector.Detect(picture, boxes);
    const auto t1 = Clock::now();
    allocations += bench::AllocationCount() - a0;
    us[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
    found += boxes.size();
  }
  const double allocs = static_cast<double>(allocations) / frames;
  std::sort(us.begin(), us.end());
  double sum = 0;
  for (double u : us) sum += u;
  std::printf(
      "detector %-12s %dx%d, %d pictures: mean %.0f us, median %.0f us, 95th %.0f us per detection; "
      "%.2f allocations per detection; %.2f boxes per picture\n",
      name, kW, kH, frames, sum / frames, us[us.size() / 2], us[us.size() * 95 / 100], allocs,
      static_cast<double>(found) / frames);
}

// A 640 x 480 camera picture (the test floor and shoes, scaled up) converted to the detection picture as the
// webcam back end does (mirrored, cropped to a 540 x 960 screen, scaled) and then detected: the whole cost of
// a picture on the detection thread.
void CameraPictures(int frames) {
  testing::FloorPictures painter(3);
  std::vector<CameraPicture> pictures(61);
  for (int i = -1; i < 60; ++i) {
    std::vector<std::uint8_t> rgb;
    testing::FloorPictures::ToBytes(Paint(painter, i), TextureFormat::RGB8, rgb);
    CameraPicture& p = pictures[static_cast<std::size_t>(i + 1)];
    p.width = 640, p.height = 480;
    p.rgba.resize(640u * 480u * 4u);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // The detection picture is portrait: it fills the middle of the landscape camera picture.
        const int sx = std::clamp((x - 185) * kW / 270, 0, kW - 1), sy = y * kH / 480;
        const std::uint8_t* in = &rgb[(static_cast<std::size_t>(sy) * kW + sx) * 3];
        std::uint8_t* out = &p.rgba[(static_cast<std::size_t>(y) * 640 + x) * 4];
        out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
      }
  }
  ShoeDetector detector;
  std::vector<FootBox> boxes;
  boxes.reserve(8);
  std::vector<std::uint8_t> det;
  std::vector<double> us(static_cast<std::size_t>(frames)), convert(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    if (i % 60 == 0) {
      detector.Recalibrate();
      for (int k = 0; k < detector.settings().calibrationFrames; ++k) {
        ToDetectionPicture(pictures[0], true, 540, 960, kW, kH, det);
        detector.Detect({det.data(), kW, kH, TextureFormat::RGB8}, boxes);
      }
    }
    const auto t0 = Clock::now();
    ToDetectionPicture(pictures[static_cast<std::size_t>(1 + i % 60)], true, 540, 960, kW, kH, det);
    const auto t1 = Clock::now();
    detector.Detect({det.data(), kW, kH, TextureFormat::RGB8}, boxes);
    const auto t2 = Clock::now();
    us[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::micro>(t2 - t0).count();
    convert[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
  }
  std::sort(us.begin(), us.end());
  std::sort(convert.begin(), convert.end());
  std::printf(
      "camera picture 640x480 converted and detected, %d pictures: median %.0f us (conversion %.0f us), 95th "
      "%.0f us per picture\n",
      frames, us[us.size() / 2], convert[convert.size() / 2], us[us.size() * 95 / 100]);
}

bool g_Ready = true;

struct CameraStandIn : Behaviour {
  TextureHandle texture = kNoTexture;
  const std::vector<std::vector<float>>* pictures = nullptr;
  std::size_t shown = 0;
  Clock::time_point sentAt;
  void OnPostRender() override {
    if (!g_Ready) return;
    g_Ready = false;
    // The vision camera fills its texture in the same frame, just before it sends it.
    Textures::SetPixels(texture, (*pictures)[shown++ % pictures->size()].data());
    sentAt = Clock::now();
    NativeManager::Instance()->GetNativeInstance()->Detect(texture);
  }
};

struct Receiver : Behaviour {
  CameraStandIn* camera = nullptr;
  std::uint64_t results = 0;
  double latencyUs = 0;
  void OnResult(const VisionResult&) {
    ++results;
    latencyUs += std::chrono::duration<double, std::micro>(Clock::now() - camera->sentAt).count();
  }
};

void HandOff(int frames) {
  if (!VisionBackends::Select("webcam")) return;
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "juggle-bench-webcam";
  const std::filesystem::path shipped = data / "shipped";
  std::filesystem::create_directories(shipped);
  std::ofstream(shipped / "de_model.tflite") << "format = juggle-detector 2\n";
  std::ofstream(shipped / "de_label.txt") << "Footwear\n";
  std::ofstream(shipped / "cl_model.tflite") << "# none\n";
  std::ofstream(shipped / "cl_label.txt") << "";
  {
    Engine engine({.dataDir = (data / "data").string(), .streamingDir = shipped.string()});
    RenderOptions o;
    o.width = 270;
    o.height = 480;
    engine.AddSystem(std::make_unique<RenderSystem>(o));
    engine.AddSystem(std::make_unique<BridgeSystem>());
    g_Ready = true;
    NativeManager::cameraHooks.setReadyToSend = [](bool r) { g_Ready = r; };
    NativeManager::Instance();
    CameraStandIn& camera = CreateGameObject("Camera").AddComponent<CameraStandIn>();
    camera.texture = Textures::Create(kW, kH, TextureFormat::RGBAFloat32);
    Receiver& receiver = CreateGameObject("Receiver").AddComponent<Receiver>();
    receiver.camera = &camera;
    NativeManager::onJsonData().AddListener(&receiver, &Receiver::OnResult);
    testing::FloorPictures painter(5);
    std::vector<std::vector<float>> pictures(60);
    for (int i = 0; i < 60; ++i) pictures[static_cast<std::size_t>(i)] = Paint(painter, i < 40 ? -1 : i);
    camera.pictures = &pictures;
    // A frame waits for the answer as a 16 ms frame of the game would.
    auto frame = [&] {
      for (int spin = 0; spin < 20000 && !g_Ready && Bridge::PendingCount() == 0; ++spin)
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      engine.Frame(1.0 / 60);
    };
    for (int i = 0; i < 200; ++i) frame();
    const std::uint64_t a0 = bench::AllocationCount(), r0 = receiver.results;
    receiver.latencyUs = 0;
    for (int i = 0; i < frames; ++i) frame();
    const std::uint64_t results = receiver.results - r0;
    std::printf(
        "back end hand-off     %d frames, %llu results: %.0f us from sending a frame to its result "
        "(detection and the next frame's delivery); %.2f allocations per frame, all threads\n",
        frames, static_cast<unsigned long long>(results), receiver.latencyUs / static_cast<double>(results),
        static_cast<double>(bench::AllocationCount() - a0) / frames);
    NativeManager::onJsonData().RemoveListener(&receiver, &Receiver::OnResult);
    NativeManager::cameraHooks = {};
    Textures::Destroy(camera.texture);
  }
  std::filesystem::remove_all(data);
}

}  // namespace

int main() {
  Detector(TextureFormat::RGBAFloat32, "float RGBA", 2000);
  Detector(TextureFormat::RGB8, "RGB8", 2000);
  CameraPictures(2000);
  HandOff(2000);
  return 0;
}
