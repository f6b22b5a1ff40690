#pragma once
// The program: sets up the engine and its systems for the chosen run mode and runs the main loop.
#include <string>
#include <vector>

#include "app/options.h"

namespace juggle {

// Runs the game; returns the process exit code.
int RunGame(const Options& options);
int RunMain(int argc, char** argv);
// Ignores SIGXFSZ (writes past a file-size limit then fail and are reported) and turns SIGINT and SIGTERM
// into a clean end of the run.
void InstallSignalHandling();
// The signal that asked the run to stop, or 0.
int StopSignal();

}  // namespace juggle
