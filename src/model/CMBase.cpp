/*
 * Keeps one registered wrapper per core-library handle and supplies the behaviour that wrappers
 * inherit. ObtainCMBase finds, replaces or makes a wrapper under the registry's lock;
 * fetchProperties copies its properties into caches, which name lookups and info lines then use
 * without a new read. Many virtual methods return neutral values that a subclass overrides where
 * it has something to show. At exit, FinalizeCMBase waits for the threads before it frees the
 * wrappers, because every pointer handed out dangles from then on.
 */
#include "model/CMBase.h"

#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/CMBaseCreation.h"
#include "model/CMObjectTypeTable.h"

#include <QLocale>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The wrapper registry: one registered wrapper per handle, and the wrappers that were replaced
// because their handle came to name another kind of object but may still be referenced. It owns
// both and frees them only at exit. The lock covers lookup, creation and insertion together.
struct TWrapperRegistry {
  // Recursive, so a thread that already holds the lock can call ObtainCMBase again without
  // deadlocking.
  std::recursive_mutex Lock;
  std::unordered_map<TDeverirHandle, std::unique_ptr<TCMBase>> Registered;
  std::vector<std::unique_ptr<TCMBase>> KeptAlive;
};

TWrapperRegistry& WrapperRegistry()
{
  static TWrapperRegistry registry;
  return registry;
}

// The registered wrapper of a handle when its class still fits the handle's object type.
TCMBase* RegisteredWrapper(TWrapperRegistry& registry, TDeverirHandle handle, bool create)
{
  const auto found = registry.Registered.find(handle);
  if (found == registry.Registered.end())
    return nullptr;
  TCMBase* wrapper = found->second.get();
  // The class is looked up anew each time, because a handle can come to name another kind of
  // object after its wrapper was made.
  const TCMBaseClass* current = ObtainClassForHandle(handle);
  // A handle with no known class keeps its wrapper, since nothing shows that it no longer fits.
  if (wrapper == nullptr || current == nullptr || current->IsInstance(wrapper))
    return wrapper;
  // Only a creating call retires a misfit; a plain lookup reports nothing and leaves the entry for
  // a later creating call to replace.
  if (create) {
    // The move must come before the erase, which would otherwise destroy a wrapper that others may
    // still point to.
    registry.KeptAlive.push_back(std::move(found->second));
    registry.Registered.erase(found);
  }
  return nullptr;
}

} // namespace

// The lambda makes the virtual call when it is run, not during construction, so a subclass's
// override is reached.
TCMBase::TCMBase() : FResourceIconSubInfo([this](TCMInfoLines& AInfo) { getResourceIconSubInfo(AInfo); }) {}

int32_t TCMBase::GetNamePropertyIndex() { return FNamePropertyIndex; }

int32_t TCMBase::GetOldNamePropertyIndex() { return FOldNamePropertyIndex; }

int32_t TCMBase::GetDisplayNamePropertyIndex() { return FDisplayNamePropertyIndex; }

int32_t TCMBase::GetVirtualGroupPropertyIndex() { return FVirtualGroupPropertyIndex; }

int32_t TCMBase::GetImageIndex() { return -1; }

int32_t TCMBase::GetImageOverlayIndex() { return -1; }

QString TCMBase::GetImage64Str() { return QString(); }

QString TCMBase::GetImage64OverlayStr()
{
  if (!FIsCloudObject_Cache)
    return QString();
  // Outdated shares the picture of Ready. The status is cast from a plain number, so a value
  // outside these cases can occur and gives no overlay.
  switch (FCloudSyncStatus_Cache) {
  case CloudSyncStatusReady:
  case CloudSyncStatusOutdated:
    return u"READY_64"_s;
  case CloudSyncStatusPending:
    return u"PENDING_64"_s;
  case CloudSyncStatusConflict:
    return u"CONFLICT_64"_s;
  }
  return QString();
}

QString TCMBase::GetImagePaneStr() { return QString(); }

QString TCMBase::GetImagePaneSubStr() { return QString(); }

bool TCMBase::GetCanRename() { return true; }

QString TCMBase::GetObjectTypeString() { return QString(); }

QString TCMBase::GetName() { return readString(GetNamePropertyIndex(), -1); }

QString TCMBase::GetOldName() { return readString(GetOldNamePropertyIndex(), -1); }

