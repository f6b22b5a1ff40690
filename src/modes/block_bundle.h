#pragma once
// The blocks of the block level: gathered once at creation from below the bundle (inactive ones included),
// with a count of those not yet broken.
#include <cstdint>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace juggle {

class BlockScript;
class BlockBreakListener;

class BlockBundle : public Behaviour {
 public:
  std::vector<Ref<BlockScript>> m_Blocks;
  std::int32_t m_BreakableCount = 0;

  void BreakBlock() { --m_BreakableCount; }
  std::int32_t GetBreakableCount() const { return m_BreakableCount; }
  std::int32_t GetTotalCount() const { return static_cast<std::int32_t>(m_Blocks.size()); }
  std::int32_t GetBrokenCount() const { return GetTotalCount() - m_BreakableCount; }
  // Every block whole and shown again.
  void GoBackToInitialState();
  // Who hears of each break (its blocks tell it), also for blocks gathered later.
  void SetBreakListener(BlockBreakListener* listener);

  void Awake() override;

 private:
  BlockBreakListener* m_BreakListener = nullptr;
};

}  // namespace juggle
