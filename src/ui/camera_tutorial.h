#pragma once
// The camera tutorial's guidance: while the tutorial panel is up, its text follows what the vision back end
// says about the camera picture, so that the player can calibrate: step out of view while the empty floor is
// learned, then step in until both feet are seen. It says in words when the picture is too dark, when the
// camera sees no floor, when a foot is too close or too high and when a foot is out of view. The AGAIN
// button (or the R key) starts the calibration again: the vision plug-in is started afresh and learns the
// floor anew.
#include <cstdint>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/widgets/ui_label.h"
#include "vision/vision_data_pool.h"

namespace juggle {

class CameraTutorial : public Behaviour {
 public:
  static constexpr std::string_view kStartingText = "Starting the camera...";
  static constexpr std::string_view kCalibratingText =
      "Step out of view:\nthe camera learns\nthe empty floor";
  static constexpr std::string_view kStepInText = "Now step in and show\nboth of your feet";
  static constexpr std::string_view kOneFootText = "One foot is out of view:\nshow both feet";
  static constexpr std::string_view kBothFeetText = "Both feet seen!\nPress OK to play";
  static constexpr std::string_view kDarkText = "Too dark to see your\nfeet: turn on a light";
  static constexpr std::string_view kNoFloorText =
      "The camera sees no\nfloor: point it down,\nthen press AGAIN";
  static constexpr std::string_view kTooCloseText = "A foot is too close:\nstep back a little";
  static constexpr std::string_view kTooHighText = "A foot is too high:\nkeep your feet low";

  // What the last result said.
  struct Seen {
    bool anyResult = false;
    bool calibrating = false;
    std::string_view warning;  // the plug-in's: "dark", "nofloor" or empty
    VisionDataPool::Warning shown = VisionDataPool::Warning::None;
    int feet = 0;  // detections of that result (not remembered ones)
  };
  // The guidance for it.
  static std::string_view Guidance(const Seen& seen);

  Ref<UILabel> text;  // the tutorial's text, set in the scene

  // Starts the calibration again (the AGAIN button, the R key).
  void Recalibrate();
  std::uint64_t recalibrations() const { return m_Recalibrations; }

  void Update() override;

 private:
  std::uint64_t m_Recalibrations = 0;
};

}  // namespace juggle
