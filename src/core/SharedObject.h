// A reference-counted holder of one raw object and the procedure that releases it: several
// threads may hold references at once, and the release runs exactly once, on the thread that
// drops the last reference, also for a nil object.
#pragma once

#include <functional>
#include <memory>

template <typename T>
class TSharedObject {
public:
  TSharedObject(T object, std::function<void(T)> deleter) : FObject(object), FDeleter(std::move(deleter)) {}
  ~TSharedObject()
  {
    if (FDeleter)
      FDeleter(FObject);
  }
  TSharedObject(const TSharedObject&) = delete;
  TSharedObject& operator=(const TSharedObject&) = delete;

  static std::shared_ptr<TSharedObject> CreateAsInterface(T object, std::function<void(T)> deleter)
  {
    return std::make_shared<TSharedObject>(object, std::move(deleter));
  }

  // The raw object; valid only while the caller holds a reference.
  T GetRawObjectWithCaution() const { return FObject; }
  void Use(const std::function<void(T)>& proc) const { proc(FObject); }

private:
  const T FObject;
  const std::function<void(T)> FDeleter;
};

template <typename T>
using ISharedObject = std::shared_ptr<TSharedObject<T>>;
