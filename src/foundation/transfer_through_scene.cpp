#include "foundation/transfer_through_scene.h"

namespace juggle {
namespace {

// A direct child by exact name (names may hold '/', which Transform::Find would read as a path). Children on
// their way out do not count: the UI the previous copy brought is being replaced, not kept.
Transform* DirectChild(const Transform& parent, const std::string& name) {
  for (Transform* child : parent.children())
    if (!child->gameObject().IsDestroying() && child->gameObject().name() == name) return child;
  return nullptr;
}

}  // namespace

Transform* TransferThroughScene::GetRecordedUIRoot() { return GetRecordedRoot(STRNAME_UIROOT); }

Transform* TransferThroughScene::GetRecordedRoot(const std::string& name) {
  auto it = s_RecordedObjects.find(name);
  if (it == s_RecordedObjects.end()) return nullptr;
  GameObject* root = it->second._Root.get();
  return root && !root->IsDestroying() ? &root->transform() : nullptr;
}

std::vector<Transform*> TransferThroughScene::GetAddedItems(const std::string& name) {
  std::vector<Transform*> out;
  auto it = s_RecordedObjects.find(name);
  if (it == s_RecordedObjects.end()) return out;
  for (const Ref<GameObject>& item : it->second._AddedItems)
    if (GameObject* g = item.get()) out.push_back(&g->transform());
  return out;
}

void TransferThroughScene::Awake() {
  ++s_ReferenceCount;
  GameObject& self = gameObject();
  const std::string& name = self.name();

  auto it = s_RecordedObjects.find(name);
  // The first object of this name becomes the root later copies feed. A root that is gone (destroyed on its
  // own while copies of the name lived on) is replaced the same way, so the UI never moves under nothing.
  if (it == s_RecordedObjects.end() || !GetRecordedRoot(name)) {
    s_RecordedObjects.insert_or_assign(name, RecordObject{Ref<GameObject>(self), {}});
    // Pooled effects and items are parented to the root while they show: room for them all at once.
    self.transform().ReserveChildren(kRootChildren);
    return;
  }

  RecordObject& record = it->second;
  // What the previous copy brought goes first (at the end of the frame); a child of this copy with the same
  // name takes its place.
  for (const Ref<GameObject>& item : record._AddedItems)
    if (GameObject* g = item.get()) Destroy(g);
  record._AddedItems.clear();

  Transform& root = record._Root->transform();
  Transform& own = self.transform();
  std::size_t i = 0;
  while (i < own.childCount()) {
    Transform* child = own.GetChild(i);
    if (DirectChild(root, child->gameObject().name())) {
      ++i;  // the root has one of this name: the child stays and goes with this copy
      continue;
    }
    const Vec3 position = child->localPosition();
    const Quat rotation = child->localRotation();
    const Vec3 scale = child->localScale();
    child->SetParent(&root, false);
    child->SetLocalPosition(position);
    child->SetLocalRotation(rotation);
    child->SetLocalScale(scale);
    record._AddedItems.emplace_back(child->gameObject());
    // The widgets find their root and camera through the hierarchy each frame, so the moved UI draws under
    // the new root from the next frame on without further notice.
  }
  Destroy(&self);
}

void TransferThroughScene::OnDestroy() {
  --s_ReferenceCount;
  if (s_ReferenceCount <= 0) s_RecordedObjects.clear();
}

}  // namespace juggle
