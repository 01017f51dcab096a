// The workspace window: the core library's notifications.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "forms/Dock2Form.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"
#include "workspace/ChartsWorkspaceServices.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "theme/ProgramTabStrip.h"

#include <QListView>
#include <QMenuBar>
#include <QStatusBar>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

// --- Notification handlers -------------------------------------------------------------------

void TChartsWorkspaceDesignForm::QueueIfAlive(std::function<void(TChartsWorkspaceDesignForm*)> step)
{
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([this, formID, step = std::move(step)] {
    if (IsFormIDAlive(formID))
      step(this);
  });
}

void TChartsWorkspaceDesignForm::OnChartsChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) { form->DesignFormControlChange(); });
}

void TChartsWorkspaceDesignForm::OnChartsObjectValidityChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) {
    form->FObjects->Sort();
    form->Tabs()->update();
  });
}

void TChartsWorkspaceDesignForm::OnRecoveryCenterRecovered(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                           void*)
{
  const bool recovered = ccUserInfo && *static_cast<const uint8_t*>(ccUserInfo) != 0;
  if (!recovered)
    return;
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) {
    form->FOpening->MarkRecovered();
    form->DesignFormControlChange();
  });
}

void TChartsWorkspaceDesignForm::OnUndoInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  const auto* info = static_cast<const int32_t*>(ccUserInfo);
  const int32_t undoCount = info[0];
  const int32_t redoCount = info[1];
  const bool modified = static_cast<const uint8_t*>(ccUserInfo)[8] != 0;
  QueueIfAlive([undoCount, redoCount, modified](TChartsWorkspaceDesignForm* form) {
    form->FUndoCount = undoCount;
    form->FRedoCount = redoCount;
    form->FCanClose = !modified;
    if (form->FUndoBegun)
      return;
    form->Action(TWindowAction::acUndo)->setEnabled(undoCount > 0);
    form->Action(TWindowAction::acRedo)->setEnabled(redoCount > 0);
    form->DesignFormControlChange();
  });
}

void TChartsWorkspaceDesignForm::OnUndoBegin(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) {
    form->FUndoBegun = true;
    for (QWidget* control : {static_cast<QWidget*>(form->ActionMainMenuBar), form->FTabs->DockHost(),
                             static_cast<QWidget*>(form->TntStatusBar1), static_cast<QWidget*>(form->Tabs())})
      control->setEnabled(false);
    form->FStatusCap = Translate(u"Processing"_s) + u" - "_s;
    form->RefreshCaption();
  });
}

void TChartsWorkspaceDesignForm::OnUndoEnd(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) {
    form->Action(TWindowAction::acUndo)->setEnabled(form->FUndoCount > 0);
    form->Action(TWindowAction::acRedo)->setEnabled(form->FRedoCount > 0);
    form->FStatusCap.clear();
    form->DesignFormControlChange();
    for (QWidget* control : {static_cast<QWidget*>(form->ActionMainMenuBar), form->FTabs->DockHost(),
                             static_cast<QWidget*>(form->TntStatusBar1), static_cast<QWidget*>(form->Tabs())})
      control->setEnabled(true);
    form->FUndoBegun = false;
  });
}

void TChartsWorkspaceDesignForm::OnChartsObjectAdded(void*, const QString&, TDeverirHandle, void*, void*) {}

void TChartsWorkspaceDesignForm::OnChartsObjectDeleted(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  const TDeverirHandle object = ReadObjectNotificationInfo(ccUserInfo).Object;
  const TDeverirHandle service = FCSFormHandle;
  CCDeverir->chartsWorkspaceFormNotifyActionBegin(service);
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([this, formID, object, service] {
    if (IsFormIDAlive(formID)) {
      const TBusyCursor busy;
      DesignFormControlChange();
      FObjects->RemoveObject(object);
      FTabs->CloseTabOfObject(object);
    }
    CCDeverir->chartsWorkspaceFormNotifyActionDone(service);
  });
}

void TChartsWorkspaceDesignForm::OnChartsObjectClosed(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  const TDeverirHandle object = ReadObjectNotificationInfo(ccUserInfo).Object;
  QueueIfAlive([object](TChartsWorkspaceDesignForm* form) {
    const TBusyCursor busy;
    form->FTabs->CloseTabOfObject(object);
  });
}

