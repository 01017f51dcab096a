// Named objects: the base of every wrapper that trees and lists show (connections, catalogs,
// schemas, tables, fields, files, virtual groups, clouds, projects, profiles, charts objects),
// and the wrapper registry that keeps exactly one registered wrapper per handle.
//
// A TCMBase adds the name and display name, the virtual group that holds the object, its cloud
// synchronisation state, the image keys by which views draw it, the hooks of detail views and
// information panes, and its ancestors' handles. Its caches are plain fields that
// fetchProperties fills inside the writer's bracket and views read without a lock; the image
// getters and caches make no core-library call.
//
// The registry owns every wrapper it hands out and frees them only at exit (FreeAllCMBase), so a
// pointer from ObtainCMBase stays valid for the life of the program, also after its object is
// deleted or its handle comes to name another kind of object. Wrappers made for one task
// (CreateCMBaseForHandle, CMBaseCreation.h) are the maker's to free.
#pragma once

#include "model/CMObject.h"
#include "model/LvMainColumn.h"

#include <QString>

#include <functional>

class TCMBase;

// A class of wrapper of named objects ("class of TCMBase"), used as const TCMBaseClass*:
// TCMBaseClass::Of<TCMTable>().
using TCMBaseClass = TCMClassRef<TCMBase>;

enum TCMCloudSyncStatus : int32_t {
  CloudSyncStatusReady = 0,
  CloudSyncStatusPending = 1,
  CloudSyncStatusOutdated = 2,
  CloudSyncStatusConflict = 3,
};

// A routine that adds information lines of an object of its own (getResourceIconSubInfo).
using TResourceIconSubInfo = std::function<void(TCMInfoLines& AInfo)>;

class TCMBase : public TCMObject {
public:
  TCMBase();
  ~TCMBase() override = default;

  // Caches, filled by fetchProperties.
  QString FName_Cache;
  QString FDisplayName_Cache;
  TDeverirHandle FVirtualGroupHandle_Cache = 0;
  bool FIsCloudObject_Cache = false;
  TCMCloudSyncStatus FCloudSyncStatus_Cache = CloudSyncStatusReady;
  bool FIsSystemItem_Cache = false;

  // The core library's numbers of these properties for the concrete object kind; -1 (none)
  // until a subclass constructor sets them.
  int32_t FNamePropertyIndex = -1;
  int32_t FOldNamePropertyIndex = -1;
  int32_t FDisplayNamePropertyIndex = -1;
  int32_t FVirtualGroupPropertyIndex = -1;
  int32_t FIsCloudObjectPropertyIndex = -1;
  int32_t FCloudSyncStatusPropertyIndex = -1;

  // Bound to this object's own getResourceIconSubInfo; a holder of the object may replace it.
  TResourceIconSubInfo FResourceIconSubInfo;

