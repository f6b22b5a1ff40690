#pragma once
// The game's shipped data folder (the vision model files): $JUGGLE_STREAMING_DIR when it is set, else
// data/streaming next to the program (or next to a folder above it, up to four levels: a build inside the
// source tree, the benchmarks under build/bench), else the install prefix's share/juggle/data/streaming
// (found from the program's own place, bin/.., and from the prefix the program was built for).
#include <string>
#include <vector>

namespace juggle {

struct DataFolderSearch {
  std::string found;               // empty when no candidate is a folder
  std::vector<std::string> tried;  // every candidate, in the order looked at

  bool ok() const { return !found.empty(); }
  // One line for the player: where it looked and what to do.
  std::string Describe() const;
};

DataFolderSearch FindShippedData();

}  // namespace juggle
