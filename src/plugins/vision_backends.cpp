/*
 * Turns a command-line choice of vision back end into a registered plug-in factory. Select splits
 * the text into name and argument, looks the name up in a mutex-guarded table and runs that
 * entry's maker, which returns a factory, or an empty one when the back end cannot start. Only a
 * non-empty factory reaches PluginRegistry, so a failed choice leaves the earlier one in force. A
 * replay's header travels beside this path, in a file-level variable that its maker fills.
 */
#include "plugins/vision_backends.h"

#include <memory>
#include <mutex>
#include <optional>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/random.h"
#include "plugins/autoplay_vision.h"
#include "plugins/null_vision.h"
#include "plugins/pointer_vision.h"
#include "plugins/replay_file.h"
#include "plugins/replay_vision.h"
#include "plugins/webcam_vision.h"
#include "vision/aos_manager.h"

namespace juggle {
namespace {

struct Backend {
  std::string name, usage, description;
  VisionBackends::Maker make;
};

PluginFactory MakeNull(std::string_view argument) {
  if (!argument.empty())
    Debug::LogWarning(Format("The vision back end 'null' takes no argument; ':{0}' was ignored", argument));
  return [] { return std::make_unique<NullVision>(); };
}

// The header of the replay loaded by the last MakeReplay, kept until the next Select.
std::optional<ReplayHeader> g_ReplayHeader;

// The file is read here, at selection, so that a bad one makes Select fail instead of the
// plug-in's later start.
PluginFactory MakeReplay(std::string_view argument) {
  if (argument.empty()) {
    Debug::LogError("The vision back end 'replay' needs a file: write --vision replay:FILE");
    return {};
  }
  auto lines = std::make_shared<std::vector<ReplayLine>>();
  std::string error;
  ReplayHeader header;
  if (!ReplayFile::Load(std::string(argument), *lines, error, &header)) {
    Debug::LogError(Format("The vision back end 'replay' cannot start: {0}", error));
    return {};
  }
  Debug::Log(Format("Replaying {0} vision results from '{1}'", static_cast<int>(lines->size()), argument));
  // Set only after a successful load; Select has cleared it beforehand, so a back end that is no
  // replay leaves it empty.
  g_ReplayHeader = header;
  std::shared_ptr<const std::vector<ReplayLine>> shared = std::move(lines);
  // The factory owns a copy of the path because `argument` views the caller's text, which may be
  // gone when the factory runs. The lines are shared, so a second instance needs no second load.
  return [shared, path = std::string(argument)] { return std::make_unique<ReplayVision>(shared, path); };
}

PluginFactory MakeAutoplay(std::string_view argument) {
  AutoplaySkill skill;
  if (!AutoplaySkill::FromName(argument, skill)) {
    Debug::LogError(Format(
        "Unknown skill '{0}' for the simulated player; write autoplay:human or autoplay:expert", argument));
    return {};
  }
  // The skill is fixed now, but the seed is read each time the factory runs.
  return [skill] { return std::make_unique<AutoplayVision>(skill, Random::Seed()); };
}

PluginFactory MakePointer(std::string_view argument) {
  if (!argument.empty())
    Debug::LogWarning(
        Format("The vision back end 'pointer' takes no argument; ':{0}' was ignored", argument));
  return [] { return std::make_unique<PointerVision>(); };
}

PluginFactory MakeWebcam(std::string_view argument) {
  if (!argument.empty())
    Debug::LogWarning(
        Format("The vision back end 'webcam' takes no argument; ':{0}' was ignored (choose the "
               "camera with --camera N|FILE|DIR)",
               argument));
  return [] { return std::make_unique<WebcamVision>(); };
}

struct State {
  std::mutex mutex;
  std::vector<Backend> backends;
  std::string selected;
  State() {
    // The back ends built into the game; others add themselves with VisionBackends::Add.
    backends.push_back({"null", "null", "an empty result for every frame", MakeNull});
    backends.push_back({"replay", "replay:FILE",
                        "the results recorded in FILE (--record-vision), one per frame", MakeReplay});
    backends.push_back({"autoplay", "autoplay[:human|expert]",
                        "a simulated player that kicks the balls (human-like by default)", MakeAutoplay});
    backends.push_back({"pointer", "pointer", "the mouse or touch moves the feet", MakePointer});
    backends.push_back(
        {"webcam", "webcam", "finds the shoes in the camera picture (with --camera N|FILE|DIR)", MakeWebcam});
  }
};

// Built on first use, so an Add from another file's static initialiser still finds the built-in
// back ends in place.
State& Registry() {
  static State s;
  return s;
}

}  // namespace

bool VisionBackends::Select(std::string_view choice) {
  // Splits at the first colon only: "replay:a:b" gives the name "replay" and the argument "a:b",
  // so a file name may contain colons.
  const std::size_t colon = choice.find(':');
  const std::string_view name = choice.substr(0, colon);
  const std::string_view argument =
      colon == std::string_view::npos ? std::string_view() : choice.substr(colon + 1);
  Maker make;
  {
    State& s = Registry();
    std::lock_guard lock(s.mutex);
    // The maker is copied out and the lock dropped, because the mutex is not recursive: Describe
    // below locks it again, and a maker may call back into this class.
    for (const Backend& b : s.backends)
      if (b.name == name) make = b.make;
  }
  if (!make) {
    std::string known;
    for (const std::string& d : Describe()) known += "\n  " + d;
    Debug::LogError(Format("Unknown vision back end '{0}'; choose one of:{1}", name, known));
    return false;
  }
  std::optional<ReplayHeader> earlier = std::move(g_ReplayHeader);
  // A moved-from optional still holds a value, so it has to be emptied explicitly.
  g_ReplayHeader.reset();
  PluginFactory factory = make(argument);
  if (!factory) {
    g_ReplayHeader = std::move(earlier);
    return false;
  }
  PluginRegistry::Register(AOSManager::kPluginClassName, std::move(factory));
  State& s = Registry();
  std::lock_guard lock(s.mutex);
  s.selected = std::string(choice);
  return true;
}

std::string VisionBackends::Selected() {
  State& s = Registry();
  std::lock_guard lock(s.mutex);
  return s.selected;
}

void VisionBackends::Add(std::string name, std::string usage, std::string description, Maker make) {
  State& s = Registry();
  std::lock_guard lock(s.mutex);
  // A known name is replaced in place, so it keeps its position in Describe. A factory already
  // registered by Select is not touched; the new maker counts from the next Select.
  for (Backend& b : s.backends)
    if (b.name == name) {
      b = {std::move(name), std::move(usage), std::move(description), std::move(make)};
      return;
    }
  s.backends.push_back({std::move(name), std::move(usage), std::move(description), std::move(make)});
}

std::vector<std::string> VisionBackends::Describe() {
  State& s = Registry();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> out;
  for (const Backend& b : s.backends) out.push_back(b.usage + " - " + b.description);
  return out;
}

bool VisionBackends::Has(std::string_view name) {
  State& s = Registry();
  std::lock_guard lock(s.mutex);
  for (const Backend& b : s.backends)
    if (b.name == name) return true;
  return false;
}

// The pointer leads into the stored header, so it must not be kept across another Select.
const ReplayHeader* VisionBackends::SelectedReplayHeader() {
  return g_ReplayHeader ? &*g_ReplayHeader : nullptr;
}

}  // namespace juggle
