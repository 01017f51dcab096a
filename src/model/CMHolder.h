// Holders: the named objects that hold children (the context, clouds, projects, connections,
// catalogs, schemas). A holder adds its connection or sign-in status with an event, its file
// path and registry key, five lists into which the object-list routines put child handles, and
// the property numbers of its child lists, which the concrete kinds set.
//
// Holders are registered wrappers and live until exit. The status is read and written from any
// thread; each child list carries its own lock.
#pragma once

#include "core/DeverirEvent.h"
#include "model/CMBase.h"
#include "model/CMHandleList.h"

#include <atomic>

enum TCCHolderStatus : int32_t {
  ssClosed = 0,
  ssOpening = 1,
  ssOpened = 2,
  ssClosing = 3,
};

class TCMHolder : public TCMBase {
public:
  TCMHolder();
  ~TCMHolder() override = default;

  QString FPath_Cache;
  QString FKey_Cache;

  // Property numbers of this kind's child lists; -1 (no such list) until a concrete
  // constructor sets them.
  int32_t FChildrenPropertyIndex = -1;
  int32_t FQueriesPropertyIndex = -1;
  int32_t FQueriesExportProfilesPropertyIndex = -1;
  int32_t FQueriesVGroupsPropertyIndex = -1;

  // The status as the program tracks it: read through GetStatus, written straight.
  TCCHolderStatus Status() { return GetStatus(); }
  void SetStatus(TCCHolderStatus value) { FStatus = value; }
  // Automatic reset; signalled at creation.
  TDeverirEvent& StatusEvent() { return FStatusEvent; }

  TCMHandleList& ChildList() { return FChildList; }
  TCMHandleList& QueryList() { return FQueryList; }
  TCMHandleList& ChildVirtualGroupList() { return FChildVirtualGroupList; }
  TCMHandleList& QueryVirtualGroupList() { return FQueryVirtualGroupList; }
  TCMHandleList& QueryExportProfileList() { return FQueryExportProfileList; }

  // The context and projects answer ssOpened whatever the field holds.
  virtual TCCHolderStatus GetStatus();
  // Asked of the core library with the handle.
  virtual QString GetPath();
  virtual QString GetKey();
  // The child lists, read inside a bracket held by the caller: a list this kind lacks has no
  // elements and nil at every index.
  virtual uint32_t getChildrenCount();
  virtual TDeverirHandle getChildAtIndex(int64_t index);
  virtual uint32_t getQueryCount();
  virtual TDeverirHandle getQueryAtIndex(int64_t index);
  virtual uint32_t getQueryExportProfileCount();
  virtual TDeverirHandle getQueryExportProfileAtIndex(int64_t index);
  virtual uint32_t getQueryVGroupCount();
  virtual TDeverirHandle getQueryVGroupAtIndex(int64_t index);

  // Fills the name, display name, path and key caches (not the virtual-group and cloud caches of
  // TCMBase); the caller holds a bracket.
  void fetchProperties() override;

private:
  std::atomic<TCCHolderStatus> FStatus{ssClosed};
  TDeverirEvent FStatusEvent{TEventReset::Automatic, true};
  TCMHandleList FChildList;
  TCMHandleList FQueryList;
  TCMHandleList FChildVirtualGroupList;
  TCMHandleList FQueryVirtualGroupList;
  TCMHandleList FQueryExportProfileList;
};
