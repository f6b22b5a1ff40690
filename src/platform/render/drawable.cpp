/*
 * Stamps drawables with a pass number and an index, so an index from an earlier pass reads as -1
 * without a reset, and multiplies tints up the parent chain.
 */
#include "platform/render/drawable.h"

#include "platform/render/canvas.h"

namespace juggle {
namespace {
// Starts above a new drawable's 0, so one not yet drawn doesn't match.
std::uint64_t g_DrawPass = 1;
}  // namespace

int Drawable::lastDrawIndex() const { return m_DrawPass == g_DrawPass ? m_LastDrawIndex : -1; }
void Drawable::BeginDrawPass() { ++g_DrawPass; }
void Drawable::MarkDrawn(int index) {
  m_LastDrawIndex = index;
  m_DrawPass = g_DrawPass;
}

Color InheritedTint(const GameObject& object) {
  Color c = Color::White();
  for (const Transform* t = &object.transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject().components())
      if (const auto* tint = dynamic_cast<const Tint*>(comp.get()); tint && !comp->IsDestroying())
        c = Multiply(c, tint->color);
  return c;
}

}  // namespace juggle
