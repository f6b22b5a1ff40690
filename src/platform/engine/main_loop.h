#pragma once
// Who drives the frames. On a desktop the game's loop is a plain loop; a browser page must give the browser
// its event loop back between frames, so there each frame is a callback of the page's display refresh (or,
// for a headless run, of the host's next free moment: as fast as it can). The game's frame function is the
// same for both.
#include <functional>

namespace juggle {

struct MainLoop {
  // One frame; false when the run is over (the frame that returns false has been played).
  std::function<bool()> frame;
  // Once, after the last frame: ends the run (the settings closed) and gives the exit status.
  std::function<int()> finish;
};

// Runs the loop. On a desktop it returns finish()'s status. In a browser it returns at once and the page
// ends the run after the last frame: its saves stored, it reports "juggle: exit N" with finish()'s status.
// fastAsPossible: frames do not wait for the display (headless runs).
int RunMainLoop(MainLoop loop, bool fastAsPossible);

// Whether the host calls each frame at the display's refresh itself (a browser), so that a frame never waits
// on its own to keep a rate.
bool HostPacesFrames();

// Whether this build can start threads of its own (the browser build has none).
bool WorkerThreadsAvailable();

// Makes what the stored settings and the event log wrote durable where the platform needs a step of its own
// for that (the browser's IndexedDB copy); nothing on a desktop, where a flush is enough.
void PersistWrites();

}  // namespace juggle
