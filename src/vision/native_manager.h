#pragma once
// Hands the vision bridge to the rest of the game and holds the screen ratio used by the vision camera, the
// detection pool and the controller.
//
// The bridge reaches the parts that consume its results through two hooks, so that it does not depend on
// them:
//   - onJsonData(): raised with every result (empty texts included) on the main thread, first thing in
//     SetJsonData, as one record: the text with its frame's capture stamps and detection ratio. The
//     detection pool subscribes its result handler; a result recorder may listen too.
//   - cameraHooks: the vision camera's mode (read when the plug-in is started; without a camera the
//     mode is -1), its ReadyToSend switch (set to true after every result) and what it knows of the frame
//     it is sending (its capture time and detection ratio).
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/comm_enum.h"
#include "foundation/global_singleton.h"
#include "platform/engine/event.h"
#include "vision/aos_manager.h"
#include "vision/native_vision.h"
#include "vision/vision_result.h"

namespace juggle {

// Names where a result came from, for messages about a bad one ("replay 'run.replay', line 12"). A back
// end that knows more than "the vision plug-in" registers one (NativeManager::SetResultOrigin).
class IResultOrigin {
 public:
  virtual ~IResultOrigin() = default;
  // Writes where the index-th result (counted from 0 since the back end started) came from.
  virtual void DescribeResult(std::uint64_t index, std::string& out) const = 0;
};

class NativeManager : public GlobalSingleton<NativeManager>, private IBridgeClient {
 public:
  struct VisionCameraHooks {
    CommEnum::VisionMode (*mode)() = nullptr;  // the camera's current Mode
    void (*setReadyToSend)(bool) = nullptr;    // the camera's ReadyToSend
    FrameStamp (*frameStamp)() = nullptr;      // the frame the camera is sending now
  };

  NativeManager() = default;
  ~NativeManager() override;
  NativeManager(const NativeManager&) = delete;
  NativeManager& operator=(const NativeManager&) = delete;

  // The bridge; throws NullReferenceError("Native Instance is null") when there is none.
  INativeVision* GetNativeInstance();
  float GetRatio() const { return _ratio; }

  // Replaces the bridge (tests put a stand-in here). `owner`, when given, is the component that implements
  // it, so that a destroyed bridge reads as absent. Null clears it.
  void SetNativeInstance(INativeVision* native, Behaviour* owner = nullptr);

  static Event<const VisionResult&>& onJsonData();
  static VisionCameraHooks cameraHooks;

  // Where results come from (null: the vision plug-in). Not owned; the origin clears itself when it goes.
  static void SetResultOrigin(const IResultOrigin* origin) { s_ResultOrigin = origin; }
  static const IResultOrigin* ResultOrigin() { return s_ResultOrigin; }
  // Where the index-th result came from.
  static void DescribeResult(std::uint64_t index, std::string& out);

  // 720 / screen width for screens wider than 720 pixels, else 1. Read directly by the camera, the detection
  // pool and the controller.
  float _ratio = 1;

 protected:
  void Init() override;

 private:
  CommEnum::VisionMode CameraMode() override;
  FrameStamp StampFrame() override;
  void OnResult(const VisionResult& result) override;

  inline static const IResultOrigin* s_ResultOrigin = nullptr;
  INativeVision* _native = nullptr;
  Ref<Behaviour> m_NativeOwner;
  // The bridge this manager receives results from.
  Ref<AOSManager> m_Bridge;
  bool m_TrackOwner = false;
};

}  // namespace juggle
