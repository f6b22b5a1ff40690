#pragma once
// Brings the UI of a scene loaded on top of another into the UI root that is already there, and keeps the
// registry from which whatever is spawned at run time gets that root as its parent.
//
// The first object of a name that carries this component is recorded as the root of that name and stays as
// it is. A later object of the same name (the "UI Root" of the next level scene) first destroys what the
// previous copy brought, then moves each of its children whose name none of the root's remaining children has
// under the root, keeping their local placement, and finally destroys itself with the children it left
// behind. So the root holds the UI of exactly one level scene at a time, next to its own children.
//
// The registry follows the live components: when the last one is destroyed (a scene loaded in place of all
// others) it is emptied and the next scene starts a fresh one.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace juggle {

class TransferThroughScene : public Behaviour {
 public:
  static constexpr const char* STRNAME_UIROOT = "UI Root";
  // Children a recorded root has room for from the start (the HUD and everything pooled that shows under it).
  static constexpr std::size_t kRootChildren = 256;

  struct RecordObject {
    Ref<GameObject> _Root;                     // the first object registered under the name
    std::vector<Ref<GameObject>> _AddedItems;  // what later copies moved under _Root
  };

  // The root recorded under "UI Root", or null while there is none (or it is gone).
  static Transform* GetRecordedUIRoot();
  // The root recorded under a name, or null.
  static Transform* GetRecordedRoot(const std::string& name);
  static int ReferenceCount() { return s_ReferenceCount; }
  // The items the last copy moved under the root of that name (empty when there is no record).
  static std::vector<Transform*> GetAddedItems(const std::string& name);

  void Awake() override;
  void OnDestroy() override;

 private:
  inline static int s_ReferenceCount = 0;
  inline static std::map<std::string, RecordObject, std::less<>> s_RecordedObjects;
};

}  // namespace juggle
