/*
 * Keeps the shared list of enabled controls; an override of OnEnable or OnDisable must call these,
 * or the list misses controls or keeps stale pointers.
 */
#include "platform/widgets/ui_interactive.h"

#include <algorithm>

namespace juggle {
namespace {
std::vector<UIInteractive*>& List() {
  static std::vector<UIInteractive*> list = [] {
    std::vector<UIInteractive*> v;
    v.reserve(64);
    return v;
  }();
  return list;
}
}  // namespace

const std::vector<UIInteractive*>& UIInteractive::All() { return List(); }

void UIInteractive::OnEnable() { List().push_back(this); }

void UIInteractive::OnDisable() { std::erase(List(), this); }

}  // namespace juggle
