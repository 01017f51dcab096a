/*
 * Turns the core library's notifications into Qt signals for the workspace window. Observe
 * registers this object by notification name and subject, and WorkspaceHandlerOf says which
 * handler method each name reaches. A handler runs on the posting thread, copies what it needs out
 * of the raw user information and queues a step that emits the matching signal on the main thread.
 * QueueIfAlive serves plain news, while QueueAction also holds the core library's action open
 * until the step is over. ObservePrepared comes first, ObserveFetched once the workspace was read,
 * and StopObservingWorkspace has to run before another workspace is observed.
 */
#include "workspace/ChartsWorkspaceNotifications.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "model/CMChartsUIResponse.h"
#include "model/CMObjectNotificationInfo.h"
#include "model/CMObjectType.h"
#include "model/CONotificationCenter.h"
#include "workspace/ChartsWorkspaceParts.h"

#include <cstddef>
#include <cstring>

using namespace Qt::StringLiterals;
using WorkspaceFormShared::TBusyCursor;

namespace {

// The flags of a completion without user information: every kind of presentation ends.
constexpr int32_t AllUIResponseControlTypeFlags = 0xFFFFFF;

// Followed once the form service is prepared: on the charts handle, then on the service.
const QStringList PreparedChartsObservers = {u"ChartsChanged"_s, u"ChartsObjectValidityChanged"_s};
const QStringList PreparedServiceObservers = {u"RecoveryCenterRecovered"_s};
// Followed once the workspace was read: on the charts handle, on the form reference of the form
// service, and from any subject.
const QStringList FetchedChartsObservers = {
  u"UndoInfoChanged"_s,
  u"UndoBegin"_s,
  u"UndoEnd"_s,
  u"ChartsObjectAdded"_s,
  u"ChartsObjectDeleted"_s,
  u"ChartsObjectClosed"_s,
  u"ChartsObjectListFetched"_s,
  u"ChartsObjectNewContentUpdated"_s,
  u"ChartsObjectUndoContentUpdated"_s,
  u"ChartsObjectSnapshotted"_s,
  u"ChartsObjectNameChanged"_s,
  u"ChartsWorkspaceCompatibleStateChanged"_s,
  u"ChartsUIResponseRequired"_s,
  u"ChartsUIResponseCompleted"_s,
  u"ChartsObjectRelationFetched"_s,
  u"ChartsEditParameterCurrentValue"_s,
};
const QStringList FetchedFormObservers = {u"DeverirCloudFileUpdated"_s};
// Followed once the workspace was read, on the workspace object: the core library names the object
// whose upload met a newer version on the service.
const QStringList FetchedObjectObservers = {u"DeverirCloudSaveFileConflict"_s};
const QStringList FetchedAnyObservers = {u"ChartsDataSourceBeginOperation"_s, u"ChartsDataSourceEndOperation"_s,
                                         u"ChartsDataSourceQueryApplyRequired"_s, u"ProjectObjectListCached"_s,
                                         u"ChartsChartTypeChanged"_s, u"ProjectObjectListFetched"_s};
// Kept when the workspace closes, until the window goes; registered once however often a
// workspace opens in the window.
const QStringList KeptObservers = {u"ChartsEditParameterCurrentValue"_s, u"ChartsWorkspaceCompatibleStateChanged"_s,
                                   u"ProjectObjectListCached"_s};

// The page of a dashboard that an undo restored: after the object and its kind.
TDeverirHandle ReadUndoContentPage(const void* ccUserInfo)
{
  // Page stays 0, which the signal takes as no page, when the notification carries no information.
  // The bytes are copied out from offset 16 instead of through a cast pointer, so the read needs
  // no alignment.
  TDeverirHandle page = 0;
  if (ccUserInfo)
    std::memcpy(&page, static_cast<const std::byte*>(ccUserInfo) + 16, sizeof(page));
  return page;
}

// The handler of each notification where it differs from "On" + the name.
QString WorkspaceHandlerOf(const QString& notification)
{
  // Both content notifications share one handler, which tells them apart again by the name it
  // receives. Any other name maps directly: UndoBegin reaches OnUndoBegin.
  if (notification == u"ChartsObjectNewContentUpdated"_s || notification == u"ChartsObjectUndoContentUpdated"_s)
    return u"OnChartsObjectContentUpdated"_s;
  return u"On"_s + notification;
}

} // namespace

