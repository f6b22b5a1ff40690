/*
 * The static calls reach the one registered warning and forward to its label or to its object's
 * active flag, so callers need no reference of their own.
 */
#include "vision/vision_warning_text.h"

#include "vision/result_path.h"

namespace juggle {

void VisionWarningText::Init() {
  m_TextUI = GetComponentInChildren<UILabel>(true);
  gameObject().SetActive(false);
}

std::string_view VisionWarningText::text() {
  const VisionWarningText* self = instance.get();
  if (!self) return {};
  const UILabel* label = self->m_TextUI.get();
  return label ? std::string_view(label->text) : std::string_view();
}

void VisionWarningText::SetText(std::string_view value) {
  const VisionWarningText* self = instance.get();
  if (!self) return;
  if (UILabel* label = self->m_TextUI.get()) label->SetText(value);
}

bool VisionWarningText::isEnable() {
  const VisionWarningText* self = instance.get();
  return self && self->gameObject().activeSelf();
}

JUGGLE_RESULT_PATH void VisionWarningText::SetIsEnable(bool enable) {
  VisionWarningText* self = instance.get();
  // A call that would not change the state ends here, so a caller may repeat it for each result
  // without switching the object again.
  if (!self || self->gameObject().activeSelf() == enable) return;
  self->gameObject().SetActive(enable);
}

}  // namespace juggle
