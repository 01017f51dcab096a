// Names of handles and the group object lists of holders, shared by the forms of many windows.
//
// A holder wrapper (context, cloud, project, connection, catalog, schema, table) keeps, per group
// of objects, cached handle lists: its children of the group, their virtual groups, its saved
// profiles of the group's kinds and (for the tables of a schema) its dropped tables.
// UpdateGroupObjectLists re-reads one group of one holder into those lists and makes and fetches
// a wrapper for every listed handle; that is how a "...ListFetched" notification of the core
// library becomes the "...ListCached" one that forms read the lists on. The count and at-index
// routines read the core library through the holder's own methods, inside a read bracket the
// caller holds. A holder class or group that has no such list gives 0 or nil.
#pragma once

#include "model/CMBase.h"
#include "model/CMObjectType.h"
#include "model/GroupNames.h"
#include "model/ObjectKinds.h"

#include <QList>

#include <memory>
#include <vector>

class QMimeData;
class TCMHandleList;

// Asked of the core library.
TCMObjectType GetObjectTypeOfHandle(TDeverirHandle handle);
// The cached name or display name of the handle's registered wrapper; empty without one.
// Nothing is fetched.
QString ObtainNameOfHandle(TDeverirHandle handle);
QString ObtainDisplayNameOfHandle(TDeverirHandle handle);
// fetchProperties inside a read bracket that ends on every path.
void FetchPropertiesUnderReadAccess(TCMObject* object);
// The name of the registered wrapper (fetched again first with refetch), else of a temporary
// unregistered wrapper fetched for the purpose and freed; empty for nil or a handle whose type
// has no wrapper class.
QString FetchNameOfHandle(TDeverirHandle handle, bool refetch);
// The same with the display name, a registered wrapper's as cached.
QString FetchDisplayNameOfHandle(TDeverirHandle handle);

uint32_t GetGroupChildCount(TCMBase* holder, TGroupName group);
TDeverirHandle GetGroupChildAtIndex(TCMBase* holder, TGroupName group, int64_t index);
TCMHandleList* GetGroupObjectList(TCMBase* holder, TGroupName group);
uint32_t GetGroupVirtualGroupCount(TCMBase* holder, TGroupName group);
TDeverirHandle GetGroupVirtualGroupAtIndex(TCMBase* holder, TGroupName group, int64_t index);
TCMHandleList* GetGroupVirtualGroupList(TCMBase* holder, TGroupName group);
uint32_t GetProfileCount(TCMBase* holder, TCMObjectType profileType);
TDeverirHandle GetProfileAtIndex(TCMBase* holder, TCMObjectType profileType, int64_t index);
TCMHandleList* GetProfileList(TCMBase* holder, TCMObjectType profileType);
// Appends the profile kinds shown under the group; nothing for a nil list.
void AddGroupProfileTypes(QList<TCMObjectType>* list, TGroupName group);
uint32_t GetGroupDroppedCount(TCMBase* holder, TGroupName group);
TDeverirHandle GetGroupDroppedAtIndex(TCMBase* holder, TGroupName group, int64_t index);
TCMHandleList* GetGroupDroppedList(TCMBase* holder, TGroupName group);

// Replaces each cached list of the group with exactly the handles the core library reports, in
// its order, and fetches a wrapper (made when missing) for each, every one in its own read
// bracket after the list is released. A handle whose type has no wrapper class stays listed.
// Updates run one at a time, on any thread; the holder's read bracket is taken here.
void UpdateGroupObjectLists(TCMBase* holder, TGroupName group);

// The registered wrappers of the list's handles in its order; handles without one are skipped.
// Nil for a nil list.
std::unique_ptr<std::vector<TCMBase*>> ObtainCMBaseList(TCMHandleList* list);

// The group that lists objects of the type; gnTable for a type no group names.
TGroupName ObjectTypeToGroupName(TCMObjectType objectType);
// The older object kind of the handle's type; otServer for nil and for a type no kind names.
TObjectType GetObjectKindOfHandle(TDeverirHandle handle);

// The current interface language as the core library numbers languages: one less than the
// program's id for ids 2 to 12, else 0.
int32_t GetCCLanguageCode();

// Whether dragged data brings a workspace file: it holds a file, and the first one's extension,
// in any letter case, is ".qbi" or ".qcharts".
bool IsWorkspaceFileDrop(const QMimeData* dragData);
