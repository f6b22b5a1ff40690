#pragma once
// `juggle detect PATH... [--draw DIR] [--settings FILE] [--no-mirror] [--screen WxH]`: runs the webcam
// detector through the game's picture path (mirrored unless told otherwise, aspect-filled into the screen,
// 540 x 960 by default, and scaled to the 224 x 400 detection picture) over each folder of pictures or video
// file, and writes one line per picture to standard output:
//
//   <picture>\t<result text the plug-in would send>\t<warning the game would show, or nothing>
//
// <picture> is the file's name in a folder, the picture's number in a video. The detector uses the shipped
// settings (de_model.tflite and de_label.txt of the shipped data folder) unless --settings names another
// file. --draw DIR writes each detection picture with its boxes (green: the game would take it; grey: it
// would not) as DIR/<source>/<picture>.png.
#include <string>
#include <vector>

namespace juggle {

// True when the arguments ask for the tool (their first one is "detect").
bool IsDetectCommand(const std::vector<std::string>& args);
// Runs the tool on the arguments after "detect"; the exit code (0 ok, 1 a source failed, 2 bad arguments).
int RunDetect(const std::vector<std::string>& args);

}  // namespace juggle
