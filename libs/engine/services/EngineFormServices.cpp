/*
 * Gives out form services behind handles and implements the editing cycle they share. A registry
 * maps each kind number to a factory; CreateFormService runs the factory, ties the service to its
 * context and puts it in the item store, and DeleteFormService undoes that. A service never edits
 * the stored object directly: a Prepare call sets the mode and the context object, Fetch copies
 * that object into a dirty copy, and Save writes the copy back or inserts it as a new child. Fetch
 * and Save need Open first. The state of a service is guarded by its FLock, which is released
 * before the update callback runs.
 */
#include "services/EngineFormServices.h"

#include "services/EngineChartsFormService.h"
#include "services/EngineConnForms.h"
#include "store/EngineContext.h"
#include "scene/EngineDashboard.h"
#include "services/EngineDashboardRefresh.h"
#include "services/EngineImportForm.h"
#include "store/EngineObjectStore.h"
#include "services/EnginePipelineForm.h"
#include "store/EngineObjects.h"
#include "services/EngineSnippetForm.h"
#include "sql/EngineSnippets.h"
#include "services/EngineTableViewForm.h"

#include <map>
#include <optional>
#include <set>
#include <shared_mutex>
#include <type_traits>
#include <utility>

namespace Engine {

namespace {

// The kinds this engine serves by itself, numbered as TCMFormType. A kind's issue adds its row.
std::map<int32_t, TFormServiceFactory> BuiltInKinds()
{
  // Kinds with a class of their own ignore the number they are called with; the snippet service
  // receives it.
  std::map<int32_t, TFormServiceFactory> kinds{
    {FormTypeChartsWorkspace, [](int32_t) { return std::make_unique<TChartsWorkspaceService>(); }},
    {FormTypeTableView, [](int32_t) { return std::make_unique<TTableViewFormService>(); }},
    {FormTypeImport, [](int32_t) { return std::make_unique<TImportFormService>(); }},
    {FormTypeAggregationPipeline, [](int32_t) { return std::make_unique<TPipelineFormService>(); }},
    {FormTypeSnippetForm, [](int32_t kind) { return std::make_unique<TSnippetFormService>(kind); }},
  };
  // Both ends of the range count. ConnFormKind must know each number in it, because the factory
  // dereferences its result when a form is made.
  for (int32_t type = FormTypeConnFormFirst; type <= FormTypeConnFormLast; ++type)
    kinds[type] = [](int32_t kind) { return std::make_unique<TConnFormService>(kind, *ConnFormKind(kind)); };
  return kinds;
}

// Maps kind numbers to factories for the whole process. Lookups share the lock, while changes to
// the map take it exclusively.
class TKindRegistry {
public:
  TKindRegistry() : FKinds(BuiltInKinds()) {}

