/*
 * Holds a tutorial back until its item has appeared, then pauses the game and shows the kind's
 * panel beside the spotlighted item. CheckItemTutorial queues an item of an unread kind,
 * ItemAppeared turns its entry into the shown one, and ReceiveItemTutorialEnd marks the kind done
 * and lets time run again. Clear undoes the same screen state without marking anything. The marks
 * change in memory only: Load must run before they are asked for, and Flush hands the changed ones
 * to the stored settings.
 */
#include "modes/arcade_item_tutorials.h"

#include <algorithm>

#include "foundation/comm_func.h"
#include "modes/arcade_item_script.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/storage/player_prefs.h"
#include "platform/widgets/ui_widget.h"
#include "ui/ui_script.h"

namespace juggle {

using Tutorial = ItemTutorialType;

namespace {
constexpr Tutorial kAllKinds[] = {Tutorial::Invalid, Tutorial::BALL, Tutorial::SIZEUP, Tutorial::SIZEDOWN,
                                  Tutorial::BOMB};
constexpr Tutorial kForcedOrder[] = {Tutorial::SIZEUP, Tutorial::SIZEDOWN, Tutorial::BALL, Tutorial::BOMB};
constexpr float kSpotlightZ = -500;

// Lets CheckItemTutorial catch an item whose appear notice came before its tutorial was queued;
// ItemAppeared found nothing waiting then, so the item's own state is asked.
bool Appeared(const ArcadeItemScript& item) {
  return item.gameObject().activeInHierarchy() && !item.m_IsSpawning && !item.IsFading();
}
}  // namespace

void ArcadeItemTutorials::Load() {
  m_ItemTutorialReserved.reserve(8);
  for (Tutorial t : kAllKinds) {
    // Only 1 marks a tutorial as done; 0 is "not yet"; anything else is warned about and shows it again.
    m_Done[Slot(t)] = PlayerPrefs::GetIntInRange(TutorialKey(t), 0, 0, 1) == 1;
    m_Dirty[Slot(t)] = false;
    m_Introduced[Slot(t)] = false;
  }
}

bool ArcadeItemTutorials::Flush() {
  bool wrote = false;
  for (Tutorial t : kAllKinds) {
    if (!m_Dirty[Slot(t)]) continue;
    PlayerPrefs::SetInt(TutorialKey(t), 1);
    m_Dirty[Slot(t)] = false;
    wrote = true;
  }
  return wrote;
}

bool ArcadeItemTutorials::NeedToDoItemTutorial(ItemTutorialType type) const { return !m_Done[Slot(type)]; }

bool ArcadeItemTutorials::Waiting(ItemTutorialType type) const {
  // Show takes the entry out of the list, so the tutorial on screen has to be checked apart;
  // otherwise a second item of its kind would be queued behind it.
  if (IsTutorialShown() && m_Shown.type == type) return true;
  return std::any_of(m_ItemTutorialReserved.begin(), m_ItemTutorialReserved.end(),
                     [type](const ReservedTutorial& r) { return r.type == type; });
}

ItemTutorialType ArcadeItemTutorials::FirstNeeded() const {
  // With nothing read, the first call gives SIZEUP; once that is introduced the next gives
  // SIZEDOWN, even if the size-up panel was never read.
  for (Tutorial t : kForcedOrder)
    if (NeedToDoItemTutorial(t) && !m_Introduced[Slot(t)] && !Waiting(t)) return t;
  return Tutorial::Invalid;
}

void ArcadeItemTutorials::MarkDone(ItemTutorialType type) {
  if (m_Done[Slot(type)]) return;
  m_Done[Slot(type)] = true;
  m_Dirty[Slot(type)] = true;
}

GameObject* ArcadeItemTutorials::PanelOf(ItemTutorialType type, const Panels& panels) {
  switch (type) {
    case Tutorial::BALL:
      return panels.ball;
    case Tutorial::SIZEUP:
      return panels.sizeUp;
    case Tutorial::SIZEDOWN:
      return panels.sizeDown;
    case Tutorial::BOMB:
      return panels.bomb;
    default:
      return nullptr;
  }
}

void ArcadeItemTutorials::CheckItemTutorial(ItemTutorialType type, ArcadeItemScript& item,
                                            const Panels& panels) {
  if (!NeedToDoItemTutorial(type) || Waiting(type)) return;
  if (!PanelOf(type, panels)) {
    MarkDone(type);  // nothing to read (the fish item's kind): done at once, no pause
    return;
  }
  m_ItemTutorialReserved.push_back({type, Ref<ArcadeItemScript>(item)});
  if (Appeared(item)) ItemAppeared(item, panels);
}

void ArcadeItemTutorials::ItemAppeared(ArcadeItemScript& item, const Panels& panels) {
  if (IsTutorialShown()) return;
  for (std::size_t i = 0; i < m_ItemTutorialReserved.size(); ++i) {
    if (m_ItemTutorialReserved[i].item.get() == &item) {
      Show(i, panels);
      return;
    }
  }
}

void ArcadeItemTutorials::Show(std::size_t at, const Panels& panels) {
  m_Shown = m_ItemTutorialReserved[at];
  m_ItemTutorialReserved.erase(m_ItemTutorialReserved.begin() + static_cast<std::ptrdiff_t>(at));
  GameObject* panel = PanelOf(m_Shown.type, panels);
  ArcadeItemScript* item = m_Shown.item.get();
  // Checked before anything is paused or moved: the entry is dropped, its kind stays unread and
  // the game runs on.
  if (!panel || !item) {
    m_Shown = {};
    return;
  }
  Vec3 p = item->transform().localPosition();
  const float itemY = p.y;
  p.z = kSpotlightZ;
  item->transform().SetLocalPosition(p);
  item->SetSpotlight(true);
  // Beside the item, towards the middle of the screen.
  const float a = itemY / (panels.designHeight / 2);
  const float h = panels.screen ? panels.screen->size.y : panels.designHeight;
  Vec3 q = panel->transform().localPosition();
  // With a design and screen height of 1280, an item at y 320 gives a = 0.5 and the panel y = 320
  // - 300 = 20; at -320 it is -20. An item at exactly 0 takes the second branch, y = 300.
  q.y = a > 0 ? a * h / 2 - 300 : a * h / 2 + 300;
  panel->transform().SetLocalPosition(q);
  panel->SetActive(true);
  m_ShownPanel = true;
  Time::SetTimeScale(0);
  if (panels.curtain) panels.curtain->SetActive(true);
  if (panels.hud) panels.hud->HideOverlay();
}

void ArcadeItemTutorials::ItemGone(const ArcadeItemScript& item) {
  // Entries whose item no longer exists go too. A tutorial already on screen is left alone and
  // stays up until it is closed or cleared.
  std::erase_if(m_ItemTutorialReserved,
                [&item](const ReservedTutorial& r) { return !r.item || r.item.get() == &item; });
}

void ArcadeItemTutorials::ReceiveItemTutorialEnd(const Panels& panels) {
  // Without a panel up m_Shown.type is Invalid, so going on would mark the fish kind as done and
  // reset the time scale.
  if (!IsTutorialShown()) return;
  MarkDone(m_Shown.type);
  if (ArcadeItemScript* item = m_Shown.item.get()) {
    Vec3 p = item->transform().localPosition();
    p.z = 0;
    item->transform().SetLocalPosition(p);
    item->SetSpotlight(false);
  }
  m_Shown = {};
  m_ShownPanel = false;
  if (panels.hud) panels.hud->ShowOverlay();
  HidePanels(panels);
  Time::SetTimeScale(1);
  if (panels.curtain) panels.curtain->SetActive(false);
}

void ArcadeItemTutorials::Clear(const Panels& panels) {
  m_ItemTutorialReserved.clear();
  // Read before the flag is reset below, so that the HUD overlay is brought back only if a
  // tutorial had hidden it.
  const bool wasShown = IsTutorialShown();
  if (ArcadeItemScript* item = m_Shown.item.get()) {
    Vec3 p = item->transform().localPosition();
    p.z = 0;
    item->transform().SetLocalPosition(p);
    item->SetSpotlight(false);
  }
  m_Shown = {};
  m_ShownPanel = false;
  HidePanels(panels);
  if (panels.curtain) panels.curtain->SetActive(false);
  if (wasShown && panels.hud) panels.hud->ShowOverlay();
  // Set even when no tutorial was up, so each call of Clear ends with game time at normal speed.
  Time::SetTimeScale(1);
}

void ArcadeItemTutorials::HidePanels(const Panels& panels) {
  for (GameObject* p : {panels.ball, panels.sizeUp, panels.sizeDown, panels.bomb})
    if (p) p->SetActive(false);
}

}  // namespace juggle