  virtual int32_t GetNamePropertyIndex();
  virtual int32_t GetOldNamePropertyIndex();
  virtual int32_t GetDisplayNamePropertyIndex();
  virtual int32_t GetVirtualGroupPropertyIndex();
  // Image keys and words of the object kind; no core-library call, no bracket needed.
  virtual int32_t GetImageIndex();        // -1: no image of the image list
  virtual int32_t GetImageOverlayIndex(); // -1
  virtual QString GetImage64Str();        // resource name of the large image; empty
  // The cloud state overlay: "READY_64", "PENDING_64", "CONFLICT_64" for a cloud object by its
  // cached state, empty otherwise.
  virtual QString GetImage64OverlayStr();
  virtual QString GetImagePaneStr();     // resource name of the information-pane image; empty
  virtual QString GetImagePaneSubStr();  // empty
  virtual bool GetCanRename();           // true
  virtual QString GetObjectTypeString(); // the kind of object in words; empty
  // Read inside a bracket held by the caller; empty or nil when the kind has no such property.
  virtual QString GetName();
  virtual QString GetOldName();
  // The display name, else the name, else empty.
  virtual QString GetDisplayName();
  virtual TDeverirHandle GetVirtualGroupHandle();
  virtual void SetName(const QString& value);
  // The object's id in its database as last fetched; an object of no database has none (0).
  virtual uint32_t GetOID_Cache();
  virtual bool GetIsSystemItem_Cache();
  // The text of the object in a column of a detail view; empty.
  virtual QString getDetailViewValue(TLvMainColumn ALvMainColumn);
  // The order of two objects of one list sorted by a column; 0.
  virtual int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn);
  // Information lines of the information panes; nothing here. Classes that show lines call
  // getObjectInfoGeneral.
  virtual void getObjectInfo(TCMInfoLines& AInfo);
  virtual void getImageIconInfo(TCMInfoLines& AInfo);
  // The lines of the object's registered ancestors (cloud, project, connection, catalog,
  // schema) with a pane image, each followed by the ancestor's own sub-information lines.
  virtual void getResourceIconInfo(TCMInfoLines& AInfo);
  // Nothing here; subclasses add lines of their own after their ancestor line.
  virtual void getResourceIconSubInfo(TCMInfoLines& AInfo);
  // AObject is of exactly this class (a subclass does not count); false for nil.
  virtual bool typeEquals(TCMBase* AObject);
  // Renames through the facade; on success refreshes the caches under a read bracket. The
  // facade's answer.
  virtual bool rename(const QString& newName);

  // Copies Name, DisplayName, VirtualGroupHandle, IsCloudObject and CloudSyncStatus into the
  // caches; the caller holds a bracket.
  void fetchProperties() override;

  // Published properties read inside a bracket held by the caller.
  QString Name() { return GetName(); }
  QString OldName() { return GetOldName(); }
  QString DisplayName() { return GetDisplayName(); }
  TDeverirHandle VirtualGroupHandle() { return GetVirtualGroupHandle(); }
  bool GetIsCloudObject();                 // false when the kind has no such property
  TCMCloudSyncStatus GetCloudSyncStatus(); // CloudSyncStatusReady when it has none

  // Asked of the core library with the handle, without a bracket; nil when there is none.
  TDeverirHandle GetCCCloud();
  TDeverirHandle GetCCProject();
  TDeverirHandle GetCCServer();
  TDeverirHandle GetCCCatalog();
  TDeverirHandle GetCCSchema();
  TDeverirHandle GetCCHolder();
  TDeverirHandle GetCCParent();
  int32_t GetServerVersion();
  int32_t GetServiceProvider();
  bool GetIsStructureObjectInModel();
};

// The registered wrapper of a handle. nil for a nil handle; a registered wrapper whose class no
// longer fits the handle's object type is not answered: with create it is retired (kept alive
// to the end) and a new one of the right class is registered, without create the answer is nil
// and the old registration stays. With create an unregistered handle gets a new wrapper (nil
// when its object type has no wrapper class; nothing is registered then). A wrapper that is not
// of expectedClass (or a subclass) gives nil and stays registered. Thread-safe: two threads
// asking for one handle get one wrapper. A new wrapper has its handle but empty caches: its
// creator runs fetchProperties inside a bracket before showing it.
TCMBase* ObtainCMBase(TDeverirHandle handle, bool create, const TCMBaseClass* expectedClass = nullptr);
// The registered wrapper of a handle, created when missing, with its caches fetched; nil when it
// is no T.
template <class T>
T* FetchedWrapper(TDeverirHandle handle)
{
  T* wrapper = dynamic_cast<T*>(ObtainCMBase(handle, true));
  if (wrapper) {
    const TCMReadAccess access(*wrapper);
    wrapper->fetchProperties();
  }
  return wrapper;
}
// The cached name of the registered wrapper; empty for nil or an unregistered handle. Fetches
// nothing.
QString GetCMBaseNameOfHandle(TDeverirHandle handle);
// Frees every registered and retired wrapper. Exit only, after every worker has ended.
void FreeAllCMBase();

// The wrapper registry as a module step: created at start, and at the end (after the thread
// center's workers have ended, when it still exists) every wrapper freed.
void InitializeCMBase();
void FinalizeCMBase();

// Information lines with an object attached.
// name "=" value, or name "=--" when the value is empty.
void AddInfoLine(TCMInfoLines& list, const QString& name, const QString& value, TDeverirHandle object);
// Status lines (an incompatible workspace's, a sync state's) are named by the index of their icon in
// the 16-pixel collection, and the panes draw that icon in place of a caption: the index, or -1
// for a line with a caption.
int32_t StatusInfoLineImageIndex(const QString& name);
// name "=" the localized "Yes" or "No".
void AddBoolInfoLine(TCMInfoLines& list, const QString& name, bool value, TDeverirHandle object);
// name "=" the value with the locale's thousands separators and no decimals.
void AddIntInfoLine(TCMInfoLines& list, const QString& name, int32_t value, TDeverirHandle object);
void AddInt64InfoLine(TCMInfoLines& list, const QString& name, int64_t value, TDeverirHandle object);
