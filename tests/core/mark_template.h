#pragma once
// A bare foot mark for tests and benchmarks that build a level by hand: tagged "Detection", a kinematic body,
// a capsule collider, the mark and its foot (no sprites, no glow).
#include <string>

#include "core/foot_script.h"
#include "foundation/comm_enum.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "vision/vision_mark_ui.h"

namespace juggle::test_support {

inline Template MarkTemplate(CommEnum::FootType foot, std::string name = "Mark") {
  return [foot, name](Scene&, Transform* parent) -> GameObject& {
    GameObject& go = CreateGameObject(name, parent);
    go.SetTag("Detection");
    go.AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    go.AddComponent<CapsuleCollider2D>(Vec2{1.2f, 0.4f}, CapsuleDirection2D::Horizontal);
    auto& mark = go.AddComponent<VisionMarkUI>();
    auto& footScript = go.AddComponent<FootScript>();
    footScript.footType = foot;
    mark.footScript = &footScript;
    return go;
  };
}

}  // namespace juggle::test_support
