#pragma once
// Checks of what a player sees on the screen as it stands: every visible text inside the view and no two
// visible texts over each other.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "platform/widgets/ui_label.h"

namespace juggle::test {

inline bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

inline std::string Describe(const UILabel& l, const Rect& r) {
  return "'" + l.GetText() + "' at (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") size " +
         std::to_string(r.width) + " x " + std::to_string(r.height);
}

// Fails on a visible text outside the view or over another one.
inline void ExpectTextsApartAndInView() {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  std::vector<std::pair<UILabel*, Rect>> shown;
  for (UILabel* label : FindObjectsOfType<UILabel>()) {
    if (label->GetText().empty() || label->alpha <= 0) continue;
    label->Refresh();
    const Rect r = label->ScreenRect();
    if (r.width <= 0) continue;
    EXPECT_TRUE(r.x >= -1 && r.y >= -1 && r.x + r.width <= w + 1 && r.y + r.height <= h + 1)
        << Describe(*label, r) << " leaves the " << w << " x " << h << " view";
    shown.emplace_back(label, r);
  }
  EXPECT_FALSE(shown.empty());
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(Overlap(shown[i].second, shown[j].second))
          << Describe(*shown[i].first, shown[i].second) << " overlaps "
          << Describe(*shown[j].first, shown[j].second);
}

// Fails when the text does not lie inside the panel (both as they are on the screen).
inline void ExpectTextInside(UILabel& text, const Rect& panel) {
  text.Refresh();
  const Rect r = text.ScreenRect();
  EXPECT_TRUE(r.x >= panel.x && r.y >= panel.y && r.x + r.width <= panel.x + panel.width &&
              r.y + r.height <= panel.y + panel.height)
      << Describe(text, r) << " leaves its panel at (" << panel.x << ", " << panel.y << ") size "
      << panel.width << " x " << panel.height;
}

}  // namespace juggle::test