QString TCMBase::GetDisplayName()
{
  // A negative number means the kind has no display name of its own, and its name is read instead.
  const int32_t displayName = GetDisplayNamePropertyIndex();
  return readString(displayName >= 0 ? displayName : GetNamePropertyIndex(), -1);
}

TDeverirHandle TCMBase::GetVirtualGroupHandle() { return readObject(GetVirtualGroupPropertyIndex(), -1); }

void TCMBase::SetName(const QString& value) { writeString(GetNamePropertyIndex(), value, -1); }

uint32_t TCMBase::GetOID_Cache() { return 0; }

bool TCMBase::GetIsSystemItem_Cache() { return FIsSystemItem_Cache; }

QString TCMBase::getDetailViewValue(TLvMainColumn) { return QString(); }

int32_t TCMBase::compareWith(TCMBase*, TLvMainColumn) { return 0; }

void TCMBase::getObjectInfo(TCMInfoLines&) {}

void TCMBase::getImageIconInfo(TCMInfoLines&) {}

// Adds a line for each enclosing object, from the cloud down to the schema. A pane string "P",
// type "Schema" and cached display name "public" give "P|Schema=public"; a server uses the
// connection caption in place of its type.
void TCMBase::getResourceIconInfo(TCMInfoLines& AInfo)
{
  struct TAncestor {
    TDeverirHandle (TCMBase::*Get)();
    bool IsServer;
  };
  static constexpr TAncestor Ancestors[] = {
    {&TCMBase::GetCCCloud, false},   {&TCMBase::GetCCProject, false}, {&TCMBase::GetCCServer, true},
    {&TCMBase::GetCCCatalog, false}, {&TCMBase::GetCCSchema, false},
  };
  for (const TAncestor& ancestor : Ancestors) {
    const TDeverirHandle handle = (this->*ancestor.Get)();
    // Skipping the object's own handle keeps it from being listed as its own ancestor.
    if (handle == 0 || handle == FCCHandle)
      continue;
    // This looks up without creating, so an ancestor that has no registered wrapper is left out.
    TCMBase* wrapper = ObtainCMBase(handle, false);
    if (wrapper == nullptr || wrapper->GetImagePaneStr().isEmpty())
      continue;
    QString key = wrapper->GetImagePaneStr();
    if (ancestor.IsServer) {
      key += u'|' + rsConnection;
    } else if (const QString typeString = wrapper->GetObjectTypeString(); !typeString.isEmpty()) {
      key += u'|' + typeString;
    }
    AddInfoLine(AInfo, key, wrapper->FDisplayName_Cache, handle);
    // The ancestor's own handler runs here, so its details follow directly under its line.
    if (wrapper->FResourceIconSubInfo)
      wrapper->FResourceIconSubInfo(AInfo);
  }
}

void TCMBase::getResourceIconSubInfo(TCMInfoLines&) {}

// The exact classes must match, so a derived object does not equal one of its base class. The null
// test comes first because typeid of a dereferenced null pointer throws.
bool TCMBase::typeEquals(TCMBase* AObject) { return AObject != nullptr && typeid(*AObject) == typeid(*this); }

bool TCMBase::rename(const QString& newName)
{
  const bool renamed = CCDeverir->renameObject(FCCHandle, newName);
  if (renamed) {
    // The bracket lasts to the end of this block and so covers the whole fetch. After a failed
    // rename the caches are left as they were.
    const TCMReadAccess access(*this);
    fetchProperties();
  }
  return renamed;
}

void TCMBase::fetchProperties()
{
  FName_Cache = GetName();
  FDisplayName_Cache = GetDisplayName();
  FVirtualGroupHandle_Cache = GetVirtualGroupHandle();
  FIsCloudObject_Cache = GetIsCloudObject();
  FCloudSyncStatus_Cache = GetCloudSyncStatus();
}

bool TCMBase::GetIsCloudObject() { return readBool(FIsCloudObjectPropertyIndex, -1); }

TCMCloudSyncStatus TCMBase::GetCloudSyncStatus()
{
  return static_cast<TCMCloudSyncStatus>(readInt(FCloudSyncStatusPropertyIndex, -1));
}

TDeverirHandle TCMBase::GetCCCloud() { return TCCDeverir::getCloud(FCCHandle); }

TDeverirHandle TCMBase::GetCCProject() { return TCCDeverir::getProject(FCCHandle); }

