/*
 * Passes one break listener down to the gathered blocks and resets them together with the count of
 * unbroken ones.
 */
#include "modes/block_bundle.h"

#include "modes/block_script.h"

namespace juggle {

void BlockBundle::Awake() {
  std::vector<BlockScript*> blocks;
  gameObject().GetComponentsInChildren<BlockScript>(blocks, true);
  m_Blocks.clear();
  m_Blocks.reserve(blocks.size());
  for (BlockScript* b : blocks) {
    // Hands on the listener already kept, so SetBreakListener works whether it is called before or
    // after the blocks are gathered.
    b->SetBreakListener(m_BreakListener);
    m_Blocks.emplace_back(b);
  }
  m_BreakableCount = GetTotalCount();
}

void BlockBundle::SetBreakListener(BlockBreakListener* listener) {
  m_BreakListener = listener;
  for (const Ref<BlockScript>& b : m_Blocks)
    if (BlockScript* block = b.get()) block->SetBreakListener(listener);
}

void BlockBundle::GoBackToInitialState() {
  if (m_Blocks.empty()) return;
  m_BreakableCount = GetTotalCount();
  for (const Ref<BlockScript>& b : m_Blocks)
    if (BlockScript* block = b.get()) block->GoBackToInitialState();
}

}  // namespace juggle
