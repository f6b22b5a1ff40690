#include "foundation/json_fields.h"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "foundation/json_scanner.h"

namespace juggle {

// ---------------------------------------------------------------- helpers

namespace json_detail {

namespace {
// Folds ASCII letters only, independent of the locale; other bytes must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// from_chars does not accept a leading plus, so one is removed first. The whole text must be used
// up: "12.5x" fails because ptr stops at the x.
bool ParseDouble(std::string_view text, double& out) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// "12.5" gives false, since parsing stops at the point, yet out already holds 12; use out only
// after true. The integer setString then tries ParseDouble.
bool ParseInt(std::string_view text, std::int64_t& out) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// The view points into the caller's buffer, which must outlive it.
std::string_view FormatDouble(double v, char (&buffer)[32]) {
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), v);
  return ec == std::errc() ? std::string_view(buffer, static_cast<std::size_t>(ptr - buffer)) : "0";
}

// The longest value, -9223372036854775808, takes 20 characters, so the buffer cannot be too small
// and ec needs no check.
std::string_view FormatInt(std::int64_t v, char (&buffer)[32]) {
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), v);
  return std::string_view(buffer, static_cast<std::size_t>(ptr - buffer));
}

std::string_view FormatUInt(std::uint64_t v, char (&buffer)[32]) {
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), v);
  return std::string_view(buffer, static_cast<std::size_t>(ptr - buffer));
}

}  // namespace json_detail

// ---------------------------------------------------------------- writer

void JsonWriter::Separate() {
  // A value right after its key takes no comma. For {"a":1,"b":2} the first key finds m_First set,
  // 1 finds m_AfterKey set, and the second key finds neither, so the comma goes before "b".
  if (m_AfterKey) {
    m_AfterKey = false;
  } else if (!m_First) {
    m_Out.push_back(',');
  }
  m_First = false;
}

void JsonWriter::BeginObject() {
  // The object is itself a value of its parent, so its comma is settled before m_First is set for
  // its own content.
  Separate();
  m_Out.push_back('{');
  m_First = true;
}
void JsonWriter::Key(std::string_view key) {
  Separate();
  // dump adds the quotes and escapes, and throws on a key that is not valid UTF-8.
  m_Out.append(nlohmann::json(std::string(key)).dump());
  m_Out.push_back(':');
  m_AfterKey = true;
}
void JsonWriter::EndObject() {
  m_Out.push_back('}');
  // An empty object leaves m_First set; without this reset the value after it would lose its
  // comma.
  m_First = false;
}
void JsonWriter::BeginArray() {
  Separate();
  m_Out.push_back('[');
  m_First = true;
}
void JsonWriter::EndArray() {
  m_Out.push_back(']');
  m_First = false;
}
void JsonWriter::Null() {
  Separate();
  m_Out.append("null");
}
void JsonWriter::Bool(bool v) {
  Separate();
  m_Out.append(v ? "true" : "false");
}
void JsonWriter::Int(std::int64_t v) {
  Separate();
  char buffer[32];
  m_Out.append(json_detail::FormatInt(v, buffer));
}
void JsonWriter::UInt(std::uint64_t v) {
  Separate();
  char buffer[32];
  m_Out.append(json_detail::FormatUInt(v, buffer));
}
void JsonWriter::Float(float v) {
  // Returns before Separate because Null calls it too; a second call would put a comma between the
  // key and null.
  if (!std::isfinite(v)) return Null();  // JSON has no NaN or infinity
  Separate();
  // The shortest text that reads back as the same float: 0.1f is written "0.1", not "0.10000000149011612".
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), v);
  std::string_view s(buffer, static_cast<std::size_t>(ptr - buffer));
  m_Out.append(s);
  // to_chars writes 3.0f as "3", which becomes "3.0" so that it still reads as a fractional
  // number; "1e+20" is left alone.
  if (s.find_first_of(".e") == std::string_view::npos) m_Out.append(".0");
}
void JsonWriter::Double(double v) {
  if (!std::isfinite(v)) return Null();
  Separate();
  char buffer[32];
  std::string_view s = json_detail::FormatDouble(v, buffer);
  m_Out.append(s);
  if (s.find_first_of(".e") == std::string_view::npos) m_Out.append(".0");
}
void JsonWriter::String(std::string_view v) {
  Separate();
  m_Out.append(nlohmann::json(std::string(v)).dump());  // escapes; throws on invalid UTF-8
}

// ---------------------------------------------------------------- reader

namespace {

class PopulateHandler {
 public:
  PopulateHandler(JsonSlot root, std::string& error) : m_Root(root), m_Error(error) {}