  void Register(int32_t kind, TFormServiceFactory factory)
  {
    const std::unique_lock lock(FLock);
    // A factory registered for a kind that already has one replaces it, built-in kinds included; a
    // later Unregister does not bring the earlier one back.
    FKinds[kind] = std::move(factory);
  }
  void Unregister(int32_t kind)
  {
    const std::unique_lock lock(FLock);
    FKinds.erase(kind);
  }
  // Returns a copy, so the caller runs the factory after the lock is gone and a concurrent
  // Unregister cannot pull it away. An unknown kind gives an empty factory.
  TFormServiceFactory Factory(int32_t kind)
  {
    const std::shared_lock lock(FLock);
    const auto it = FKinds.find(kind);
    return it == FKinds.end() ? TFormServiceFactory() : it->second;
  }

private:
  std::shared_mutex FLock;
  std::map<int32_t, TFormServiceFactory> FKinds;
};

TKindRegistry& Kinds()
{
  // Built on first use, and once even when several threads arrive together.
  static TKindRegistry registry;
  return registry;
}

// Lets a service live in the item store under a handle. The shared pointer keeps the service
// usable for a caller that still holds it after the item is taken out.
class TFormServiceItem final : public TEngineItem {
public:
  explicit TFormServiceItem(std::shared_ptr<TFormService> service) : FService(std::move(service)) {}
  const std::shared_ptr<TFormService> FService;
};

// Stands for the form inside the engine: the subject of the form's notifications.
class TFormObject final : public TEngineItem {};

// A dirty copy is in no list of its parent, so it leaves the store alone.
void DropDirtyObject(TDeverirHandle object)
{
  if (object)
    TakeItem(object);
}

// Numbers and texts: values that a copy may hold as well as its original. Lists, child objects
// and references to values that an object owns stay with the original.
bool IsPlainValue(const TPropertyValue& value)
{
  return std::visit(
    [](const auto& held) {
      using T = std::decay_t<decltype(held)>;
      // The visitor sees a const reference, for which is_arithmetic is false; T is the bare type
      // after decay.
      return std::is_arithmetic_v<T> || std::is_same_v<T, QString>;
    },
    value);
}

// Lists of numbers or texts: values too, which a copy holds as well (an AI action's inputs).
bool IsValueList(const TPropertyValue& value)
{
  return std::holds_alternative<TIntList>(value) || std::holds_alternative<TDoubleList>(value) ||
         std::holds_alternative<TTextList>(value);
}

// The plain values and value lists of one object written into another.
bool CopyProperties(TDeverirHandle from, TDeverirHandle to)
{
  // Properties that the source does not hold are not touched in the target, so this overlays
  // values and does not clear any.
  const std::optional<TObjectContents> contents = ReadObjectContents(from);
  if (!contents)
    return false;
  const TDeverirHandle accessor = BeginAccess(to, TAccessKind::ReadWrite);
  if (!accessor)
    return false;
  TValueMap lists;
  for (const auto& [property, value] : contents->Properties)
    if (IsPlainValue(value))
      WriteProperty(accessor, property, value, -1);
    else if (IsValueList(value))
      lists.emplace(property, value);
  // A plain write takes no list: the lists go in whole.
  WriteValues(accessor, lists);
  EndAccess(accessor);
  return true;
}

// A new dirty copy of a live object, below the same parent; nil when the object is gone.
TDeverirHandle CopyOf(TDeverirHandle object)
{
  const std::optional<TObjectContents> contents = ReadObjectContents(object);
  if (!contents)
    return 0;
  const TDeverirHandle copy = CreateObject(TObjectType(contents->Type), contents->Parent);
  // The original can vanish between the two reads; the half-made copy is then dropped, since no
  // one else knows its handle.
  if (copy && !CopyProperties(object, copy)) {
    DropDirtyObject(copy);
    return 0;
  }
  return copy;
}

// The property of the parent's type that lists children of the type; nullopt when none does.
std::optional<int32_t> ChildListOf(int32_t parentType, int32_t childType)
{
  // The first matching list in the order of the definitions wins. A type without definitions has
  // no list.
  const TPropertyDefs* defs = PropertiesOf(parentType);
  if (defs)
    for (const auto& [number, def] : *defs)
      if (def.Kind == TPropertyKind::Objects && int32_t(def.ItemType) == childType)
        return number;
  return std::nullopt;
}

} // namespace

TFormService::TFormService(int32_t kind) : FKind(kind), FFormRef(AddItem(std::make_shared<TFormObject>())) {}

// Takes over a form reference that already exists; ReleaseItems takes it out of the store just
// like one made by the other constructor.
TFormService::TFormService(int32_t kind, TDeverirHandle formRef) : FKind(kind), FFormRef(formRef) {}

TDeverirHandle TFormService::Context()
{
  const std::lock_guard lock(FLock);
  return FContext;
}

void TFormService::SetContext(TDeverirHandle context)
{
  const std::lock_guard lock(FLock);
  FContext = context;
}

// Swaps the copy but keeps the mode and the context object, so the target of the next Save stays
// the same.
void TFormService::SetDirtyObject(TDeverirHandle dirty)
{
  std::unique_lock lock(FLock);
  ReplaceDirtyObject(lock, dirty);
}

// Mode, context object and copy change under one lock, so no reader sees the new copy paired with
// the old mode.
void TFormService::SetNewDirtyObject(TDeverirHandle dirty)
{
  std::unique_lock lock(FLock);
  FMode = TDesignFormMode::NewObject;
  FContextObject = 0;
  ReplaceDirtyObject(lock, dirty);
}

// The dirty copy stays in place; a following plain Save writes it into this object.
void TFormService::SetSavedObject(TDeverirHandle object)
{
  const std::lock_guard lock(FLock);
  FMode = TDesignFormMode::EditObject;
  FContextObject = object;
}

void TFormService::ReleaseItems()
{
  // Runs before FLock is taken: the mutex is not recursive, so a kind's cleanup can still call the
  // locking getters.
  ReleaseKindItems();
  std::unique_lock lock(FLock);
  DropDirtyObject(std::exchange(FDirtyObject, 0));
  lock.unlock();
  TakeItem(FFormRef);
}

void TFormService::Open()
{
  const std::lock_guard lock(FLock);
  FOpen = true;
}

void TFormService::Close()
{
  const std::lock_guard lock(FLock);
  FOpen = false;
}

bool TFormService::IsOpen()
{
  const std::lock_guard lock(FLock);
  return FOpen;
}

TDeverirHandle TFormService::UsingHolder()
{
  const std::lock_guard lock(FLock);
  return FUsingHolder;
}

void TFormService::SetUsingHolder(TDeverirHandle holder)
{
  const std::lock_guard lock(FLock);
  FUsingHolder = holder;
}

// Walks up the parents from the using holder, which itself counts. With a using holder C below B
// below A, asking for A succeeds on the third pass. An object that is gone ends the walk with
// false.
bool TFormService::IsUsingUnderHolder(TDeverirHandle holder)
{
  if (!holder)
    return false;
  for (TDeverirHandle current = UsingHolder(); current;) {
    if (current == holder)
      return true;
    const std::optional<TObjectContents> contents = ReadObjectContents(current);
    current = contents ? contents->Parent : 0;
  }
  return false;
}

void TFormService::SetDirtyObjectUpdatedCallback(TDeverirHandle self, TCCDirtyObjectUpdatedCallback callback)
{
  const std::lock_guard lock(FLock);
  FSelf = self;
  FDirtyObjectUpdated = callback;
}

// Call with the lock held; it comes back released, so a caller must touch no guarded field
// afterwards. The previous copy is already dropped when the callback runs.
void TFormService::ReplaceDirtyObject(std::unique_lock<std::mutex>& lock, TDeverirHandle dirty)
{
  const TDeverirHandle previous = std::exchange(FDirtyObject, dirty);
  DropDirtyObject(previous);
  // Replacing 0 by 0, as when a form without a copy is prepared again, notifies no one. Callback
  // and self are read under the lock so that they belong together.
  const TCCDirtyObjectUpdatedCallback callback = previous != dirty ? FDirtyObjectUpdated : nullptr;
  const TDeverirHandle self = FSelf;
  // The callback may ask this service for its state, which would deadlock if FLock were still
  // held.
  lock.unlock();
  if (callback)
    callback(self, dirty);
}

// The object is created before any state changes, so a missing parent or a failed creation leaves
// the form as it was.
void TFormService::PrepareNewObject(TDeverirHandle parent, int32_t objectType)
{
  if (!ReadObjectContents(parent))
    return;
  const TDeverirHandle dirty = CreateObject(TObjectType(objectType), parent);
  if (!dirty)
    return;
  std::unique_lock lock(FLock);
  FMode = TDesignFormMode::NewObject;
  FContextObject = 0;
  ReplaceDirtyObject(lock, dirty);
}

// Makes no copy yet: until Fetch succeeds the dirty object is 0 and Save answers that the form is
// not prepared.
void TFormService::PrepareExistingObject(TDeverirHandle object)
{
  std::unique_lock lock(FLock);
  FMode = TDesignFormMode::EditObject;
  FContextObject = object;
  ReplaceDirtyObject(lock, 0);
}

// Differs from editing in the mode alone, which makes Save insert a new child and leave the
// original untouched.
void TFormService::PrepareDuplicateObject(TDeverirHandle object)
{
  std::unique_lock lock(FLock);
  FMode = TDesignFormMode::DuplicateObject;
  FContextObject = object;
  ReplaceDirtyObject(lock, 0);
}

void TFormService::PrepareExternalFileSource(const QString& /*filePath*/, TDeverirHandle /*parent*/) {}

bool TFormService::IsUsingExternalFileSource() { return false; }

bool TFormService::Fetch()
{
  std::unique_lock lock(FLock);
  // A new object has no original to read from. In the other modes a repeated Fetch replaces the
  // copy and its unsaved edits, but a failed one keeps them.
  if (!FOpen || FMode == TDesignFormMode::NewObject || !FContextObject)
    return false;
  const TDeverirHandle dirty = CopyOf(FContextObject);
  if (!dirty)
    return false;
  ReplaceDirtyObject(lock, dirty);
  return true;
}

int32_t TFormService::Save(bool saveAs)
{
  const std::lock_guard lock(FLock);
  if (!FOpen)
    return CC_DESIGN_FORM_SAVE_NOT_OPEN;
  if (!FDirtyObject)
    return CC_DESIGN_FORM_SAVE_NOT_PREPARED;
  // Editing writes back into the original; new objects, duplicates and any save-as go in as a new
  // child. The dirty copy survives the save, so the form can be saved again.
  if (FMode == TDesignFormMode::EditObject && !saveAs)
    return CopyProperties(FDirtyObject, FContextObject) ? CC_DESIGN_FORM_SAVE_OK : CC_DESIGN_FORM_SAVE_OBJECT_GONE;
  return SaveAsNewChild();
}

// The dirty copy stands below the parent it is saved into. Called with FLock held.
int32_t TFormService::SaveAsNewChild()
{
  const std::optional<TObjectContents> dirty = ReadObjectContents(FDirtyObject);
  // A vanished copy leaves the parent empty too, so the single test below covers both.
  const std::optional<TObjectContents> parent = dirty ? ReadObjectContents(dirty->Parent) : std::nullopt;
  if (!parent)
    return CC_DESIGN_FORM_SAVE_OBJECT_GONE;
  const std::optional<int32_t> list = ChildListOf(parent->Type, dirty->Type);
  if (!list)
    return CC_DESIGN_FORM_SAVE_NOT_AVAILABLE;
  const TDeverirHandle accessor = BeginAccess(dirty->Parent, TAccessKind::ReadWrite);
  const TDeverirHandle child = accessor ? InsertNewObject(accessor, *list, dirty->Type, -1) : 0;
  // Access to the parent ends before the values are written, because CopyProperties opens its own
  // access to the child.
  EndAccess(accessor);
  if (!child || !CopyProperties(FDirtyObject, child))
    return CC_DESIGN_FORM_SAVE_OBJECT_GONE;
  // From here the form edits the child it has just made: saving a new object twice updates that
  // one child instead of adding a second.
  FMode = TDesignFormMode::EditObject;
  FContextObject = child;
  return CC_DESIGN_FORM_SAVE_OK;
}

// Compares trimmed names without regard to case. An empty name, or a form without a dirty copy,
// gives false.
bool TFormService::IsNameAvailable(const QString& name)
{
  const QString wanted = name.trimmed();
  TDeverirHandle dirty = 0;
  TDeverirHandle saved = 0;
  {
    // Both handles are taken together, and the store is then read without holding FLock.
    const std::lock_guard lock(FLock);
    dirty = FDirtyObject;
    saved = FContextObject;
  }
  const std::optional<TObjectContents> object = dirty ? ReadObjectContents(dirty) : std::nullopt;
  if (wanted.isEmpty() || !object)
    return false;
  // The objects the copy would stand beside once saved: its parent's list of its type.
  const std::optional<TObjectContents> parent = ReadObjectContents(object->Parent);
  const std::optional<int32_t> list = parent ? ChildListOf(parent->Type, object->Type) : std::nullopt;
  // The empty iterator stands in when there is no list; the test below checks the list first and
  // so never compares it. No list, or no children in it, means no name can clash.
  const auto children = list ? parent->Properties.find(*list) : std::map<int32_t, TPropertyValue>::const_iterator();
  if (!list || children == parent->Properties.end() || !std::holds_alternative<TObjectList>(children->second))
    return true;
  const TObjectTypeInfo* type = ObjectTypeInfo(object->Type);
  const int32_t nameProperty = type ? type->Traits.NameProperty : 0;
  for (const TDeverirHandle sibling : std::get<TObjectList>(children->second)) {
    // An edited object's own saved name must not count against it.
    if (sibling == saved || sibling == dirty)
      continue;
    // With a sibling named "Orders " and a wanted " orders", both are trimmed and match, so the
    // name is taken.
    const std::optional<TPropertyValue> held = ReadObjectProperty(sibling, nameProperty);
    if (held && std::holds_alternative<QString>(*held) &&
        std::get<QString>(*held).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
      return false;
  }
  return true;
}

bool TFormService::IsNew()
{
  const std::lock_guard lock(FLock);
  return FMode == TDesignFormMode::NewObject;
}

TDesignFormMode TFormService::Mode()
{
  const std::lock_guard lock(FLock);
  return FMode;
}

TDeverirHandle TFormService::ContextObject()
{
  const std::lock_guard lock(FLock);
  return FContextObject;
}

TDeverirHandle TFormService::DirtyObject()
{
  const std::lock_guard lock(FLock);
  return FDirtyObject;
}

// This and the methods down to PreviewStatements are the base answers: empty text or bytes, or a
// zero handle.
QString TFormService::PropertiesGeneral(int32_t /*value*/) { return {}; }

QString TFormService::PropertiesObjectRelated(TDeverirHandle /*dirtyObject*/) { return {}; }

TDeverirHandle TFormService::ControlService(int32_t /*key*/) { return 0; }

TDeverirHandle TFormService::ShortcutVariant() { return 0; }

QString TFormService::MiscList(int32_t /*miscEnum*/, bool /*refresh*/, const void* /*miscParams*/) { return {}; }

QByteArray TFormService::SaveStatements(bool /*saveAs*/, const QString& /*newName*/) { return {}; }

QByteArray TFormService::PreviewStatements(int32_t /*previewType*/) { return {}; }

void RegisterFormServiceKind(int32_t kind, TFormServiceFactory factory) { Kinds().Register(kind, std::move(factory)); }

void UnregisterFormServiceKind(int32_t kind) { Kinds().Unregister(kind); }

namespace {

// The handles of the services made and not yet deleted, for questions that name no service.
struct TLiveServices {
  std::mutex Lock;
  std::set<TDeverirHandle> Handles;
};

TLiveServices& LiveServices()
{
  static TLiveServices live;
  return live;
}

} // namespace

// Returns 0 when the context is not found, the kind has no factory or the factory makes nothing.
TDeverirHandle CreateFormService(TDeverirHandle context, int32_t kind)
{
  if (!ContextObject(context))
    return 0;
  const TFormServiceFactory factory = Kinds().Factory(kind);
  std::unique_ptr<TFormService> service = factory ? factory(kind) : nullptr;
  if (!service)
    return 0;
  // Set before the service gets a handle, so FormServicesOf cannot meet it without its context.
  service->SetContext(context);
  const TDeverirHandle handle = AddItem(std::make_shared<TFormServiceItem>(std::move(service)));
  const std::lock_guard lock(LiveServices().Lock);
  LiveServices().Handles.insert(handle);
  return handle;
}

// Copies the handles first, so the list's lock is not held while services are looked up and asked
// for their context. One deleted meanwhile is skipped, and those returned stay alive as long as
// the caller holds them.
std::vector<std::shared_ptr<TFormService>> FormServicesOf(TDeverirHandle context)
{
  std::vector<TDeverirHandle> handles;
  {
    const std::lock_guard lock(LiveServices().Lock);
    handles.assign(LiveServices().Handles.begin(), LiveServices().Handles.end());
  }
  std::vector<std::shared_ptr<TFormService>> services;
  for (const TDeverirHandle handle : handles)
    if (std::shared_ptr<TFormService> service = FindFormService(handle); service && service->Context() == context)
      services.push_back(std::move(service));
  return services;
}

std::shared_ptr<TFormService> FindFormService(TDeverirHandle handle)
{
  const std::shared_ptr<TFormServiceItem> item = Find<TFormServiceItem>(handle);
  return item ? item->FService : nullptr;
}

void DeleteFormService(TDeverirHandle handle)
{
  {
    // Leaves the live list first, so that later FormServicesOf calls no longer find the service
    // while it is being torn down.
    const std::lock_guard lock(LiveServices().Lock);
    LiveServices().Handles.erase(handle);
  }
  // TakeItem removes whatever the handle names, so a handle of another kind of item must stop
  // here.
  if (!Find<TFormServiceItem>(handle))
    return;
  // Another thread's delete of the same handle may have taken it meanwhile.
  if (const auto item = std::dynamic_pointer_cast<TFormServiceItem>(TakeItem(handle)))
    item->FService->ReleaseItems();
  // What the dashboard library keeps for the service goes with it.
  StopIntervalRefreshes(handle);
  ReleaseDashboardWorkspace(handle);
}

} // namespace Engine
