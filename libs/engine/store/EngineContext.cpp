#include "store/EngineContext.h"

#include "store/EngineCallbacks.h"
#include "model/EngineChartsWorkspace.h"
#include "sql/EngineConnectionStore.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjects.h"
#include "sql/EngineServers.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The context object stands for the application inside the engine; the local project with the
// user's connections hangs below it.
constexpr int32_t ContextLocalProject = 3;
constexpr int32_t ContextOwned = 1001;
// The second context object, an owned context object of its own: it stands for the program's
// own product line beside the application's context.
constexpr int32_t ContextSecond = 1002;

bool IsProjectType(int32_t type) { return type == ServerType::Project; }
bool IsContextType(int32_t type) { return type == int32_t(TObjectType::Context); }

TDeverirHandle NewContextObject()
{
  static const bool registered = [] {
    RegisterServerTypes();
    return RegisterObjectType(
      int32_t(TObjectType::Context),
      {{ContextLocalProject, {TPropertyKind::Handle}},
       {ContextOwned, {TPropertyKind::Objects, {}, IsProjectType}},
       {ContextSecond, {TPropertyKind::Objects, {}, IsContextType}}});
  }();
  (void)registered;
  const TDeverirHandle object = CreateObject(TObjectType::Context, 0);
  TObjectWriter writer(object);
  if (const TDeverirHandle project = writer.NewChild(ContextOwned, ServerType::Project)) {
    writer.Set(ContextLocalProject, THandleRef{project});
    TObjectWriter projectWriter(project);
    projectWriter.Set(ProjectProp::Name, u"My Connections"_s);
  }
  writer.NewChild(ContextSecond, int32_t(TObjectType::Context));
  return object;
}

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
  const TDeverirHandle object = NewContextObject();
  return AddItem(std::make_shared<TContext>(object));
}

void ContextRelease(TDeverirHandle context)
{
  if (auto found = Find<TContext>(context)) {
    if (const std::optional<TPropertyValue> project = ReadObjectProperty(found->Object(), ContextLocalProject))
      ForgetLocalProject(std::get<THandleRef>(*project).Handle);
    DestroyObject(found->Object());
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
  const std::optional<TPropertyValue> project = object ? ReadObjectProperty(object, ContextLocalProject) : std::nullopt;
  const THandleRef* held = project ? std::get_if<THandleRef>(&*project) : nullptr;
  return held ? held->Handle : 0;
}

TDeverirHandle GetContext(TDeverirHandle context) { return ContextObject(context); }

TDeverirHandle GetDeverirContext(TDeverirHandle context)
{
  const TDeverirHandle object = ContextObject(context);
  const TObjectList second = object ? ReadChildren(object, ContextSecond) : TObjectList();
  return second.empty() ? 0 : second.front();
}

// The context's contents are the user's saved connections: a background command reads them
// before it runs. A store that cannot be read is told to the user as at any other read.
void FetchContext(TDeverirHandle context, uint8_t /*isBackgroundCommand*/)
{
  const TDeverirHandle project = ContextLocalProjectOf(context);
  QString error;
  if (project && !FetchLocalProject(context, project, error))
    if (const auto popError = Callbacks().PopError; popError && !error.isEmpty())
      popError(nullptr, 0, error.toUtf8().constData());
}

// The arguments matter only to commands that run inside the set-up, and the command language
// has none.
uint8_t SetupContext(TDeverirHandle context, uint8_t isBackgroundCommand, uint8_t isFirstInstance,
                     TDeverirHandle arguments)
{
  return ContextObject(context) != 0;
}

} // namespace Engine
