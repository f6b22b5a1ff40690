/*
 * Maps tutorial kinds and item kinds to fixed strings, the first by switch and the second by
 * table.
 */
#include "modes/arcade_item_kinds.h"

namespace juggle {

const char* TutorialKey(ItemTutorialType type) {
  switch (type) {
    case ItemTutorialType::BALL:
      return "ItemTutorialType_BALL_Complete";
    case ItemTutorialType::SIZEUP:
      return "ItemTutorialType_SIZEUP_Complete";
    case ItemTutorialType::SIZEDOWN:
      return "ItemTutorialType_SIZEDOWN_Complete";
    case ItemTutorialType::BOMB:
      return "ItemTutorialType_BOMB_Complete";
    // Invalid and any value outside the enum share this key.
    default:
      return "ItemTutorialType_Invalid_Complete";
  }
}

const char* ArcadeItemKindName(std::int32_t kind) {
  // The entries must follow the order of ArcadeItemKind: Foot is 3 and so reads "football".
  static constexpr const char* kNames[kArcadeItemKindCount] = {"basketball", "bomb",    "fish",  "football",
                                                               "size-down",  "size-up", "soccer"};
  return kind >= 0 && kind < kArcadeItemKindCount ? kNames[kind] : "unknown";
}

}  // namespace juggle
