#pragma once
// Gives one block's picture its own colour: a tint on that object alone, leaving the shared picture as it is.
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace juggle {

class Tint;

class BlockColorSetter : public Behaviour {
 public:
  Color _Color = Color::White();
  Tint* m_Renderer = nullptr;  // the tint of the same object

  void Awake() override;
};

}  // namespace juggle
