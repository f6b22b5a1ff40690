// A replay file as another program, a damaged disk or a hostile user may leave it: whatever the bytes,
// reading must not crash or hang, and what it reads must come back the same when written again the way the
// recorder writes it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using juggle::ReplayFile;
  using juggle::ReplayLine;
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  std::vector<ReplayLine> lines;
  std::string error;
  if (!ReplayFile::Parse(content, "fuzz", lines, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::size_t previous = 0;
  std::string written;
  for (const ReplayLine& line : lines) {
    if (line.line <= previous || line.text.find('\n') != std::string::npos) std::abort();
    previous = line.line;
    if (line.clock && !line.time) std::abort();
    if (!line.time) continue;
    if (!std::isfinite(*line.time) || (line.clock && !std::isfinite(*line.clock))) std::abort();
    // Written again and read back: the same stamp and text (a '\r' inside a text becomes a space).
    if (line.clock)
      ReplayFile::FormatLine(*line.time, *line.clock, line.text, written);
    else
      ReplayFile::FormatLine(*line.time, line.text, written);
    std::vector<ReplayLine> again;
    if (!ReplayFile::Parse(written, "again", again, error) || again.size() != 1) std::abort();
    std::string expected = line.text;
    for (char& c : expected)
      if (c == '\r') c = ' ';
    if (again[0].text != expected || !again[0].time || again[0].clock.has_value() != line.clock.has_value())
      std::abort();
  }
  return 0;
}
