#pragma once
// Hands the vision bridge to the rest of the game and holds the screen ratio used by the vision camera, the
// detection pool and the controller.
//
// The bridge reaches the parts that consume its results through two hooks, so that it does not depend on
// them:
//   - onJsonData(): raised with every result text (empty texts included) on the main thread, first thing in
//     SetJsonData. The detection pool subscribes its result handler; a result recorder may listen too.
//   - cameraHooks: the vision camera's mode (read when the plug-in is started; without a camera the
//     mode is -1) and its ReadyToSend switch (set to true after every result).
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/comm_enum.h"
#include "foundation/global_singleton.h"
#include "platform/engine/event.h"
#include "vision/native_vision.h"

namespace juggle {

// Names where a result came from, for messages about a bad one ("replay 'run.replay', line 12"). A back
// end that knows more than "the vision plug-in" registers one (NativeManager::SetResultOrigin).
class IResultOrigin {
 public:
  virtual ~IResultOrigin() = default;
  // Writes where the index-th result (counted from 0 since the back end started) came from.
  virtual void DescribeResult(std::uint64_t index, std::string& out) const = 0;
};

class NativeManager : public GlobalSingleton<NativeManager> {
 public:
  // The result being handled: the game time its frame was captured at (NaN when not known) and its index
  // among the results the bridge received. Set by the bridge before onJsonData is raised.
  struct ResultStamp {
    double captureTime = std::numeric_limits<double>::quiet_NaN();
    std::uint64_t index = 0;
  };

  struct VisionCameraHooks {
    CommEnum::VisionMode (*mode)() = nullptr;  // the camera's current Mode
    void (*setReadyToSend)(bool) = nullptr;    // the camera's ReadyToSend
  };

  // The bridge; throws NullReferenceError("Native Instance is null") when there is none.
  INativeVision* GetNativeInstance();
  float GetRatio() const { return _ratio; }

  // Replaces the bridge (tests put a stand-in here). `owner`, when given, is the component that implements
  // it, so that a destroyed bridge reads as absent. Null clears it.
  void SetNativeInstance(INativeVision* native, Behaviour* owner = nullptr);

  static Event<const std::string&>& onJsonData();
  static VisionCameraHooks cameraHooks;
  static ResultStamp resultStamp;

  // Where results come from (null: the vision plug-in). Not owned; the origin clears itself when it goes.
  static void SetResultOrigin(const IResultOrigin* origin) { s_ResultOrigin = origin; }
  static const IResultOrigin* ResultOrigin() { return s_ResultOrigin; }
  // Where the result being handled came from.
  static void DescribeCurrentResult(std::string& out);

  // 720 / screen width for screens wider than 720 pixels, else 1. Read directly by the camera, the detection
  // pool and the controller.
  float _ratio = 1;

 protected:
  void Init() override;

 private:
  inline static const IResultOrigin* s_ResultOrigin = nullptr;
  INativeVision* _native = nullptr;
  Ref<Behaviour> m_NativeOwner;
  bool m_TrackOwner = false;
};

}  // namespace juggle
