#pragma once
// The arcade item tutorials. The first item of each kind a player meets brings its tutorial: when that item
// has appeared, the game pauses (time scale 0) behind a curtain, with the kind's panel next to the item and
// the item spotlighted above the curtain, until the player closes the panel. A tutorial is done once read;
// the marks are read from the stored settings when the scene starts and written back at the flush points
// (the round's end, leaving the scene), never during play. Fish items carry no tutorial panel: their kind
// (Invalid) is done at the first fish item, without a pause.
//
// Only a running round shows tutorials; the round's end and the restart forget the ones not yet shown, so a
// lost tutorial comes again with the next item of its kind.
#include <array>
#include <cstdint>
#include <vector>

#include "modes/arcade_item_kinds.h"
#include "platform/engine/object.h"

namespace juggle {

class ArcadeItemScript;
class GameObject;
class UIScript;
class UIWidget;

class ArcadeItemTutorials {
 public:
  // What a tutorial shows: the scene's curtain, one panel per kind, the tutorial layer's screen rectangle
  // (only its height is read) and the HUD whose score lines hide meanwhile.
  struct Panels {
    GameObject* curtain = nullptr;
    GameObject* ball = nullptr;
    GameObject* sizeUp = nullptr;
    GameObject* sizeDown = nullptr;
    GameObject* bomb = nullptr;
    const UIWidget* screen = nullptr;
    UIScript* hud = nullptr;
    float designHeight = 1280;
  };
  struct ReservedTutorial {
    ItemTutorialType type = ItemTutorialType::Invalid;
    Ref<ArcadeItemScript> item;
  };

  // Reads the five stored marks (once, when the scene starts).
  void Load();
  // Writes the marks that changed since the last flush; whether anything was written.
  bool Flush();

  // Whether the kind's tutorial is still to be read.
  bool NeedToDoItemTutorial(ItemTutorialType type) const;
  // The next kind to introduce, in the order size-up, size-down, ball, bomb: the first one still to be read
  // that has not been brought in this visit yet (by a forced item) and is not waiting for its item to appear;
  // Invalid when none. A tutorial missed (its round ended before it was read) comes with the next item of its
  // kind, whenever that appears; the order does not wait for it.
  ItemTutorialType FirstNeeded() const;
  // A forced item of this kind was spawned: the order moves on to the next kind.
  void Introduced(ItemTutorialType type) { m_Introduced[Slot(type)] = true; }
  // An item of this kind was spawned: its tutorial waits for it to appear (at once when it has).
  void CheckItemTutorial(ItemTutorialType type, ArcadeItemScript& item, const Panels& panels);
  // An item has appeared: its tutorial is shown, if it has one waiting and none is up.
  void ItemAppeared(ArcadeItemScript& item, const Panels& panels);
  // An item left the field: its waiting tutorial goes with it.
  void ItemGone(const ArcadeItemScript& item);
  // The panel's close control: the tutorial is done, the game goes on.
  void ReceiveItemTutorialEnd(const Panels& panels);
  // The round ended or restarts: no tutorial stays up or waits.
  void Clear(const Panels& panels);

  bool IsTutorialShown() const { return m_ShownPanel; }
  // The kind of the tutorial up now (Invalid when none).
  ItemTutorialType ShownType() const { return IsTutorialShown() ? m_Shown.type : ItemTutorialType::Invalid; }
  const std::vector<ReservedTutorial>& reserved() const { return m_ItemTutorialReserved; }

  static GameObject* PanelOf(ItemTutorialType type, const Panels& panels);

 private:
  static std::size_t Slot(ItemTutorialType type) {
    return static_cast<std::size_t>(static_cast<int>(type) + 1);
  }
  bool Waiting(ItemTutorialType type) const;
  void MarkDone(ItemTutorialType type);
  void Show(std::size_t at, const Panels& panels);
  static void HidePanels(const Panels& panels);

  std::array<bool, 5> m_Done{};
  std::array<bool, 5> m_Dirty{};
  std::array<bool, 5> m_Introduced{};  // brought in by a forced item since the scene was set up
  std::vector<ReservedTutorial> m_ItemTutorialReserved;  // first in, first out
  ReservedTutorial m_Shown;
  bool m_ShownPanel = false;
};

}  // namespace juggle
