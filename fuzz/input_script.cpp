// An input script as anyone may hand it to --input-script: the input's bytes become the script file and the
// game reads it as at start. Whatever the bytes, reading must not crash or hang, and a refusal is one line
// without control bytes (a binary line must not reach the terminal raw).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/input_script.h"

namespace {

std::filesystem::path g_File;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "juggle-fuzz-script-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_File = std::filesystem::path(pattern) / "script.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(g_File, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  const auto script = juggle::InputScript::Load(g_File.string(), error);
  if (!script) {
    if (error.empty()) std::abort();
    for (const char c : error)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  }
  return 0;
}
