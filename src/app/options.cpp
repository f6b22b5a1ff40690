/*
 * Turns the command line into an Options value, or into one error message that says what to do
 * instead. ParseOptions walks the arguments once and rejects what is wrong within a single option,
 * such as a malformed number. It then hands the result to CheckOptions, which compares options
 * with each other and finds those that were given but left empty. The first problem found ends the
 * work, so the caller gets one message and no half-filled options.
 */
#include "app/options.h"

#include <cstdlib>

#include <charconv>

#include "core/level_manager.h"

namespace juggle {
namespace {

// The number must use up the whole text: "12" passes, while "12x", " 12", "+12" and an empty text
// fail, as does a value too large for T. A minus sign fails for unsigned types, so --frames -1 is
// refused instead of wrapping round. After "12x" out already holds 12, so go by the result, not by
// out.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// The defaults named in this text (seed 1, 540x960, 60 frames a second, human) are written out by
// hand: changing one in Options means changing it here as well.
std::string UsageText() {
  return "Usage: juggle [options]\n"
         "       juggle detect PATH... [--draw DIR]   run the webcam detector over pictures (detect --help)\n"
         "  --help                  show this text\n"
         "  --headless              run without a window (also chosen when no display is found)\n"
         "  --fullscreen            open the window full screen (F11 toggles)\n"
         "  --frames N              stop after N frames\n"
         "  --seed N                seed of the random generator (default 1)\n"
         "  --data-dir DIR          folder for stored settings and the event log\n"
         "                          (default: $JUGGLE_DATA_DIR, else $XDG_DATA_HOME/juggle, else "
         "~/.local/share/juggle)\n"
         "  --read-only-data        read the stored settings but write nothing into the data folder\n"
         "                          (to play beside another running copy of the game)\n"
         "  --screenshot FILE       write a PNG of frame --screenshot-frame (default: the last frame)\n"
         "  --screenshot-frame N    the frame to capture\n"
         "  --vision NAME           vision back end: null, replay:FILE, pointer, autoplay, webcam\n"
         "  --record-vision FILE    record every vision result into FILE (replayable with --vision "
         "replay:FILE)\n"
         "  --replay-anyway         replay a recording made at another rate, size, seed or start level\n"
         "  --camera N|FILE|DIR     camera picture from webcam N, a video file or a folder of numbered\n"
         "                          pictures (each new picture goes to the vision back end once)\n"
         "  --camera-fps F          pictures a second of a folder or file (default 30, or the file's own)\n"
         "  --camera-size WxH       ask the webcam for this mode (default: its own)\n"
         "  --mirror, --no-mirror   show the camera picture mirrored left-right (default) or not\n"
         "  --demo physics          the physics demo\n"
         "  --scene NAME            start in the named scene\n"
         "  --level N               set the stored level before the start\n"
         "  --levels N              stop after N level ends (headless play)\n"
         "  --arcade                start with the arcade mode (as its menu button does)\n"
         "  --rounds N              stop after N arcade rounds (headless play)\n"
         "  --skill human|expert    skill of the simulated player (default human); '@N' caps its results\n"
         "                          at N a second (expert@30)\n"
         "  --size WxH              window size in pixels (default 540x960)\n"
         "  --fps N                 frames a second of a headless run (default 60)\n"
         "  --input-script FILE     drive the game with scripted steps (click NAME, key NAME, wait SECONDS,\n"
         "                          expect-scene NAME, expect-text TEXT, screenshot FILE, focus on|off);\n"
         "                          starts at the menu\n"
         "  --ui-state FILE         keep FILE describing the scenes, buttons and texts on the screen\n"
         "  --set KEY=N             store the whole number N under the setting KEY before the start\n";
}

// args must begin with the first option, without the program name, because the loop starts at
// index 0 and refuses a word it does not know. An option given twice keeps its last value, except
// --set, which collects its pairs.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A reference to the option's own element, so error messages still name the option after
    // value() has moved i on.
    const std::string& a = args[i];
    // Noted so that CheckOptions can tell an option given an empty value from one left out. Values
    // do not land in this list, since value() steps over them.
    if (a.rfind("--", 0) == 0) o.givenFlags.push_back(a);
    // Takes the next argument as it stands, even one starting with a dash; that is how --camera -1
    // gets as far as its own message in CheckOptions.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) {
        error = a + " needs a value (see --help)";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto number = [&](auto& out) -> bool {
      std::string text;
      if (!value(text)) return false;
      if (!ParseNumber(text, out)) {
        error = a + " needs a whole number, got '" + text + "'";
        return false;
      }
      return true;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--frames") {
      std::uint64_t n = 0;
      if (!number(n)) return std::nullopt;
      o.frames = n;
    } else if (a == "--seed") {
      if (!number(o.seed)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--read-only-data") {
      o.readOnlyData = true;
    } else if (a == "--replay-anyway") {
      o.replayAnyway = true;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--screenshot-frame") {
      std::uint64_t n = 0;
      if (!number(n)) return std::nullopt;
      o.screenshotFrame = n;
    } else if (a == "--vision") {
      if (!value(o.vision)) return std::nullopt;
    } else if (a == "--record-vision") {
      if (!value(o.recordVision)) return std::nullopt;
    } else if (a == "--camera") {
      if (!value(o.camera)) return std::nullopt;
      // Refused here because an empty o.camera means that no camera was chosen, and the table of
      // empty values in CheckOptions does not list this option.
      if (o.camera.empty()) {
        error = "--camera needs a camera number, a video file or a folder of pictures";
        return std::nullopt;
      }
    } else if (a == "--camera-fps") {
      std::string text;
      if (!value(text)) return std::nullopt;
      char* end = nullptr;
      o.cameraFps = std::strtod(text.c_str(), &end);
      // strtod stops at the first character it cannot use, so end must be at the closing zero
      // byte: 29.97 passes, 30fps fails. The range is a negated test so that nan, for which both
      // comparisons are false, is refused too.
      if (text.empty() || *end != '\0' || !(o.cameraFps > 0 && o.cameraFps <= 1000)) {
        error = "--camera-fps needs a rate above 0 and at most 1000 pictures a second, got '" + text + "'";
        return std::nullopt;
      }
    } else if (a == "--camera-size") {
      std::string text;
      if (!value(text)) return std::nullopt;
      // Splits at the first x: in 640x480 that is index 3, leaving 640 and 480. A second x stays
      // in the height text and makes it fail as a number. The test for a missing x must come
      // before the substr calls that use the index.
      const std::size_t x = text.find('x');
      if (x == std::string::npos || !ParseNumber(text.substr(0, x), o.cameraWidth) ||
          !ParseNumber(text.substr(x + 1), o.cameraHeight) || o.cameraWidth <= 0 || o.cameraHeight <= 0 ||
          o.cameraWidth > 8192 || o.cameraHeight > 8192) {
        error = "--camera-size needs WIDTHxHEIGHT in pixels, such as 640x480, got '" + text + "'";
        return std::nullopt;
      }
    } else if (a == "--mirror") {
      o.mirror = true;
    } else if (a == "--no-mirror") {
      o.mirror = false;
    } else if (a == "--demo") {
      if (!value(o.demo)) return std::nullopt;
      if (o.demo != "physics") {
        error = "unknown demo '" + o.demo + "' (known: physics)";
        return std::nullopt;
      }
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--level") {
      int n = 0;
      if (!number(n)) return std::nullopt;
      o.level = n;
    } else if (a == "--levels") {
      int n = 0;
      if (!number(n)) return std::nullopt;
      o.levels = n;
    } else if (a == "--arcade") {
      o.arcade = true;
    } else if (a == "--rounds") {
      int n = 0;
      if (!number(n)) return std::nullopt;
      // Zero has to be refused, because RunReport takes a round limit of 0 to mean no limit.
      if (n <= 0) {
        error = "--rounds needs a count above 0, got '" + std::to_string(n) + "'";
        return std::nullopt;
      }
      o.rounds = n;
    } else if (a == "--input-script") {
      if (!value(o.inputScript)) return std::nullopt;
    } else if (a == "--ui-state") {
      if (!value(o.uiState)) return std::nullopt;
    } else if (a == "--set") {
      std::string text;
      if (!value(text)) return std::nullopt;
      // The key ends at the first equals sign: volume=5 gives volume and 5, while a=b=3 fails
      // because b=3 is not a number. Repeated keys are kept, in the order given.
      const std::size_t eq = text.find('=');
      int n = 0;
      if (eq == std::string::npos || eq == 0 || !ParseNumber(text.substr(eq + 1), n)) {
        error = "--set needs KEY=N with a whole number N, got '" + text + "'";
        return std::nullopt;
      }
      o.storedInts.emplace_back(text.substr(0, eq), n);
    } else if (a == "--skill") {
      if (!value(o.skill)) return std::nullopt;
      // For expert@30 base is expert and rate is 30; without an @ base is the whole text. human@
      // and human@0 are refused. rate serves this check alone: o.skill keeps its suffix for its
      // readers to split.
      const std::string base = o.skill.substr(0, o.skill.find('@'));
      int rate = 0;
      const bool rateOk = o.skill.find('@') == std::string::npos ||
                          (ParseNumber(o.skill.substr(o.skill.find('@') + 1), rate) && rate > 0);
      if ((base != "human" && base != "expert") || !rateOk) {
        error = "unknown skill '" + o.skill + "' (known: human, expert, with '@N' for N results a second)";
        return std::nullopt;
      }
    } else if (a == "--size") {
      std::string text;
      if (!value(text)) return std::nullopt;
      const std::size_t x = text.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseNumber(text.substr(0, x), w) ||
          !ParseNumber(text.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
        error =
            "--size needs WIDTHxHEIGHT in pixels, each 16 to 8192 (for example 540x960), got '" + text + "'";
        return std::nullopt;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--fps") {
      int n = 0;
      if (!number(n)) return std::nullopt;
      // The frame step of a headless run is 1 / fps, so these limits keep it between 0.001 s and
      // 0.1 s.
      if (n < 10 || n > 1000) {
        error = "--fps needs 10 to 1000 frames a second";
        return std::nullopt;
      }
      o.fps = n;
    } else {
      error = "unknown option '" + a + "' (see --help)";
      return std::nullopt;
    }
  }
  // Runs after the loop so that the order of options does not matter: --screenshot-frame may stand
  // before --screenshot. An unknown option still fails a command line with --help, because the
  // loop meets it first.
  if (!CheckOptions(o, error)) return std::nullopt;
  return o;
}

// The first check that fails supplies the message, so the order counts: a screenshot frame is
// known to have a file and to be at least 1 before it is compared with the frame count. error is
// left alone when the options pass.
bool CheckOptions(const Options& o, std::string& error) {
  constexpr int kLastLevel = LevelManager::LAST_INDEX;
  auto fail = [&](std::string message) {
    error = std::move(message);
    return false;
  };
  if (o.help) return true;
  // Options given an empty value would silently fall back to their defaults.
  const std::pair<const char*, const std::string*> texts[] = {{"--data-dir", &o.dataDir},
                                                              {"--screenshot", &o.screenshot},
                                                              {"--vision", &o.vision},
                                                              {"--record-vision", &o.recordVision},
                                                              {"--scene", &o.scene}};
  // An empty member is also the default, so given() is needed to tell an empty --scene from no
  // --scene at all.
  for (const auto& [name, value] : texts)
    if (o.given(name) && value->empty())
      return fail(std::string(name) + " needs a value that is not empty (see --help)");
  // A dash followed by digits alone is a negative device number: -1 is refused, while -clip.mp4
  // goes through as a file name. The size test keeps a lone dash from counting as one.
  if (o.camera.size() > 1 && o.camera[0] == '-' &&
      o.camera.find_first_not_of("0123456789", 1) == std::string::npos)
    return fail("--camera needs a device number of 0 or more (0 is the first webcam), got " + o.camera);
  if (o.vision == "webcam" && o.camera.empty())
    return fail("--vision webcam finds the feet in a camera picture: choose it with --camera N|FILE|DIR");
  if (o.screenshotFrame && o.screenshot.empty())
    return fail("--screenshot-frame needs --screenshot FILE to say where the picture goes");
  if (o.screenshotFrame && *o.screenshotFrame == 0) return fail("--screenshot-frame counts frames from 1");
  // Both numbers count from 1 and the last frame is allowed: with --frames 100, picture frame 100
  // passes and 101 fails.
  if (o.screenshotFrame && o.frames && *o.screenshotFrame > *o.frames)
    return fail("--screenshot-frame " + std::to_string(*o.screenshotFrame) +
                " is past the last frame (--frames " + std::to_string(*o.frames) +
                "): no picture would be taken");
  if (o.level && (*o.level < 0 || *o.level > kLastLevel))
    return fail("--level needs a level from 0 to " + std::to_string(kLastLevel) + ", got " +
                std::to_string(*o.level));
  if (o.levels && *o.levels < 1)
    return fail("--levels needs at least 1 level end, got " + std::to_string(*o.levels));
  if (o.frames && *o.frames == 0) return fail("--frames needs at least 1 frame");
  // The prefix "replay:" is 7 characters long, so substr(7) leaves the file name: replay:run.txt
  // gives run.txt.
  if (!o.recordVision.empty() && o.vision.rfind("replay:", 0) == 0 && o.vision.substr(7) == o.recordVision)
    return fail("--record-vision '" + o.recordVision +
                "' is the file being replayed: recording would overwrite it; record into another file");
  if (o.readOnlyData && o.level)
    return fail(
        "--level stores the level to start at, and --read-only-data stores nothing: give one of them");
  if (o.readOnlyData && !o.storedInts.empty())
    return fail(
        "--set stores a value before the start, and --read-only-data stores nothing: give one of them");
  return true;
}

}  // namespace juggle
