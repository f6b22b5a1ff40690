/*
 * Tints its object with _Color on Awake, adding a Tint if there is none.
 */
#include "modes/block_color_setter.h"

#include "platform/render/drawable.h"

namespace juggle {

void BlockColorSetter::Awake() {
  m_Renderer = gameObject().GetComponent<Tint>();
  if (!m_Renderer) m_Renderer = &gameObject().AddComponent<Tint>();
  m_Renderer->color = _Color;
}

}  // namespace juggle