TDeverirHandle TCMBase::GetCCServer() { return TCCDeverir::getServer(FCCHandle); }

TDeverirHandle TCMBase::GetCCCatalog() { return TCCDeverir::getCatalog(FCCHandle); }

TDeverirHandle TCMBase::GetCCSchema() { return TCCDeverir::getSchema(FCCHandle); }

TDeverirHandle TCMBase::GetCCHolder() { return TCCDeverir::getHolder(FCCHandle); }

TDeverirHandle TCMBase::GetCCParent() { return TCCDeverir::getParent(FCCHandle); }

int32_t TCMBase::GetServerVersion() { return TCCDeverir::getServerVersion(FCCHandle); }

int32_t TCMBase::GetServiceProvider() { return TCCDeverir::getServiceProvider(FCCHandle); }

bool TCMBase::GetIsStructureObjectInModel() { return CCDeverir->isStructureObjectInModel(FCCHandle); }

// The registry keeps ownership, so callers must not delete the result. Null means handle 0, no
// fitting wrapper without create, a wrapper that could not be made, or a class other than the
// expected one.
TCMBase* ObtainCMBase(TDeverirHandle handle, bool create, const TCMBaseClass* expectedClass)
{
  if (handle == 0)
    return nullptr;
  TWrapperRegistry& registry = WrapperRegistry();
  const std::lock_guard lock(registry.Lock);
  TCMBase* wrapper = RegisteredWrapper(registry, handle, create);
  if (wrapper == nullptr && create) {
    std::unique_ptr<TCMBase> made(CreateCMBaseForHandle(handle));
    // The raw pointer is taken before the move below empties made. A null result is not
    // registered, so the next creating call tries again.
    wrapper = made.get();
    if (made)
      registry.Registered[handle] = std::move(made);
  }
  // A mismatch only withholds the wrapper from this caller; it stays registered, even when this
  // call has just made it.
  if (expectedClass != nullptr && wrapper != nullptr && !expectedClass->IsInstance(wrapper))
    return nullptr;
  return wrapper;
}

QString GetCMBaseNameOfHandle(TDeverirHandle handle)
{
  const TCMBase* wrapper = ObtainCMBase(handle, false);
  return wrapper != nullptr ? wrapper->FName_Cache : QString();
}

void FreeAllCMBase()
{
  TWrapperRegistry& registry = WrapperRegistry();
  const std::lock_guard lock(registry.Lock);
  registry.Registered.clear();
  registry.KeptAlive.clear();
}

// Builds the static registry early; statics are destroyed in reverse order of construction, so it
// outlives those completed later.
void InitializeCMBase() { WrapperRegistry(); }

void FinalizeCMBase()
{
  // A thread still running could be using a wrapper that the next step frees.
  if (DeverirThreadCenter != nullptr)
    DeverirThreadCenter->WaitThreadsTerminate();
  FreeAllCMBase();
}

void AddInfoLine(TCMInfoLines& list, const QString& name, const QString& value, TDeverirHandle object)
{
  // An empty value shows as "--", so the name "Owner" alone gives "Owner=--".
  list.append(TCMInfoLine{name + (value.isEmpty() ? u"=--"_s : u'=' + value), object, std::nullopt});
}

int32_t StatusInfoLineImageIndex(const QString& name)
{
  static const QStringList statusNames = {u"371"_s, u"167"_s, u"496"_s, u"229"_s};
  // Testing the list first matters because toInt gives 0 for text that is not a number, which
  // would pass for an index. "371" gives 371, while "12" gives -1.
  return statusNames.contains(name) ? name.toInt() : -1;
}

void AddBoolInfoLine(TCMInfoLines& list, const QString& name, bool value, TDeverirHandle object)
{
  list.append(TCMInfoLine{name + u'=' + (value ? rsYes : rsNo), object, std::nullopt});
}

void AddIntInfoLine(TCMInfoLines& list, const QString& name, int32_t value, TDeverirHandle object)
{
  // The default locale groups the digits, so 1234567 reads "1,234,567" in US English.
  list.append(TCMInfoLine{name + u'=' + QLocale().toString(value), object, std::nullopt});
}

void AddInt64InfoLine(TCMInfoLines& list, const QString& name, int64_t value, TDeverirHandle object)
{
  list.append(TCMInfoLine{name + u'=' + QLocale().toString(static_cast<qlonglong>(value)), object, std::nullopt});
}
