#include "platform/engine/main_loop.h"

#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

extern "C" {
// The page's side (src/platform/web/juggle_lib.js).
void juggle_web_finish(int status);
void juggle_web_persist();
}
#endif

namespace juggle {

#ifdef __EMSCRIPTEN__
namespace {
// The loop of the running page: it lives until the page ends the run.
MainLoop* g_Loop = nullptr;

void BrowserFrame() {
  if (!g_Loop) return;
  if (g_Loop->frame()) return;
  emscripten_cancel_main_loop();
  std::unique_ptr<MainLoop> loop(std::exchange(g_Loop, nullptr));
  const int status = loop->finish();
  loop.reset();
  juggle_web_finish(status);
}
}  // namespace

int RunMainLoop(MainLoop loop, bool fastAsPossible) {
  g_Loop = new MainLoop(std::move(loop));
  // simulate_infinite_loop = 0: main returns now and the runtime stays alive for the callbacks.
  emscripten_set_main_loop(BrowserFrame, 0, 0);
  if (fastAsPossible) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
  return 0;
}

bool HostPacesFrames() { return true; }

bool WorkerThreadsAvailable() { return false; }

void PersistWrites() { juggle_web_persist(); }

#else

int RunMainLoop(MainLoop loop, bool /*fastAsPossible*/) {
  while (loop.frame()) {
  }
  return loop.finish();
}

bool HostPacesFrames() { return false; }

bool WorkerThreadsAvailable() { return true; }

void PersistWrites() {}

#endif

}  // namespace juggle