// The core library may free the response once the handler returns: everything is copied here.
TChartsUIResponseRecord ReadChartsUIResponse(TDeverirHandle handle)
{
  TChartsUIResponseRecord record;
  // A nil handle gives the defaults: no texts, no actions and a default action index of -1.
  if (!handle)
    return record;
  TCMChartsUIResponse response;
  response.setCCHandle(handle);
  TCMChartsUIResponseAction action;
  // The fields are read between beginReadAccess and endAccess of the response. Each action opens
  // and closes its own access inside that bracket, so an early return added here would have to end
  // the access first.
  response.beginReadAccess();
  record.responseType = response.ResponseType();
  record.chartObj = response.ChartObj();
  record.title = response.Title();
  record.msg = response.Message();
  record.url = response.URL();
  record.checkBoxMsg = response.CheckBoxMessage();
  record.checkBoxDefault = response.CheckBoxDefault();
  record.defaultActionIndex = response.DefaultActionIndex();
  const uint32_t count = response.ActionsCount();
  for (uint32_t index = 0; index < count; ++index) {
    // One wrapper is pointed at each action in turn. The list keeps the order of the core
    // library's indexes, so defaultActionIndex can be used on the copied list: with three actions
    // and a default of 1, it means the second entry.
    action.setCCHandle(response.GetAction(index));
    action.beginReadAccess();
    record.actions.append({action.Description(), action.CCHandle()});
    action.endAccess();
  }
  response.endAccess();
  return record;
}

// The window is also the QObject parent, so this object is deleted with it. That is why the queued
// steps may capture this and ask only for the window's form id.
TChartsWorkspaceNotifications::TChartsWorkspaceNotifications(TBaseForm* window, std::function<TDeverirHandle()> service)
    : QObject(window), FWindow(window), FService(std::move(service))
{}

// Registrations are given up before the members and the QObject base go, so the notification
// center keeps no observer entry for a destroyed object.
TChartsWorkspaceNotifications::~TChartsWorkspaceNotifications() { StopObserving(); }

// Subject 0 follows the names from any sender. Without a notification center nothing is registered
// and no error is reported.
void TChartsWorkspaceNotifications::Observe(const QStringList& names, TDeverirHandle subject)
{
  if (!CONotificationCenter)
    return;
  for (const QString& name : names) {
    // StopObservingWorkspace leaves the kept names registered, so opening a second workspace would
    // add them again and one notification could be delivered twice. Removing by name first also
    // drops the registration on the previous workspace's charts handle, and the one added next
    // follows the new handle.
    if (KeptObservers.contains(name))
      CONotificationCenter->removeAllObserver(this, name);
    CONotificationCenter->addObserver(this, this, WorkspaceHandlerOf(name), name, subject, nullptr);
  }
}

// Neither list holds a kept name, so Observe removes nothing beforehand. A second call without
// StopObservingWorkspace in between would add to the earlier registrations instead of replacing
// them.
void TChartsWorkspaceNotifications::ObservePrepared(TDeverirHandle service, TDeverirHandle charts)
{
  Observe(PreparedChartsObservers, charts);
  Observe(PreparedServiceObservers, service);
}

void TChartsWorkspaceNotifications::ObserveFetched(TDeverirHandle service, TDeverirHandle charts)
{
  Observe(FetchedChartsObservers, charts);
  Observe(FetchedAnyObservers, 0);
  Observe(FetchedFormObservers, CCDeverir->obtainFormServiceCMFormRef(service));
  // A form service without a context object is skipped, because passing 0 as subject would follow
  // the conflicts of any object instead of none.
  if (const TDeverirHandle workspace = CCDeverir->designFormGetContextObjectRef(service))
    Observe(FetchedObjectObservers, workspace);
}

