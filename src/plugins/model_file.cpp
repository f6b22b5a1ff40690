/*
 * Turns small hand-edited text files into settings and label lists. Loading reads the whole file
 * into a string; parsing cuts it into lines and copies keys and values into an entry list, with an
 * index from each key to its position there. The typed getters look a key up through that index
 * and convert its text on each call, so a bad value is noticed when it is asked for, not when the
 * file loads. Bad content costs a warning and a fallback or a skipped line; only an unreadable
 * file makes loading fail.
 */
#include "plugins/model_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/storage/safe_file.h"

namespace juggle {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The model and label files are small text files.
constexpr std::size_t kMaxBytes = 16u << 20;
// Warnings named one by one about a file's lines or keys; the rest are counted in one line.
constexpr std::size_t kMaxWarnings = 10;

// Hands each line to f without its '\n', numbered from 1. A '\r' stays on the line, so callers
// trim. "a\n\nb\n" gives three lines, the middle one empty; the final newline starts no fourth,
// because at then equals the size.
template <typename F>
void ForEachLine(std::string_view content, F&& f) {
  std::size_t at = 0, lineNo = 0;
  while (at < content.size()) {
    std::size_t end = content.find('\n', at);
    if (end == std::string_view::npos) end = content.size();
    f(content.substr(at, end - at), ++lineNo);
    at = end + 1;
  }
}

}  // namespace

bool ModelFile::Load(const std::string& path, ModelFile& out) {
  std::string content, why;
  if (!ReadRegularFile(path, kMaxBytes, content, why)) {
    Debug::LogError(
        Format("The vision model file could not be read ({0}): check that it exists (the game copies "
               "it to its data folder at start-up)",
               why));
    return false;
  }
  // Parse copies what it keeps, so content may go out of scope afterwards. After a failed read,
  // out still holds its earlier entries.
  out = Parse(content, path);
  return true;
}

ModelFile ModelFile::Parse(std::string_view content, std::string_view origin) {
  ModelFile file;
  std::size_t skipped = 0;
  file.m_Origin = std::string(origin);
  ForEachLine(content, [&](std::string_view line, std::size_t lineNo) {
    // Cutting comes before splitting, so a value cannot contain '#'.
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) return;
    // The first '=' splits: 'a = b = c' has the value 'b = c'. A line '= 5' has an empty key and
    // is skipped, while 'a =' is stored with an empty value, which Number, Integer and Flag turn
    // down with a warning.
    const std::size_t eq = line.find('=');
    const std::string_view key = eq == std::string_view::npos ? std::string_view() : Trim(line.substr(0, eq));
    if (key.empty()) {
      // The first few are named; a file full of them is summed up once at the end.
      if (++skipped <= kMaxWarnings)
        Debug::LogWarning(Format("{0}, line {1}: expected 'key = value'; the line was skipped", origin,
                                 static_cast<int>(lineNo)));
      return;
    }
    std::string value(Trim(line.substr(eq + 1)));
    // A repeated key is overwritten in place, so it keeps the position of its first appearance and
    // m_Entries holds each key once.
    if (const auto it = file.m_Index.find(key); it != file.m_Index.end()) {
      file.m_Entries[it->second].second = std::move(value);
      return;
    }
    // Must run before the append: size() is then the position the new entry is about to get.
    // Positions, unlike pointers, stay valid when the vector grows.
    file.m_Index.emplace(std::string(key), file.m_Entries.size());
    file.m_Entries.emplace_back(std::string(key), std::move(value));
  });
  if (skipped > kMaxWarnings)
    Debug::LogWarning(Format("{0}: {1} more lines without 'key = value' were skipped", origin,
                             static_cast<long long>(skipped - kMaxWarnings)));
  return file;
}

// The pointer leads into m_Entries, so it must not be kept across a change to the entries. Null
// means the key is absent, which differs from an empty value.
const std::string* ModelFile::Find(std::string_view key) const {
  const auto it = m_Index.find(key);
  return it != m_Index.end() ? &m_Entries[it->second].second : nullptr;
}

bool ModelFile::Has(std::string_view key) const { return Find(key) != nullptr; }

std::string ModelFile::Text(std::string_view key, std::string_view fallback) const {
  const std::string* v = Find(key);
  return v ? *v : std::string(fallback);
}

double ModelFile::Number(std::string_view key, double fallback) const {
  const std::string* v = Find(key);
  if (!v) return fallback;
  double d = 0;
  // from_chars ignores the locale, so the decimal sign is a point everywhere. It stops at the
  // first character it cannot use: the ptr check turns down '12px', ec an overflow, and isfinite
  // the words 'inf' and 'nan', which from_chars itself accepts.
  const auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), d);
  if (v->empty() || ec != std::errc() || ptr != v->data() + v->size() || !std::isfinite(d)) {
    Debug::LogWarning(
        Format("{0}: '{1}' should be a number but is '{2}'; {3} is used", m_Origin, key, *v, fallback));
    return fallback;
  }
  return d;
}

int ModelFile::Integer(std::string_view key, int fallback) const {
  const std::string* v = Find(key);
  if (!v) return fallback;
  int i = 0;
  // '3.5' stops at the point and gives the fallback instead of 3; a value beyond the range of int
  // sets ec.
  const auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), i);
  if (v->empty() || ec != std::errc() || ptr != v->data() + v->size()) {
    Debug::LogWarning(
        Format("{0}: '{1}' should be a whole number but is '{2}'; {3} is used", m_Origin, key, *v, fallback));
    return fallback;
  }
  return i;
}

bool ModelFile::Flag(std::string_view key, bool fallback) const {
  const std::string* v = Find(key);
  if (!v) return fallback;
  // Works on a copy, so that 'Yes' matches while the warning still shows the text as written.
  std::string s = *v;
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (s == "1" || s == "true" || s == "yes" || s == "on") return true;
  if (s == "0" || s == "false" || s == "no" || s == "off") return false;
  Debug::LogWarning(
      Format("{0}: '{1}' should be 0 or 1 but is '{2}'; {3} is used", m_Origin, key, *v, fallback ? 1 : 0));
  return fallback;
}

void ModelFile::WarnUnknown(std::initializer_list<std::string_view> known) const {
  std::size_t unknown = 0;
  // The count rises only for keys missing from known, since && stops before it otherwise. With 12
  // unknown keys, ten are named and the closing line counts 2.
  for (const auto& e : m_Entries)
    if (std::find(known.begin(), known.end(), e.first) == known.end() && ++unknown <= kMaxWarnings)
      Debug::LogWarning(Format("{0}: unknown key '{1}' was ignored (check its spelling)", m_Origin, e.first));
  if (unknown > kMaxWarnings)
    Debug::LogWarning(Format("{0}: {1} more unknown keys were ignored", m_Origin,
                             static_cast<long long>(unknown - kMaxWarnings)));
}

std::vector<std::string> ParseLabels(std::string_view content) {
  std::vector<std::string> out;
  ForEachLine(content, [&](std::string_view line, std::size_t) {
    line = Trim(line);
    // Unlike in Parse, '#' matters only at the start of the trimmed line, so 'shoe #1' stays
    // whole.
    if (!line.empty() && line.front() != '#') out.emplace_back(line);
  });
  return out;
}

bool LoadLabels(const std::string& path, std::vector<std::string>& out) {
  std::string content, why;
  if (!ReadRegularFile(path, kMaxBytes, content, why)) {
    Debug::LogError(
        Format("The vision label file could not be read ({0}): check that it exists (the game copies "
               "it to its data folder at start-up)",
               why));
    return false;
  }
  out = ParseLabels(content);
  return true;
}

}  // namespace juggle
