#pragma once
// A fixed-size pool of scene objects: the balls, effects, arcade items and foot marks. A concrete pool only
// declares itself; its template and count are set in the scene:
//
//   class SoccerBallPool : public ObjectPool<SoccerBallPool, BallScript> {};
//
//   // scene builder (hooks are held while a scene is built, so the fields are set before set-up runs):
//   auto& pool = CreateGameObject("SoccerBallPool").AddComponent<SoccerBallPool>();
//   pool._Prefab = templates::SoccerBall;  // a Template whose root object carries a BallScript
//   pool._MaxCount = 10;
//
//   // null when all are out; the caller places, re-parents and shows it
//   BallScript* ball = SoccerBallPool::ProvideSingle();
//   // false when this pool did not hand it out
//   SoccerBallPool::ReturnSingle(ball);
//
// At set-up (Init) the pool copies the template _MaxCount times under its own object and deactivates the
// copies. Copies leave from the front of the available list and come back at its end, so they are used in
// rotation. Handing out and taking back never create or destroy objects and do not allocate (both lists hold
// _MaxCount entries from set-up on). Every operation is class-level and works on the registered pool of the
// type; without one it answers null, 0 or false and does nothing.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "foundation/comm_func.h"
#include "foundation/pooled_item.h"
#include "foundation/scene_singleton.h"
#include "foundation/type_name.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/game_object.h"

namespace juggle {

template <typename T_OWNER, typename T_Item>
class ObjectPool : public SceneSingleton<T_OWNER> {
  using Base = SceneSingleton<T_OWNER>;

 public:
  Template _Prefab;  // builds one copy; its root object carries the T_Item component
  std::int32_t _MaxCount = 10;

  // One available copy, or null when none is left. The copy is neither activated nor moved.
  static T_Item* ProvideSingle() {
    ObjectPool* pool = Registered();
    if (!pool) return nullptr;
    while (!pool->m_PoolingList.empty()) {
      T_Item* item = pool->m_PoolingList.front().get();
      pool->m_PoolingList.erase(pool->m_PoolingList.begin());
      if (!item) continue;  // destroyed by someone else: it cannot be lent any more
      pool->m_WaitingList.push_back(item);
      return item;
    }
    return nullptr;
  }

  // Appends every available copy, in order, to the target (a vector of T_Item* or of Ref<T_Item>).
  template <typename List>
  static void ProvideAll(List& target) {
    ObjectPool* pool = Registered();
    if (!pool || pool->m_PoolingList.empty()) return;
    for (const Ref<T_Item>& ref : pool->m_PoolingList) {
      T_Item* item = ref.get();
      if (!item) continue;
      target.push_back(item);
      pool->m_WaitingList.push_back(item);
    }
    pool->m_PoolingList.clear();
  }

  // Takes a copy back under the pool's object (keeping its world placement) and deactivates it. False, with
  // nothing changed, when the copy is not out from this pool (a copy of another pool, or one returned twice).
  static bool ReturnSingle(T_Item* item) {
    ObjectPool* pool = Registered();
    if (!pool || !item) return false;
    auto it = std::find_if(pool->m_WaitingList.begin(), pool->m_WaitingList.end(),
                           [item](const Ref<T_Item>& r) { return r.Handle() == item->Handle(); });
    if (it == pool->m_WaitingList.end()) return false;
    pool->m_PoolingList.push_back(item);
    pool->Stow(*item);
    pool->m_WaitingList.erase(it);
    return true;
  }
  static bool ReturnSingle(const Ref<T_Item>& item) { return ReturnSingle(item.get()); }

  // Takes every copy that is out back. With none out, nothing is touched; otherwise every copy (those that
  // were in already included) ends inactive under the pool's object.
  static void ReturnAll() {
    ObjectPool* pool = Registered();
    if (!pool || pool->m_WaitingList.empty()) return;
    for (const Ref<T_Item>& ref : pool->m_WaitingList) pool->m_PoolingList.push_back(ref);
    // Copies destroyed elsewhere (with a scene they were moved to) are gone for good.
    std::erase_if(pool->m_PoolingList, [](const Ref<T_Item>& r) { return !r; });
    for (const Ref<T_Item>& ref : pool->m_PoolingList) pool->Stow(*ref.get());
    pool->m_WaitingList.clear();
  }

  static std::int32_t GetAvailableCount() {
    ObjectPool* pool = Registered();
    return pool ? static_cast<std::int32_t>(pool->m_PoolingList.size()) : 0;
  }

  // Copies handed out and not yet returned (not the size minus what is left: a pool may hold fewer copies
  // than its size).
  static std::int32_t GetTakenCount() {
    ObjectPool* pool = Registered();
    return pool ? static_cast<std::int32_t>(pool->m_WaitingList.size()) : 0;
  }

  static std::int32_t GetMaxCount() {
    ObjectPool* pool = Registered();
    return pool ? pool->_MaxCount : 0;
  }

 protected:
  void Init() override {
    if (_MaxCount <= 0) return;
    if (!_Prefab) {
      Debug::LogError(
          Format("{0} on '{1}' has no template to copy: the pool stays empty. Set its _Prefab in the scene.",
                 TypeName<T_OWNER>(), this->gameObject().name()));
      return;
    }
    const auto count = static_cast<std::size_t>(_MaxCount);
    m_PoolingList.reserve(count);
    m_WaitingList.reserve(count);
    Transform* parent = &this->transform();
    for (std::size_t i = 0; i < count; ++i) {
      GameObject& copy = Instantiate(_Prefab, parent);
      T_Item* item = copy.GetComponent<T_Item>();
      if (!item) {
        Debug::LogError(
            Format("{0} on '{1}': the template's object '{2}' has no {3} component, so it cannot be pooled; "
                   "the pool stays empty. Add the component to the template's root object.",
                   TypeName<T_OWNER>(), this->gameObject().name(), copy.name(), TypeName<T_Item>()));
        Destroy(&copy);
        return;
      }
      if constexpr (std::is_base_of_v<PooledItem, T_Item>)
        static_cast<PooledItem*>(item)->SetReturnToPool(
            [](PooledItem* self) { return ReturnSingle(static_cast<T_Item*>(self)); });
      m_PoolingList.push_back(item);
      CommFunc::SetActive(item, false);
    }
  }

 private:
  static ObjectPool* Registered() { return Base::instance.get(); }

  void Stow(T_Item& item) {
    item.transform().SetParent(&this->transform(), true);
    CommFunc::SetActive(&item, false);
  }

  std::vector<Ref<T_Item>> m_PoolingList;  // available copies, in hand-out order
  std::vector<Ref<T_Item>> m_WaitingList;  // copies handed out and not yet returned
};

}  // namespace juggle