void TChartsWorkspaceNotifications::StopObservingWorkspace()
{
  if (!CONotificationCenter)
    return;
  // Removal goes by name and not by subject, so the handles used at registration are not needed
  // here and may already be out of use. UndoBegin, for example, is removed, while
  // ChartsEditParameterCurrentValue is passed over although it stands in FetchedChartsObservers.
  for (const QStringList* names : {&PreparedChartsObservers, &PreparedServiceObservers, &FetchedChartsObservers,
                                   &FetchedFormObservers, &FetchedObjectObservers, &FetchedAnyObservers})
    for (const QString& name : *names)
      if (!KeptObservers.contains(name))
        CONotificationCenter->removeAllObserver(this, name);
}

void TChartsWorkspaceNotifications::StopObserving()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

void TChartsWorkspaceNotifications::QueueIfAlive(std::function<void()> step)
{
  DeverirThreadCenter->QueueForForm(FWindow->FormID(), std::move(step));
}

// The action begins on the posting thread, before the handler returns, so the core library knows
// of the pending work even if the main thread is busy. The step itself runs later on the main
// thread.
void TChartsWorkspaceNotifications::QueueAction(std::function<void()> step)
{
  const TDeverirHandle service = FService();
  CCDeverir->chartsWorkspaceFormNotifyActionBegin(service);
  // The id and the service are taken now and captured by value. When the queued step runs, the
  // window and this object may be gone, so neither FWindow nor FService may be used there before
  // the id was checked.
  const uint32_t formID = FWindow->FormID();
  DeverirThreadCenter->Queue([formID, service, step = std::move(step)] {
    if (IsFormIDAlive(formID))
      step();
    // Done is called whether or not the window still lives. It stands outside the condition so
    // that each begin gets its end; skipping it for a closed window would leave the core library
    // waiting.
    CCDeverir->chartsWorkspaceFormNotifyActionDone(service);
  });
}

void TChartsWorkspaceNotifications::OnChartsChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([this] { emit ChartsChanged(); });
}

void TChartsWorkspaceNotifications::OnChartsObjectValidityChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([this] { emit ObjectValidityChanged(); });
}

void TChartsWorkspaceNotifications::OnRecoveryCenterRecovered(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                              void*)
{
  // The first byte of the user information tells whether the recovery took place. Missing
  // information counts as not recovered, and then no signal is sent.
  const bool recovered = ccUserInfo && *static_cast<const uint8_t*>(ccUserInfo) != 0;
  if (recovered)
    QueueIfAlive([this] { emit Recovered(); });
}

void TChartsWorkspaceNotifications::OnUndoInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  // The information starts with two 32-bit counts, undo then redo, followed by a flag byte at
  // offset 8. Counts of 3 and 1 with a flag of 1 emit UndoInfoChanged(3, 1, true). The values are
  // copied before queueing because the pointer is good only while the notification is posted.
  const auto* info = static_cast<const int32_t*>(ccUserInfo);
  const int32_t undoCount = info[0];
  const int32_t redoCount = info[1];
  const bool modified = static_cast<const uint8_t*>(ccUserInfo)[8] != 0;
  QueueIfAlive([this, undoCount, redoCount, modified] { emit UndoInfoChanged(undoCount, redoCount, modified); });
}

void TChartsWorkspaceNotifications::OnUndoBegin(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([this] { emit UndoBegun(); });
}

void TChartsWorkspaceNotifications::OnUndoEnd(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([this] { emit UndoEnded(); });
}

// The name is in FetchedChartsObservers, so it needs a handler, but no signal is sent for an added
// object.
void TChartsWorkspaceNotifications::OnChartsObjectAdded(void*, const QString&, TDeverirHandle, void*, void*) {}

void TChartsWorkspaceNotifications::OnChartsObjectDeleted(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                          void*)
{
  // The handle is read here and not in the step, since the user information is not kept. The
  // brackets of QueueAction then make the core library wait until the slots connected to
  // ObjectDeleted have let go of the object.
  const TDeverirHandle object = ReadObjectNotificationInfo(ccUserInfo).Object;
  QueueAction([this, object] {
    const TBusyCursor busy;
    emit ObjectDeleted(object);
  });
}

void TChartsWorkspaceNotifications::OnChartsObjectClosed(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  const TDeverirHandle object = ReadObjectNotificationInfo(ccUserInfo).Object;
  // Unlike a deletion, a close is queued without action brackets, so the core library does not
  // wait for the window here.
  QueueIfAlive([this, object] {
    const TBusyCursor busy;
    emit ObjectClosed(object);
  });
}

