#pragma once
// The warning line of the vision pipeline ("Foot too close!", "Foot too high!"). It takes the first UI label
// on its object or below it and hides its own object at set-up; the detection pool shows and hides it.
//
// The two class-level properties work on the registered instance: without one, text() is empty,
// isEnable() is false and the setters do nothing.
#include <string_view>

#include "foundation/scene_singleton.h"
#include "platform/engine/object.h"
#include "platform/widgets/ui_label.h"

namespace juggle {

class VisionWarningText : public SceneSingleton<VisionWarningText> {
 public:
  static std::string_view text();
  static void SetText(std::string_view value);
  // Whether the warning's object is active.
  static bool isEnable();
  static void SetIsEnable(bool enable);

  Ref<UILabel> m_TextUI;

 protected:
  void Init() override;
};

}  // namespace juggle
