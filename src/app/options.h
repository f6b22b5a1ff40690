#pragma once
// The command line of the game.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace juggle {

struct Options {
  bool help = false;
  bool headless = false;  // forced headless (also chosen when no display is found)
  bool fullscreen = false;
  std::optional<std::uint64_t> frames;  // stop after this many frames
  std::uint64_t seed = 1;
  std::string dataDir;     // empty: the user's data folder
  std::string screenshot;  // PNG to write
  std::optional<std::uint64_t> screenshotFrame;
  std::string vision;        // vision back end (empty: the mode's default)
  std::string recordVision;  // file to record every result text into
  std::string camera;        // camera picture: a device number, a video file or a folder (empty: none)
  double cameraFps = 0;      // pictures a second of a folder or file (0: 30, or the file's own)
  bool mirror = true;        // the camera picture mirrored left-right (--no-mirror)
  int cameraWidth = 0, cameraHeight = 0;  // a camera's mode (--camera-size WxH; 0: its own)
  std::string demo;                       // "physics"
  std::string scene;                      // start scene override
  std::optional<int> level;               // stored level to set before the start
  std::optional<int> levels;              // stop after this many level ends
  bool arcade = false;                    // start with the arcade level (the menu's force-arcade flag)
  std::optional<int> rounds;              // stop after this many arcade rounds
  std::string skill = "human";  // simulated player: human or expert, optionally "@N" results a second
  int width = 540;              // window (or headless picture) size in pixels
  int height = 960;
  double fps = 60;          // frames a second of a headless run (its fixed frame step is 1 / fps)
  std::string inputScript;  // steps of scripted input (see input_script.h)
  std::string uiState;      // file that describes the screen for outside tools (see ui_state_file.h)
  // Whole-number settings stored before the start (--set KEY=N), in the order given.
  std::vector<std::pair<std::string, int>> storedInts;
  bool readOnlyData = false;            // read the stored settings, write nothing into the data folder
  bool replayAnyway = false;            // replay a recording made with another rate, size, seed or start
  std::vector<std::string> givenFlags;  // the options as given, in order

  bool given(std::string_view flag) const {
    for (const std::string& f : givenFlags)
      if (f == flag) return true;
    return false;
  }
};

// Checks what the parser cannot see alone: empty values, impossible combinations, values out of range. False,
// with a message that says what to do, when the options cannot work as given. ParseOptions calls it.
bool CheckOptions(const Options& options, std::string& error);

// Parses argv. On a bad option returns nullopt and fills error with a message that says what to do.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();

}  // namespace juggle