void TChartsWorkspaceNotifications::OnChartsObjectListFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                              void*)
{
  // The pointer is itself the handle of the object to select and must not be dereferenced. A null
  // pointer becomes 0, which selects nothing.
  const auto select = TDeverirHandle(reinterpret_cast<quintptr>(ccUserInfo));
  QueueAction([this, select] {
    const TBusyCursor busy;
    emit ObjectListFetched(select);
  });
}

void TChartsWorkspaceNotifications::OnChartsObjectContentUpdated(void*, const QString& notificationName, TDeverirHandle,
                                                                 void* ccUserInfo, void*)
{
  const bool known =
    notificationName == u"ChartsObjectNewContentUpdated"_s || notificationName == u"ChartsObjectUndoContentUpdated"_s;
  const TObjectNotificationInfo info = known ? ReadObjectNotificationInfo(ccUserInfo) : TObjectNotificationInfo();
  const TDeverirHandle object = info.Object;
  const int kind = info.Kind;
  // Only the undo notification is read past the object and its kind. For new content the page
  // stays 0, and the bytes at offset 16 are left alone.
  const TDeverirHandle page =
    notificationName == u"ChartsObjectUndoContentUpdated"_s ? ReadUndoContentPage(ccUserInfo) : 0;
  QueueAction([this, object, kind, page] {
    // Without an object no signal is sent. The check sits inside the step, so the begin and done
    // of QueueAction still pair up.
    if (!object)
      return;
    const TBusyCursor busy;
    emit ObjectContentUpdated(object, kind, page);
  });
}

void TChartsWorkspaceNotifications::OnChartsObjectSnapshotted(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([this] { emit ObjectSnapshotted(); });
}

void TChartsWorkspaceNotifications::OnChartsObjectNameChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([this] { emit ObjectNameChanged(); });
}

// Posted with the chart as its subject, so it is followed from any subject.
void TChartsWorkspaceNotifications::OnChartsChartTypeChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([this] { emit ChartTypeChanged(); });
}

void TChartsWorkspaceNotifications::OnChartsWorkspaceCompatibleStateChanged(void*, const QString&, TDeverirHandle,
                                                                            void*, void*)
{
  QueueIfAlive([this] { emit CompatibleStateChanged(); });
}

// The list holds no data sources, so a data source's operation changes nothing in it.
void TChartsWorkspaceNotifications::OnChartsDataSourceBeginOperation(void*, const QString&, TDeverirHandle, void*,
                                                                     void*)
{}

void TChartsWorkspaceNotifications::OnChartsDataSourceEndOperation(void*, const QString&, TDeverirHandle, void*, void*)
{}

void TChartsWorkspaceNotifications::OnChartsUIResponseRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                               void*)
{
  // The response is read in full before the handler returns, and the step carries the finished
  // record by value. Reading it inside the step would be too late, as the response may be freed by
  // then.
  const TChartsUIResponseRecord record = ReadChartsUIResponse(TDeverirHandle(reinterpret_cast<quintptr>(ccUserInfo)));
  QueueIfAlive([this, record] { emit UIResponseRequired(record); });
}

void TChartsWorkspaceNotifications::OnChartsUIResponseCompleted(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                                void*)
{
  TDeverirHandle object = 0;
  // Without user information the completion stands for everything: object 0 with flags 0xFFFFFF.
  // Otherwise the handle comes from the start of the block and the flags from byte 12.
  int32_t flags = AllUIResponseControlTypeFlags;
  if (ccUserInfo) {
    object = *static_cast<const TDeverirHandle*>(ccUserInfo);
    flags = *reinterpret_cast<const int32_t*>(static_cast<const char*>(ccUserInfo) + 12);
  }
  QueueIfAlive([this, object, flags] { emit UIResponseCompleted(object, flags); });
}

void TChartsWorkspaceNotifications::OnDeverirCloudFileUpdated(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                              void*)
{
  // The kind of change travels as the pointer's value, so there is no memory to read or to copy.
  const auto change = TCMWorkspaceFileChange(reinterpret_cast<quintptr>(ccUserInfo));
  QueueIfAlive([this, change] { emit CloudFileUpdated(change); });
}

