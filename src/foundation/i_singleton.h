#pragma once
// Base of the plain (not scene) objects that exist once for the whole process (the detection pool).
//
//   class VisionDataPool : public ISingleton<VisionDataPool> {
//    public:
//     void Init() override { ... }
//    private:
//     friend class ISingleton<VisionDataPool>;  // when the constructor is private
//     VisionDataPool() = default;
//   };
//   VisionDataPool* pool = VisionDataPool::Instance();  // constructed and Init'ed on first access
//
// The instance is made with T's parameterless constructor on first access, under the type's re-entrant lock,
// and Init runs on it once (Init may call Instance(): it answers the instance being set up). It lives until
// the process ends.
#include <memory>
#include <mutex>

namespace juggle {

template <typename T>
class ISingleton {
 public:
  virtual ~ISingleton() = default;
  ISingleton(const ISingleton&) = delete;
  ISingleton& operator=(const ISingleton&) = delete;

  // The instance of T, made on first access; never null.
  static T* Instance() {
    std::lock_guard<std::recursive_mutex> lock(padlock);
    if (!instance) {
      instance.reset(new T());
      instance->Init();
    }
    return instance.get();
  }

  virtual void Init() = 0;

 protected:
  ISingleton() = default;

  inline static std::unique_ptr<T> instance;
  inline static std::recursive_mutex padlock;
};

}  // namespace juggle
