// The command line as anyone may type it: the input is split into arguments at NUL and newline bytes and
// parsed as the game parses its argv. Nothing may crash; options that parse must pass their own checks, so
// no accepted combination can leave the game running with a value that has no effect.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0' || c == '\n')
      args.emplace_back();
    else
      args.back().push_back(c);
  }
  if (args.size() == 1 && args[0].empty()) args.clear();
  std::string error;
  const std::optional<juggle::Options> options = juggle::ParseOptions(args, error);
  if (!options) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (options->help) return 0;  // --help prints the usage and ends; nothing else is taken up
  if (!juggle::CheckOptions(*options, error)) std::abort();
  if (options->given("--data-dir") && options->dataDir.empty()) std::abort();
  if (options->screenshotFrame && options->frames && *options->screenshotFrame > *options->frames)
    std::abort();
  if (options->camera.size() > 1 && options->camera[0] == '-' &&
      options->camera.find_first_not_of("0123456789", 1) == std::string::npos)
    std::abort();
  return 0;
}
