#include "vision/aos_manager.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/bridge/host_activity.h"
#include "platform/bridge/plugin_registry.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/time.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/safe_file.h"
#include "vision/result_path.h"
#include "vision/vision_errors.h"

namespace juggle {
namespace {

namespace fs = std::filesystem;

// The shipped model and label files are small text files; anything larger is not one of them.
constexpr std::size_t kMaxModelFileBytes = 16u << 20;

}  // namespace

void AOSManager::Init() {
  // The plug-in answers through a message to this object's "SetJsonData".
  RegisterMethod("SetJsonData", [this](const std::string& text) { SetJsonData(text); });

  // The desktop's plug-in bridge stands where the phone's Java bridge stands, so the plug-in is created here
  // as it is there.
  RegisterHostClasses();
  mainClass = PluginRegistry::Create(kPlayerClassName);
  if (mainClass) activityContext = mainClass.GetStatic<PluginObject>("currentActivity");
  // Without a back end the bridge still works, but no frame is ever answered.
  if (PluginRegistry::IsRegistered(kPluginClassName))
    nativeVisionInstance = PluginRegistry::Create(kPluginClassName);
  else
    Debug::LogWarning(
        Format("No vision plug-in is registered as '{0}': the game gets no vision results (choose "
               "a back end with --vision)",
               kPluginClassName));
  if (nativeVisionInstance) nativeVisionInstance.Call("SetContext", {PluginArg(activityContext)});
}

void AOSManager::Start() { NativeInit(); }

void AOSManager::NativeInit() {
  // The files are read at once, so each request is complete as soon as it is made.
  const std::string dataDir = Application::persistentDataPath();
  const fs::path source = Application::streamingAssetsPath();
  toPath = dataDir + "/";
  bool copied = !dataDir.empty() && !Application::persistentDataReadOnly();
  if (!copied) {
    if (dataDir.empty())
      Debug::LogError(
          "The vision model files were not copied: the game has no persistent data folder (give one with "
          "--data-dir); the plug-in reads them from the shipped data folder instead");
    toPath = source.string() + "/";
  } else {
    EnsureDataDir(dataDir);  // mode 0700; says why when it fails, and the writes below say so per file
    std::string bytes;
    std::string why;
    for (std::string_view name : kModelFiles) {
      const fs::path from = source / name;
      if (!ReadRegularFile(from, kMaxModelFileBytes, bytes, why)) {
        // An earlier copy, if there is one, is kept rather than replaced with nothing.
        Debug::LogError(
            Format("The vision file could not be read ({0}): check that the game's data folder holds "
                   "it (reinstall the game if it is missing)",
                   why));
        continue;
      }
      const fs::path to = fs::path(toPath) / name;
      if (!WriteFileReplacing(to, bytes, why))
        Debug::LogError(
            Format("The vision file '{0}' could not be written ({1}): check the data folder's "
                   "permissions and free space",
                   to.string(), why));
    }
  }

  const CommEnum::VisionMode mode = m_Client ? m_Client->CameraMode() : CommEnum::VisionMode::INVALID;
  if (nativeVisionInstance)
    nativeVisionInstance.Call(
        "InitVision", {PluginArg(static_cast<std::int32_t>(mode)), PluginArg(true), PluginArg(toPath),
                       PluginArg("de_model.tflite"), PluginArg("de_label.txt"), PluginArg(""), PluginArg(""),
                       PluginArg(nullptr), PluginArg(nullptr)});
  m_Initialised = true;
}

void AOSManager::InitVision(int nVisionMode, bool float_texture, std::string_view data_path,
                            std::string_view de_model, std::string_view de_label, std::string_view cl_model,
                            std::string_view cl_label, std::optional<std::string_view> find_category,
                            std::optional<std::string_view> find_target) {
  if (!nativeVisionInstance) return;
  nativeVisionInstance.Call(
      "InitVision", {PluginArg(static_cast<std::int32_t>(nVisionMode)), PluginArg(float_texture),
                     PluginArg(data_path), PluginArg(de_model), PluginArg(de_label), PluginArg(cl_model),
                     PluginArg(cl_label), PluginArg(find_category), PluginArg(find_target)});
}

void AOSManager::SendFrame(std::string_view method, TextureHandle tex) {
  timer.StartTimer();
  // One frame is with the plug-in at a time, so the next result is this frame's: it is stamped with the
  // game time the picture was taken at (the camera captures right after the scene was drawn).
  m_FrameTime = Time::time();
  m_FrameStamp = m_Client ? m_Client->StampFrame() : FrameStamp{};
  if (!nativeVisionInstance) return;
  // An int argument: the call allocates nothing.
  const PluginArg arg(static_cast<std::int32_t>(tex));
  nativeVisionInstance.Call(method, std::span<const PluginArg>(&arg, 1));
}

void AOSManager::Detect(TextureHandle tex) { SendFrame("Detection", tex); }
void AOSManager::Classify(TextureHandle tex) { SendFrame("Classification", tex); }
void AOSManager::DetectToClassify(TextureHandle tex) { SendFrame("DetectToClassify", tex); }

void AOSManager::StopVision() {
  timer.Reset();
  if (nativeVisionInstance) nativeVisionInstance.Call("StopVision");
}

void AOSManager::ReplaceVision() {
  if (nativeVisionInstance) nativeVisionInstance.Call("StopVision");
  nativeVisionInstance = PluginRegistry::IsRegistered(kPluginClassName)
                             ? PluginRegistry::Create(kPluginClassName)
                             : PluginObject();
  if (!nativeVisionInstance) {
    Debug::LogError(Format("The vision plug-in '{0}' could not be created: the game gets no vision results",
                           kPluginClassName));
    return;
  }
  nativeVisionInstance.Call("SetContext", {PluginArg(activityContext)});
  if (!m_Initialised) return;
  const CommEnum::VisionMode mode = m_Client ? m_Client->CameraMode() : CommEnum::VisionMode::INVALID;
  nativeVisionInstance.Call(
      "InitVision", {PluginArg(static_cast<std::int32_t>(mode)), PluginArg(true), PluginArg(toPath),
                     PluginArg("de_model.tflite"), PluginArg("de_label.txt"), PluginArg(""), PluginArg(""),
                     PluginArg(nullptr), PluginArg(nullptr)});
}

JUGGLE_RESULT_PATH void AOSManager::SetJsonData(const std::string& str) {
  VisionResult result;
  result.text = str;
  result.captureTime = m_FrameTime;
  result.frame = m_FrameStamp;
  result.index = m_Results++;
  if (m_Client) m_Client->OnResult(result);
  timer.EndTimer();
}

float AOSManager::GetScaleFactor() {
  throw NotImplementedError("AOSManager.GetScaleFactor is not implemented on this platform");
}

float AOSManager::GetStatusBarPointHeight() {
  throw NotImplementedError("AOSManager.GetStatusBarPointHeight is not implemented on this platform");
}

float AOSManager::GetCPUUsage() {
  if (!nativeVisionInstance) return 0;
  return nativeVisionInstance.GetStatic<float>("cpuUsage");
}

void AOSManager::SetWeight(float weight) {
  m_Weight = weight;
  if (nativeVisionInstance) nativeVisionInstance.Call("SetWeight", {PluginArg(weight)});
}

}  // namespace juggle