  bool Null() {
    // The second callable describes the value for an error message and runs only when the first
    // one refuses it.
    return Scalar([](const JsonSlot& s) { return s.ops->setNull(s.target); },
                  [] { return std::string("{null}"); });
  }
  bool Bool(bool v) {
    return Scalar([v](const JsonSlot& s) { return s.ops->setBool(s.target, v); },
                  [v] { return std::string(v ? "true" : "false"); });
  }
  bool Int(std::int64_t v) {
    return Scalar([v](const JsonSlot& s) { return s.ops->setInt(s.target, v); },
                  [v] { return std::to_string(v); });
  }
  bool UInt(std::uint64_t v) {
    return Scalar([v](const JsonSlot& s) { return s.ops->setUInt(s.target, v); },
                  [v] { return std::to_string(v); });
  }
  bool Float(double v, std::string_view raw) {
    // raw carries the number's source text, so a string field receives the digits as they were
    // written.
    return Scalar([v, raw](const JsonSlot& s) { return s.ops->setFloat(s.target, v, raw); },
                  [raw] { return std::string(raw); });
  }
  bool String(std::string_view v) {
    return Scalar([v](const JsonSlot& s) { return s.ops->setString(s.target, v); },
                  [v] { return "\"" + std::string(v) + "\""; });
  }
  bool StartObject() { return StartContainer(false); }
  bool StartArray() { return StartContainer(true); }
  bool EndObject() { return EndContainer(); }
  bool EndArray() { return EndContainer(); }

  bool Key(std::string_view k) {
    if (m_Depth == 0) return true;
    Frame& f = m_Frames[m_Depth - 1];
    if (f.kind != Kind::Object) return true;
    f.fieldPending = true;
    // findField leaves f.field alone when the key is unknown, so the slot may still be the
    // previous key's; fieldKnown tells whether it counts.
    f.fieldKnown = f.container.ops->findField(f.container.target, k, f.field);
    return true;
  }

  // A scan error: the list entries being read are dropped.
  void Fail(std::string message) {
    Abort();
    m_Error = std::move(message);
  }

 private:
  enum class Kind : std::uint8_t { Object, Array, Skip };
  // One open container. The default kind, Skip, stands for a value that has no destination and is
  // read past.
  struct Frame {
    Kind kind = Kind::Skip;
    JsonSlot container;  // the record (Object) or the list (Array)
    JsonSlot field;      // Object: the field of the last key
    bool fieldPending = false;
    bool fieldKnown = false;
    bool elementOpen = false;  // Array: its last element is an object or list still being read
    int skipDepth = 0;         // Skip: nesting inside the skipped value
    int count = 0;             // Array: elements started
  };
  // Containers nested inside a skipped value are only counted, so they use up no frames.
  static constexpr int kMaxDepth = 32;

  enum class Target { Ignore, Slot };

  // Where the next value goes: the root, the pending field, or a new element of the list being read.
  Target Destination(JsonSlot& slot, bool& appended) {
    appended = false;
    if (m_Depth == 0) {
      if (!m_Root.target) return Target::Ignore;  // checking only
      slot = m_Root;
      return Target::Slot;
    }
    Frame& f = m_Frames[m_Depth - 1];
    switch (f.kind) {
      case Kind::Skip:
        return Target::Ignore;
      case Kind::Object: {
        bool known = f.fieldPending && f.fieldKnown;
        // A key serves one value. fieldKnown stays set, because Path still needs the field's name
        // while the value is read.
        f.fieldPending = false;
        if (!known) return Target::Ignore;
        slot = f.field;
        return Target::Slot;
      }
      case Kind::Array:
        // The slot points into the list's storage, which a later append may move. That is fine
        // because an element is finished before the next is appended, so open frames keep valid
        // pointers.
        f.container.ops->appendElement(f.container.target, slot);
        if (!slot.target) return Target::Ignore;
        ++f.count;
        appended = true;
        return Target::Slot;
    }
    return Target::Ignore;
  }

  // Stores a value that is not a container. Reading [1,"x"] into a list of integers keeps 1,
  // appends an element for "x", removes it again when setString refuses, and reports path [1].
  template <typename Apply, typename Describe>
  bool Scalar(Apply apply, Describe describe) {
    JsonSlot slot;
    bool appended = false;
    if (Destination(slot, appended) == Target::Ignore) return true;
    if (apply(slot)) return true;
    // Abort would miss this element, because elementOpen is set for containers only.
    if (appended) RemoveLastOf(m_Frames[m_Depth - 1]);
    return Mismatch("Error converting value " + describe() + " to type '" + slot.ops->typeName + "'");
  }

