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
#include <string_view>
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

// Reads a result text into out, which is emptied first. The same result, bit for bit, as the general JSON
// reader (CommFunc::TryJsonPopulate) gives on an emptied record, and the same answer and error text; only
// faster. Texts of the plug-in's own shape (an object of known keys, "Recog" a list of flat objects, texts
// without escapes, plain numbers, unknown keys with plain values) are read here in one pass; anything else,
// malformed text included, is handed to the general reader, which then decides (and words the error). When
// usedGeneralReader is given, it tells which of the two read the text.
bool ReadNativeDetectData(std::string_view text, NativeDetectData& out, std::string& error,
                          bool* usedGeneralReader = nullptr);

}  // namespace juggle
