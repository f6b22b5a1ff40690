// The benchmarks load textures and clips by name as the game does: the game's procedural assets are
// registered with the engine before main. The bench support library is linked whole, so this runs in every
// program.
#include "assets/engine_provider.h"

namespace {
[[maybe_unused]] const bool kRegistered = (juggle::assets::RegisterWithEngine(), true);
}  // namespace
