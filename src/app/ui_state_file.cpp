#include "app/ui_state_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/engine/engine.h"
#include "platform/storage/safe_file.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_camera.h"
#include "platform/widgets/ui_interactive.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_slider.h"

namespace juggle {
namespace {

std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

std::string UiStateFile::Describe() {
  std::string out;
  for (int i = 0; i < SceneManager::sceneCount(); ++i)
    if (Scene* s = SceneManager::GetSceneAt(i)) out += "scene " + s->name() + "\n";
  for (UIInteractive* c : UIInteractive::All()) {
    auto* b = dynamic_cast<UIButton*>(c);
    if (!b || b->IsDestroying() || !b->isActiveAndEnabled() || !b->interactable() || !b->focusable) continue;
    const UIWidget* w = b->HitWidget();
    if (!w) continue;
    const Rect r = w->ScreenRect();
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    // Only what a press at its centre would reach (not a button under an open panel).
    if (UICamera::InteractiveAt(centre) != b) continue;
    char line[160];
    std::snprintf(line, sizeof line, " %.0f %.0f %.0f %.0f | ", centre.x, centre.y, r.width, r.height);
    const UILabel* l = b->label();
    out += "button " + b->gameObject().name() + line + (l ? OneLine(l->GetText()) : std::string()) + "\n";
  }
  for (UIInteractive* c : UIInteractive::All()) {
    auto* s = dynamic_cast<UISlider*>(c);
    if (!s || s->IsDestroying() || !s->isActiveAndEnabled() || !s->focusable) continue;
    const UIWidget* w = s->HitWidget();
    if (!w) continue;
    const Rect r = w->ScreenRect();
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    if (UICamera::InteractiveAt(centre) != s) continue;
    char line[160];
    std::snprintf(line, sizeof line, " %.0f %.0f %.0f %.0f %.3f | ", centre.x, centre.y, r.width, r.height,
                  static_cast<double>(s->value()));
    const UILabel* l = s->caption.get();
    out += "slider " + s->gameObject().name() + line + (l ? OneLine(l->GetText()) : std::string()) + "\n";
  }
  if (Engine* e = Engine::Current()) {
    for (const auto& o : e->Objects()) {
      if (o->IsDestroying() || !o->activeInHierarchy()) continue;
      for (const auto& c : o->components())
        if (auto* l = dynamic_cast<UILabel*>(c.get()); l && l->enabled() && !l->GetText().empty())
          out += "text " + OneLine(l->GetText()) + "\n";
    }
  }
  return out;
}

void UiStateFile::AfterFrame(bool last) {
  const auto now = std::chrono::steady_clock::now();
  if (!last && now < m_NextWrite) return;
  m_NextWrite = now + std::chrono::milliseconds(100);
  std::string content = Describe();
  if (content == m_Last && !last) return;  // the last write names the last frame even when nothing changed
  m_Last = content;
  // Replaced through a file of its own made beside it ("F.part", created exclusively, no link followed), so
  // a reader never sees half a state and a link planted at either name is never written through.
  std::string error;
  if (!WriteFileReplacing(m_Path, "frame " + std::to_string(Time::frameCount()) + "\n" + content, error)) {
    static bool reported = false;  // once, not at every change of the screen
    if (!reported) std::fprintf(stderr, "juggle: cannot write the UI state file: %s\n", error.c_str());
    reported = true;
  }
}

}  // namespace juggle
