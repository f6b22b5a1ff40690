// The JSON reader behind the JSON helpers: it must accept exactly what a strict JSON reader accepts, never
// read outside the text, and leave a record in a sound state whatever the text holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/comm_func.h"
#include "platform/engine/debug_log.h"

namespace {

struct Entry {
  std::string Category;
  float x = 0, score = 0;
  std::int32_t lifetime = 0;
  bool seen = false;
  juggle::CommEnum::FootType foot = juggle::CommEnum::FootType::LEFT;
  std::vector<int> marks;
  template <typename F>
  void JsonFields(F&& field) {
    field("Category", Category);
    field("x", x);
    field("score", score);
    field("lifetime", lifetime);
    field("seen", seen);
    field("foot", foot);
    field("marks", marks);
  }
};

struct Record {
  std::optional<std::vector<Entry>> Recog;
  Entry first;
  std::string name;
  template <typename F>
  void JsonFields(F&& field) {
    field("Recog", Recog);
    field("first", first);
    field("name", name);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    juggle::Debug::SetEcho(false);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::string error;
  const bool ours = juggle::JsonRead(text, juggle::JsonSlot{}, error);
  const std::size_t content = text.find_first_not_of(" \t\r\n");
  const bool blankOrNull = content == std::string::npos || text.substr(content, 4) == "null";
  // nlohmann/json takes a NUL byte for the end of the input; to us it is a character that has no place there.
  const bool hasNul = text.find('\0') != std::string::npos;
  if (!blankOrNull && !hasNul && ours != nlohmann::json::accept(text)) std::abort();

  Record record;
  juggle::CommFunc::JsonPopulate(text, record);
  // What was read writes and reads back.
  const std::string written = juggle::CommFunc::JsonSerialize(record);
  if (!written.empty() && !juggle::CommFunc::JsonDeserialize<Record>(written)) std::abort();
  return 0;
}