void TChartsWorkspaceDesignForm::OnChartsObjectListFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                           void*)
{
  const auto select = TDeverirHandle(reinterpret_cast<quintptr>(ccUserInfo));
  const TDeverirHandle service = FCSFormHandle;
  CCDeverir->chartsWorkspaceFormNotifyActionBegin(service);
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([this, formID, select, service] {
    if (IsFormIDAlive(formID)) {
      const TBusyCursor busy;
      RefreshObjectList();
      if (select)
        SelectObjectByHandle(select);
    }
    CCDeverir->chartsWorkspaceFormNotifyActionDone(service);
  });
}

void TChartsWorkspaceDesignForm::OnChartsObjectContentUpdated(void*, const QString& notificationName, TDeverirHandle,
                                                              void* ccUserInfo, void*)
{
  const bool known =
    notificationName == u"ChartsObjectNewContentUpdated"_s || notificationName == u"ChartsObjectUndoContentUpdated"_s;
  const TObjectNotificationInfo info = known ? ReadObjectNotificationInfo(ccUserInfo) : TObjectNotificationInfo();
  const TDeverirHandle object = info.Object;
  const int kind = info.Kind;
  const TDeverirHandle service = FCSFormHandle;
  CCDeverir->chartsWorkspaceFormNotifyActionBegin(service);
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([this, formID, object, kind, service] {
    if (IsFormIDAlive(formID) && object) {
      const TBusyCursor busy;
      // A designer floated into a secondary window comes to the front there.
      TDock2Form* secondary = FindTabIndexOfObject(object) > 0 ? nullptr : FindSecondaryWindowOfObject(object);
      if (secondary)
        BringWindowToFront(secondary);
      else if (kind == ObjectKindDataSource)
        OpenDataSourceObject(object);
      else if (kind == ObjectKindChart)
        OpenChartObject(object);
      else if (kind == ObjectKindDashboard)
        OpenDashboardObject(object);
    }
    CCDeverir->chartsWorkspaceFormNotifyActionDone(service);
  });
}

void TChartsWorkspaceDesignForm::OnChartsObjectSnapshotted(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) { form->FObjects->GridView()->viewport()->update(); });
}

void TChartsWorkspaceDesignForm::OnChartsObjectNameChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) { form->RefreshObjectList(); });
}

void TChartsWorkspaceDesignForm::OnChartsWorkspaceCompatibleStateChanged(void*, const QString&, TDeverirHandle, void*,
                                                                         void*)
{
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) {
    form->RefreshObjectList();
    form->UpdateCompatibleStateBar();
  });
}

void TChartsWorkspaceDesignForm::OnDeverirCloudFileUpdated(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) { form->ShowReloadBar(); });
}

// The list holds no data sources, so a data source's operation changes nothing in it.
void TChartsWorkspaceDesignForm::OnChartsDataSourceBeginOperation(void*, const QString&, TDeverirHandle, void*, void*)
{}

void TChartsWorkspaceDesignForm::OnChartsDataSourceEndOperation(void*, const QString&, TDeverirHandle, void*, void*) {}

void TChartsWorkspaceDesignForm::OnChartsObjectRelationFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                               void*)
{
  const auto relation = TDeverirHandle(reinterpret_cast<quintptr>(ccUserInfo));
  const TDeverirHandle service = FCSFormHandle;
  CCDeverir->chartsWorkspaceFormLockObjectRelations(service);
  const TDeverirHandle object = CCDeverir->chartsWorkspaceFormGetObjectRelationObject(relation);
  CCDeverir->chartsWorkspaceFormUnlockObjectRelations(service);
  QueueIfAlive([relation, object](TChartsWorkspaceDesignForm* form) {
    form->FObjects->RefetchObject(object);
    form->FInfoPane->RelationFetched(relation, object);
  });
}

DEVERIR_NOTIFICATION_TABLE(TChartsWorkspaceDesignForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsObjectValidityChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnRecoveryCenterRecovered),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnUndoInfoChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnUndoBegin),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnUndoEnd),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsObjectAdded),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsObjectDeleted),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsObjectClosed),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsObjectListFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsObjectContentUpdated),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsObjectSnapshotted),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsObjectNameChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm,
                                                        OnChartsWorkspaceCompatibleStateChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsDataSourceBeginOperation),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsDataSourceEndOperation),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsUIResponseRequired),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsUIResponseCompleted),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnDeverirCloudFileUpdated),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsWorkspaceDesignForm, OnChartsObjectRelationFetched))
