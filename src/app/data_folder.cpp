/*
 * Tests candidate folders in a fixed order and keeps the first one that exists as a directory. One
 * lambda does each test: it records the path in the result, and it ignores further candidates once
 * a folder is found. The recorded paths then become the text of the player's error line.
 */
#include "app/data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace juggle {
namespace fs = std::filesystem;

namespace {

fs::path ProgramFolder() {
  char exe[4096];
  // readlink adds no terminator, so one byte stays free for it; on failure the empty path skips
  // the candidates near the program.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return {};
  exe[n] = '\0';
  return fs::path(exe).parent_path();
}

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

}  // namespace

std::string DataFolderSearch::Describe() const {
  std::string line = "the game's data folder was not found (looked in:";
  for (std::size_t i = 0; i < tried.size(); ++i) line += (i ? ", " : " ") + tried[i];
  line += "); reinstall the game or point JUGGLE_STREAMING_DIR at its data/streaming folder";
  return line;
}

DataFolderSearch FindShippedData() {
  DataFolderSearch search;
  auto consider = [&](const fs::path& p) {
    if (p.empty() || search.ok()) return;
    search.tried.push_back(p.string());
    if (IsFolder(p)) search.found = p.string();
  };
  if (const char* env = std::getenv("JUGGLE_STREAMING_DIR"); env && *env) {
    consider(env);
    return search;  // a folder named explicitly is the only one used
  }
  const fs::path program = ProgramFolder();
  fs::path p = program;
  for (int up = 0; up <= 4 && !p.empty() && !search.ok(); ++up, p = p.parent_path()) {
    consider(p / "data" / "streaming");
    // The parent of "/" is "/" again, so the climb ends here instead of listing the root
    // repeatedly.
    if (p == p.parent_path()) break;
  }
  if (!program.empty()) consider(program.parent_path() / "share" / "juggle" / "data" / "streaming");
#ifdef JUGGLE_INSTALL_DATADIR
  consider(fs::path(JUGGLE_INSTALL_DATADIR));
#endif
  return search;
}

}  // namespace juggle