  bool StartContainer(bool array) {
    // For an unknown key with the value {"b":[1]}, the brace pushes a Skip frame, the bracket
    // raises skipDepth to 1 and its end lowers it to 0; the closing brace then pops the frame.
    if (m_Depth > 0 && m_Frames[m_Depth - 1].kind == Kind::Skip) {
      ++m_Frames[m_Depth - 1].skipDepth;
      return true;
    }
    // Checked before Destination, so a refused container appends no element.
    if (m_Depth >= kMaxDepth) {
      Fail(
          "The JSON text nests its values deeper than 32 levels, which is more than any record of the game "
          "holds; it was read up to there.");
      return false;
    }
    JsonSlot slot;
    bool appended = false;
    Frame f;
    // Without a destination f keeps kind Skip, and the container's content is ignored.
    if (Destination(slot, appended) == Target::Slot) {
      JsonSlot container;
      // The container returned may differ from the slot: an optional passes on to the value inside
      // it.
      bool ok = array ? slot.ops->beginArray(slot.target, container)
                      : slot.ops->beginObject(slot.target, container);
      if (!ok) {
        if (appended) RemoveLastOf(m_Frames[m_Depth - 1]);
        return Mismatch(std::string("Unexpected JSON ") + (array ? "array" : "object") + " for type '" +
                        slot.ops->typeName + "'");
      }
      f.kind = array ? Kind::Array : Kind::Object;
      f.container = container;
      // Set only after the begin call succeeded; from here on Abort removes the element if reading
      // stops inside it.
      if (appended) m_Frames[m_Depth - 1].elementOpen = true;
    }
    m_Frames[m_Depth++] = f;
    return true;
  }

  bool EndContainer() {
    if (m_Depth == 0) return true;
    Frame& f = m_Frames[m_Depth - 1];
    if (f.kind == Kind::Skip && f.skipDepth > 0) {
      --f.skipDepth;
      return true;
    }
    --m_Depth;
    // The element just closed is whole, so a later error must not remove it.
    if (m_Depth > 0) m_Frames[m_Depth - 1].elementOpen = false;
    return true;
  }

  static void RemoveLastOf(Frame& f) { f.container.ops->removeLast(f.container.target); }

  // The path of the value being read, as in "Recog[0].x".
  std::string Path() const {
    std::string path;
    for (int i = 0; i < m_Depth; ++i) {
      const Frame& f = m_Frames[i];
      if (f.kind == Kind::Array) {
        path += '[';
        path += std::to_string(f.count > 0 ? f.count - 1 : 0);
        path += ']';
      } else if (f.kind == Kind::Object && f.field.name && f.fieldKnown) {
        if (!path.empty()) path += ".";
        path += f.field.name;
      }
    }
    return path;
  }

  bool Mismatch(const std::string& what) {
    m_Error = what + ". Path '" + Path() + "'.";
    Abort();
    return false;
  }

  // Drops the list elements that were being read when the error came: a list keeps only whole elements.
  void Abort() {
    // Goes from the innermost frame outwards: an inner list may live inside an element of an outer
    // one, and removing the outer element first would leave the inner pointer dangling.
    for (int i = m_Depth - 1; i >= 0; --i) {
      Frame& f = m_Frames[i];
      if (f.kind == Kind::Array && f.elementOpen) RemoveLastOf(f);
      f.elementOpen = false;
    }
  }

  JsonSlot m_Root;
  // Refers to the caller's string, which must outlive the handler.
  std::string& m_Error;
  std::array<Frame, kMaxDepth> m_Frames;
  // Frames 0 to m_Depth - 1 are open; 0 means the next value is the root.
  int m_Depth = 0;
};

std::string ScanErrorText(std::string_view text, const json_scan::ScanError& e) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < e.offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "JSON parse error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
         e.what + ".";
}

}  // namespace

bool JsonRead(std::string_view text, JsonSlot root, std::string& error) {
  std::string_view trimmed = json_detail::Trim(text);
  // Blank text and the literal null change nothing.
  if (trimmed.empty() || trimmed == "null") return true;
  PopulateHandler handler(root, error);
  json_scan::ScanError scanError;
  // Scans the untrimmed text, so that error offsets count from the caller's first character.
  if (json_scan::Scan(text, handler, scanError)) return true;
  // An empty what means the handler itself stopped the scan; its message is kept.
  if (scanError.what) handler.Fail(ScanErrorText(text, scanError));
  return false;
}

}  // namespace juggle
