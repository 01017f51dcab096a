// The core library's notifications about the workspace window's workspace: what changed in its
// charts, dashboards and undo history, the UI responses it asks for, the workspace's file changing
// where it is kept, and an upload of the cloud workspace meeting a conflict. The controller
// registers the window's observers once the form service is prepared and once the workspace was
// read, copies what each notification carries while the notification is posted, and tells the
// window on the main thread with a signal; the window hands each on to the controller that owns
// what changed.
//
// Threads: the handlers run on the posting thread and touch nothing but what they copy and the
// core library; their signals are emitted on the main thread, only while the window lives. Where
// the core library waits for the window to finish with an object (deleted, listed, updated), the
// signal is emitted between its action brackets.
#pragma once

#include "model/NotificationHandlers.h"

#include "DeverirAbi.h"
#include "WorkspaceFileChanges.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TBaseForm;

// A UI response of the core library, copied while its notification is posted: what to ask or tell,
// about which chart or dashboard, and the actions the user may choose (description, handle).
struct TChartsUIResponseRecord {
  int32_t responseType = 0;
  QString title;
  QString msg;
  QString url;
  QString checkBoxMsg;
  bool checkBoxDefault = false;
  int32_t defaultActionIndex = -1;
  TDeverirHandle chartObj = 0;
  QList<QPair<QString, TDeverirHandle>> actions;
};

// Reads the UI response of that handle (nil: an empty record) inside one read bracket per object.
TChartsUIResponseRecord ReadChartsUIResponse(TDeverirHandle response);

class TChartsWorkspaceNotifications : public QObject, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TChartsWorkspaceNotifications)
public:
  // window: whose form id the queued steps ask; service answers the window's form service (read on
  // the posting thread).
  TChartsWorkspaceNotifications(TBaseForm* window, std::function<TDeverirHandle()> service);
  ~TChartsWorkspaceNotifications() override;

  // The form service was prepared on a workspace whose charts handle is charts: the charts' changes
  // and the recovery of the service are followed.
  void ObservePrepared(TDeverirHandle service, TDeverirHandle charts);
  // The workspace was read: its objects, undo history, UI responses and file are followed.
  void ObserveFetched(TDeverirHandle service, TDeverirHandle charts);
  // The workspace closes: what belongs to it is no longer followed. The parameter dialog, the
  // compatibility state and the project's snippet lists stay followed until the window goes.
  void StopObservingWorkspace();
  // Nothing is followed any more (the window goes).
  void StopObserving();

  // Handlers (the posting thread).
  void OnChartsChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectValidityChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnRecoveryCenterRecovered(void*, const QString&, TDeverirHandle, void*, void*);
  void OnUndoInfoChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnUndoBegin(void*, const QString&, TDeverirHandle, void*, void*);
  void OnUndoEnd(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectAdded(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectDeleted(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectClosed(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectListFetched(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectContentUpdated(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectSnapshotted(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectNameChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsChartTypeChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsWorkspaceCompatibleStateChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsDataSourceBeginOperation(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsDataSourceEndOperation(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsUIResponseRequired(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsUIResponseCompleted(void*, const QString&, TDeverirHandle, void*, void*);
  void OnDeverirCloudFileUpdated(void*, const QString&, TDeverirHandle, void*, void*);
  void OnDeverirCloudSaveFileConflict(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsObjectRelationFetched(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsDataSourceQueryApplyRequired(void*, const QString&, TDeverirHandle, void*, void*);
  void OnChartsEditParameterCurrentValue(void*, const QString&, TDeverirHandle, void*, void*);
  void OnProjectObjectListCached(void*, const QString&, TDeverirHandle, void*, void*);
  void OnProjectObjectListFetched(void*, const QString&, TDeverirHandle, void*, void*);

signals:
  // The workspace's charts changed: caption and tab marks follow.
  void ChartsChanged();
  // An object became valid or invalid: the list sorts again, the tabs repaint.
  void ObjectValidityChanged();
  // The workspace was restored from its recovery record.
  void Recovered();
  // The undo history: its counts and whether the workspace holds changes.
  void UndoInfoChanged(int32_t undoCount, int32_t redoCount, bool modified);
  // An undo or redo runs, until UndoEnded.
  void UndoBegun();
  void UndoEnded();
  // The object was deleted from the workspace, or its design was closed.
  void ObjectDeleted(TDeverirHandle object);
  void ObjectClosed(TDeverirHandle object);
  // The workspace's objects were listed anew; select: the object to select, 0 for none.
  void ObjectListFetched(TDeverirHandle select);
  // The object's content was made or restored: its designer (of kind ObjectKindChart, ...) shows;
  // page: the dashboard's page an undo restored, 0 for none.
  void ObjectContentUpdated(TDeverirHandle object, int kind, TDeverirHandle page);
  // An object's snapshot or name changed.
  void ObjectSnapshotted();
  void ObjectNameChanged();
  // A chart took another type: its row's type column and the information pane name it.
  void ChartTypeChanged();
  // What this version can use of the workspace changed.
  void CompatibleStateChanged();
  // The core library asks the user or tells something; it ended its request (object 0: the dialog).
  void UIResponseRequired(const TChartsUIResponseRecord& record);
  void UIResponseCompleted(TDeverirHandle object, int32_t flags);
  // The workspace's file changed where it is kept: what it became.
  void CloudFileUpdated(TCMWorkspaceFileChange change);
  // An upload of the workspace object (its new name, say) met a newer version on the service, or
  // found it gone there.
  void CloudSaveFileConflict(TDeverirHandle object);
  // The relations of object were computed.
  void RelationFetched(TDeverirHandle relation, TDeverirHandle object);
  // The data source's designer is to apply the query its editor holds.
  void DataSourceQueryApplyRequired(TDeverirHandle dataSource);
  // The presentation asks for a new current value of the parameter.
  void EditParameterCurrentValue(TDeverirHandle parameter);
  // The project's snippets were listed anew.
  void ProjectSnippetsCached(TDeverirHandle project);
  // The project's objects were listed anew (one was added, renamed or removed).
  void ProjectObjectsListed(TDeverirHandle project);

private:
  void Observe(const QStringList& names, TDeverirHandle subject);
  // Runs step on the main thread while the window lives.
  void QueueIfAlive(std::function<void()> step);
  // The same between the core library's action brackets of the window's form service: the core
  // library waits until the window is done with the object.
  void QueueAction(std::function<void()> step);

  TBaseForm* FWindow;
  std::function<TDeverirHandle()> FService;
};
