#pragma once
// The arcade items' kinds and the tutorial kinds they bring, shared by the item field, the item effects, the
// item tutorials and the arcade manager that owns them.
#include <cstdint>

namespace juggle {

// A tutorial kind; its stored key is "ItemTutorialType_" + the enumerator's name + "_Complete".
enum class ItemTutorialType : std::int32_t { Invalid = -1, BALL = 0, SIZEUP = 1, SIZEDOWN = 2, BOMB = 3 };

// The item kinds in their fixed order: the candidate list of a spawn, the kind lookup and the return of all.
enum class ArcadeItemKind : std::int32_t {
  Basket,
  Bomb,
  Fish,
  Foot,
  SizeDown,
  SizeUp,
  Soccer,
  Count,
  None = -1
};

constexpr std::int32_t kArcadeItemKindCount = static_cast<std::int32_t>(ArcadeItemKind::Count);

// The stored key of a tutorial kind.
const char* TutorialKey(ItemTutorialType type);
// Name of a kind by its index in the order above ("basketball", "bomb", ...; "unknown" outside it).
const char* ArcadeItemKindName(std::int32_t kind);

}  // namespace juggle
