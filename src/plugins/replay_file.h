#pragma once
// The file of vision results that the recorder writes and the replay back end reads: plain text, one result
// per line, in the order the game received them.
//
//   # comment lines start with '#'
//   @12.345
//   {"Recog":[{"Category":"Footwear","ModelName":"Footwear","x":20,"y":100,"w":50,"h":80,"score":0.9}]}
//   @12.362
//   {"Recog":[]}
//
// - A line is one result text, taken as it stands; an empty line is an empty result (no detection).
// - A line may start with a time-stamp: '@', the game time in seconds when the result arrived, optionally '/'
//   and the game's real clock (which goes on while the game is paused) at that moment, then one space and the
//   text (nothing after the stamp: an empty result). The replay back end answers one line per frame sent, at
//   the first frame at or after the line's time; of the frames of a pause, which all have the same game time,
//   at the one the real clock says. The recorder writes both with nine decimals, so a replay delivers each
//   result at the very frame it was received at, paused or not.
// - Lines that start with '#' are comments. A result text that itself starts with '#' or '@' needs a
//   time-stamp in front (the recorder always writes one).
// - A line break inside a result text is written as a space (in JSON both are white space). A '\r' before the
//   line end is dropped, so files edited on other systems read the same.
// - Two comment lines describe the recorded run, so that a replay can tell whether it runs as the recording
//   did (files without them, made by earlier versions, replay as before; earlier versions read them as
//   comments):
//     # run: rate 60, size 540x960, seed 1          (rate: the frames a second, or "window": the wall clock)
//     # play starts: level 0 @1.016666667/1.016666667   (or "arcade"; the game time and real clock then)
//   The second is written when the gameplay scene first comes up: in a window the stamps before it are the
//   menu's time, which a headless replay, starting in the gameplay scene, subtracts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juggle {

struct ReplayLine {
  std::optional<double> time;   // seconds; absent without a time-stamp
  std::optional<double> clock;  // the real clock's seconds; absent when the stamp has no '/'
  std::string text;
  std::size_t line = 0;  // its line number in the file, from 1
};

// What the header lines say (each part absent in files without it).
struct ReplayHeader {
  bool hasRun = false;
  std::string rate;  // "60", "144" ... or "window"
  int width = 0, height = 0;
  std::uint64_t seed = 0;
  bool hasStart = false;
  std::string start;  // "level N" or "arcade"
  double startTime = 0, startClock = 0;
};

class ReplayFile {
 public:
  // What a replay may hold: 64 MiB (about two hours of recorded results) in at most a million lines. A larger
  // file is refused with a message stating the cap rather than read into memory.
  static constexpr std::size_t kMaxBytes = 64u << 20;
  static constexpr std::size_t kMaxLines = 1000000;

  // Reads a whole file. False, with `error` saying what is wrong (and on which line), when the file is not a
  // regular file, cannot be read (the reason and the path are given), is over the caps, or a line is
  // malformed. Opening never waits (a named pipe is refused at once).
  // With `header`, the header lines are read into it (a malformed one is an error, with its line).
  static bool Load(const std::string& path, std::vector<ReplayLine>& out, std::string& error,
                   ReplayHeader* header = nullptr);
  // Parses text as a file's content; `origin` names it in errors.
  static bool Parse(std::string_view content, std::string_view origin, std::vector<ReplayLine>& out,
                    std::string& error, ReplayHeader* header = nullptr);
  // The header lines, with their '\n'.
  static std::string FormatRun(std::string_view rate, int width, int height, std::uint64_t seed);
  static std::string FormatStart(std::string_view start, double time, double clock);
  // "rate 60, size 540x960, seed 1" / "start level 0": the values as the refusal of a replay names them.
  static std::string DescribeRun(std::string_view rate, int width, int height, std::uint64_t seed);
  static constexpr std::string_view kRunPrefix = "# run: ";
  static constexpr std::string_view kStartPrefix = "# play starts: ";
  // One line, as the recorder writes it, with its '\n'. Writes into `out` (reusing its capacity).
  static void FormatLine(double time, std::string_view text, std::string& out);
  // The same with the real clock after the game time ('@<time>/<clock> <text>').
  static void FormatLine(double time, double clock, std::string_view text, std::string& out);
  // The first line of a recorded file.
  static constexpr std::string_view kHeader =
      "# vision results, one per line: '@<game time in seconds>/<real clock in seconds> <result text>' "
      "(replay with --vision replay:FILE)\n";
};

}  // namespace juggle
