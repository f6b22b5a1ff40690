#pragma once
// The program: sets up the engine and its systems for the chosen run mode and runs the main loop.
#include <string>
#include <vector>

#include "app/options.h"

namespace juggle {

// Runs the game; returns the process exit code.
int RunGame(const Options& options);
int RunMain(int argc, char** argv);

}  // namespace juggle
