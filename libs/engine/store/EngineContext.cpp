/*
 * Ties a context handle to the object that holds the application's data, and runs the steps that
 * other code registers for a context's start and end. AddContext runs the initializers on the
 * object before a handle exists; DropContext runs the finalizers before the object is destroyed.
 * The lookups go through ContextObject, so a handle that is not a live context gives 0 throughout.
 */
#include "store/EngineContext.h"

#include "store/EngineObjectStore.h"
#include "store/EngineObjects.h"

#include <mutex>
#include <optional>
#include <vector>

namespace Engine {

namespace {

// The context object stands for the application inside the engine.
class TContext final : public TEngineItem {
public:
  explicit TContext(TDeverirHandle object) : FObject(object) {}
  TDeverirHandle Object() const { return FObject; }

private:
  TDeverirHandle FObject;
};

} // namespace

namespace {

// Serves for initializers and finalizers alike, as two separate instances. Steps run in the order
// they were added, and one added twice runs twice.
struct TContextInitializers {
  std::mutex Lock;
  std::vector<void (*)(TDeverirHandle)> Steps;
};

TContextInitializers& ContextInitializers()
{
  static TContextInitializers initializers;
  return initializers;
}

TContextInitializers& ContextFinalizers()
{
  static TContextInitializers finalizers;
  return finalizers;
}

} // namespace

void AddContextInitializer(void (*initialize)(TDeverirHandle contextObject))
{
  TContextInitializers& initializers = ContextInitializers();
  const std::lock_guard lock(initializers.Lock);
  initializers.Steps.push_back(initialize);
}

TDeverirHandle AddContext(TDeverirHandle object)
{
  std::vector<void (*)(TDeverirHandle)> steps;
  {
    TContextInitializers& initializers = ContextInitializers();
    const std::lock_guard lock(initializers.Lock);
    // Copied so that the steps run without the lock: a step may then register another without
    // deadlock, and the new one takes effect from the next context on.
    steps = initializers.Steps;
  }
  for (void (*step)(TDeverirHandle) : steps)
    step(object);
  const TDeverirHandle context = AddItem(std::make_shared<TContext>(object));
  // Opened under the new handle; DropContext releases it under the same handle.
  OpenGarbage(context);
  return context;
}

void AddContextFinalizer(void (*finalize)(TDeverirHandle contextObject))
{
  TContextInitializers& finalizers = ContextFinalizers();
  const std::lock_guard lock(finalizers.Lock);
  finalizers.Steps.push_back(finalize);
}

void DropContext(TDeverirHandle context)
{
  if (auto found = Find<TContext>(context)) {
    std::vector<void (*)(TDeverirHandle)> steps;
    {
      TContextInitializers& finalizers = ContextFinalizers();
      const std::lock_guard lock(finalizers.Lock);
      steps = finalizers.Steps;
    }
    // Finalizers come first because they are given the object's handle and may still need to read
    // the object.
    for (void (*step)(TDeverirHandle) : steps)
      step(found->Object());
    DestroyObject(found->Object());
    // The context leaves the table only after its object is destroyed, so the handle is still
    // found during the finalizers and the destruction.
    TakeItem(context);
    // After the context left the table, so no removal adds to its garbage any more.
    ReleaseGarbage(context);
  }
}

TDeverirHandle ContextObject(TDeverirHandle context)
{
  auto found = Find<TContext>(context);
  return found ? found->Object() : 0;
}

TDeverirHandle ContextLocalProjectOf(TDeverirHandle context)
{
  const TDeverirHandle object = ContextObject(context);
  const std::optional<TPropertyValue> project =
    object ? ReadObjectProperty(object, ContextProp::LocalProject) : std::nullopt;
  // An absent property and one that holds no handle reference both end as null here, and so as 0.
  const THandleRef* held = project ? std::get_if<THandleRef>(&*project) : nullptr;
  return held ? held->Handle : 0;
}

TDeverirHandle GetContext(TDeverirHandle context) { return ContextObject(context); }

TDeverirHandle GetDeverirContext(TDeverirHandle context)
{
  const TDeverirHandle object = ContextObject(context);
  const TObjectList second = object ? ReadChildren(object, ContextProp::Second) : TObjectList();
  // Only the first object in the list is used, and an empty list gives 0.
  return second.empty() ? 0 : second.front();
}

} // namespace Engine
