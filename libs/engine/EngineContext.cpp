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

TDeverirHandle GetContext(TDeverirHandle context) { return ContextObject(context); }

// The arguments matter only to commands that run inside the set-up, and the command language
// has none.
uint8_t SetupContext(TDeverirHandle context, uint8_t isBackgroundCommand, uint8_t isFirstInstance,
                     TDeverirHandle arguments)
{
  return ContextObject(context) != 0;
}

} // namespace Engine
