// Every test program loads textures and clips by name as the game does, so the game's procedural assets are
// registered with the engine before any test runs. This file is compiled into each test program (not into the
// support library, whose unreferenced objects the linker would drop).
#include "assets/engine_provider.h"

namespace {
[[maybe_unused]] const bool kRegistered = (juggle::assets::RegisterWithEngine(), true);
}  // namespace
