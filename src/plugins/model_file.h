#pragma once
// The desktop back ends' "model" and "label" files: the four files the game ships in its data folder and
// copies to the persistent data folder at start-up (de_model.tflite, de_label.txt, cl_model.tflite,
// cl_label.txt). On the desktop the model files hold a detector's parameters as text, so a player can tune it
// by editing them:
//
//   # comment
//   history = 300          # '#' starts a comment anywhere on a line
//   label = Footwear
//
// One "key = value" per line; blank lines are ignored; white space around keys and values is dropped; a key
// given twice takes the last value. Malformed lines are reported with their line number and skipped. A label
// file holds one label per line, '#' lines being comments. See src/plugins/README.md for the keys.
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace juggle {

class ModelFile {
 public:
  // Reads a file. False, with an error line, when it cannot be read; malformed lines give warnings.
  static bool Load(const std::string& path, ModelFile& out);
  // `origin` names the text in warnings (a file name).
  static ModelFile Parse(std::string_view content, std::string_view origin);

  bool Has(std::string_view key) const;
  // The value, or the fallback when the key is absent.
  std::string Text(std::string_view key, std::string_view fallback) const;
  // The value as a number; the fallback, with a warning, when it is not one.
  double Number(std::string_view key, double fallback) const;
  int Integer(std::string_view key, int fallback) const;
  // "1", "true", "yes", "on" / "0", "false", "no", "off"; the fallback, with a warning, otherwise.
  bool Flag(std::string_view key, bool fallback) const;
  // Warns once for each key that is not among `known` (a misspelt key is otherwise silently unused).
  void WarnUnknown(std::initializer_list<std::string_view> known) const;

  const std::vector<std::pair<std::string, std::string>>& entries() const { return m_Entries; }
  const std::string& origin() const { return m_Origin; }

 private:
  const std::string* Find(std::string_view key) const;
  std::vector<std::pair<std::string, std::string>> m_Entries;
  // Each key's place in m_Entries, so a file of many keys parses in linear time.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> m_Index;
  std::string m_Origin;
};

// The labels of a label file, in order. False, with an error line, when it cannot be read.
bool LoadLabels(const std::string& path, std::vector<std::string>& out);
std::vector<std::string> ParseLabels(std::string_view content);

}  // namespace juggle
