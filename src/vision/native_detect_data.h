#pragma once
// The vision plug-in's result text: one JSON object per frame sent,
//
//   {"Recog":[{"Category":"Footwear","ModelName":"Footwear","x":20,"y":100,"w":50,"h":80,"score":0.9}]}
//
// with the boxes in the plug-in's order, in pixels of the detection picture (origin top left, y down). Keys
// are read in any letter case and unknown keys are skipped; a missing key keeps the field's starting value.
// A plug-in may add what it knows of the picture: "Status" ("calibrating" while it learns the empty floor)
// and "Warning" ("dark": too dark to see the feet; "nofloor": the floor it learned is not in view).
// The game only reads this format.
#include <string>
#include <vector>

namespace juggle {

// One box found by the plug-in.
struct Recognition {
  std::string Category;
  std::string ModelName;
  float x = 0;  // left edge
  float y = 0;  // top edge, measured down from the top of the picture
  float w = 0;
  float h = 0;
  float score = 0;  // confidence, 0 to 1

  template <typename F>
  void JsonFields(F&& field) {
    field("Category", Category);
    field("ModelName", ModelName);
    field("x", x);
    field("y", y);
    field("w", w);
    field("h", h);
    field("score", score);
  }
};

struct NativeDetectData {
  // Empty when the text had no "Recog" (or an empty one). Cleared, keeping its capacity, before each parse.
  std::vector<Recognition> Recog;
  std::string Status;   // empty, or "calibrating"
  std::string Warning;  // empty, "dark" or "nofloor"

  template <typename F>
  void JsonFields(F&& field) {
    field("Recog", Recog);
    field("Status", Status);
    field("Warning", Warning);
  }
};

}  // namespace juggle
