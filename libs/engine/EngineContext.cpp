#include "EngineContext.h"

#include "EngineObjectStore.h"
#include "EngineObjects.h"

namespace Engine {

namespace {

// The context object stands for the application inside the engine; the objects of the
// workspaces and connections hang below it.
class TContextObject final : public TEngineItem {};

class TContext final : public TEngineItem {
public:
  explicit TContext(TDeverirHandle object) : FObject(object) {}
  TDeverirHandle Object() const { return FObject; }

private:
  TDeverirHandle FObject;
};

} // namespace

TDeverirHandle ContextCreate(int32_t /*appCode: this engine serves one application*/)
{
  const TDeverirHandle object = AddItem(std::make_shared<TContextObject>());
  return AddItem(std::make_shared<TContext>(object));
}

void ContextRelease(TDeverirHandle context)
{
  if (auto found = Find<TContext>(context)) {
    TakeItem(found->Object());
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

} // namespace Engine