void TChartsWorkspaceNotifications::OnDeverirCloudSaveFileConflict(void*, const QString&, TDeverirHandle object, void*,
                                                                   void*)
{
  // The object comes from the notification's subject, not from its user information. It is the
  // workspace object that ObserveFetched registered on.
  QueueIfAlive([this, object] { emit CloudSaveFileConflict(object); });
}

void TChartsWorkspaceNotifications::OnChartsObjectRelationFetched(void*, const QString&, TDeverirHandle,
                                                                  void* ccUserInfo, void*)
{
  const auto relation = TDeverirHandle(reinterpret_cast<quintptr>(ccUserInfo));
  const TDeverirHandle service = FService();
  // The relation is looked up under the lock on the posting thread. The lock is released before
  // the step is queued, so it is never held while the window's slots run; they receive the two
  // handles only.
  CCDeverir->chartsWorkspaceFormLockObjectRelations(service);
  const TDeverirHandle object = CCDeverir->chartsWorkspaceFormGetObjectRelationObject(relation);
  CCDeverir->chartsWorkspaceFormUnlockObjectRelations(service);
  QueueIfAlive([this, relation, object] { emit RelationFetched(relation, object); });
}

void TChartsWorkspaceNotifications::OnChartsDataSourceQueryApplyRequired(void*, const QString&,
                                                                         TDeverirHandle dataSource, void*, void*)
{
  // The subject names the data source. It is registered for any subject, so one registration
  // covers the data sources of the workspace.
  QueueIfAlive([this, dataSource] { emit DataSourceQueryApplyRequired(dataSource); });
}

void TChartsWorkspaceNotifications::OnChartsEditParameterCurrentValue(void*, const QString&, TDeverirHandle,
                                                                      void* ccUserInfo, void*)
{
  const auto parameter = TDeverirHandle(reinterpret_cast<quintptr>(ccUserInfo));
  QueueIfAlive([this, parameter] { emit EditParameterCurrentValue(parameter); });
}

// The user information is the type of the objects whose list was cached, carried in the pointer.
void TChartsWorkspaceNotifications::OnProjectObjectListCached(void*, const QString&, TDeverirHandle project,
                                                              void* ccUserInfo, void*)
{
  // Lists of other object types are dropped on the posting thread, so they cost the main thread no
  // queued step.
  if (reinterpret_cast<intptr_t>(ccUserInfo) != intptr_t(TCMObjectType::Snippet))
    return;
  QueueIfAlive([this, project] { emit ProjectSnippetsCached(project); });
}

void TChartsWorkspaceNotifications::OnProjectObjectListFetched(void*, const QString&, TDeverirHandle project, void*,
                                                               void*)
{
  // No type is checked here, in contrast to OnProjectObjectListCached, so a listing of any object
  // type in the project is passed on.
  QueueIfAlive([this, project] { emit ProjectObjectsListed(project); });
}

// Observe hands handlers over as text, so the names that WorkspaceHandlerOf builds have to match
// the methods listed here. A new notification needs its name in one of the observer lists, a
// handler method and an entry in this table. The two content notifications share a single entry.
DEVERIR_NOTIFICATION_TABLE(TChartsWorkspaceNotifications, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsObjectValidityChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnRecoveryCenterRecovered),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnUndoInfoChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnUndoBegin),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnUndoEnd),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsObjectAdded),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsObjectDeleted),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsObjectClosed),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsObjectListFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsObjectContentUpdated),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsObjectSnapshotted),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsObjectNameChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsChartTypeChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications,
                                                        OnChartsWorkspaceCompatibleStateChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications,
                                                        OnChartsDataSourceBeginOperation),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsDataSourceEndOperation),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsUIResponseRequired),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsUIResponseCompleted),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnDeverirCloudFileUpdated),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnDeverirCloudSaveFileConflict),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnChartsObjectRelationFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications,
                                                        OnChartsDataSourceQueryApplyRequired),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications,
                                                        OnChartsEditParameterCurrentValue),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnProjectObjectListCached),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceNotifications, OnProjectObjectListFetched))
