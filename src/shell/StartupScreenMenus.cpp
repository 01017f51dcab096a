// The start page's menu entries for a cloud's projects, a project's groups and its objects, and
// the commands behind them: new, delete, rename, members and quit of projects; new, move and
// exclude of groups; upload and conflict resolution of cloud files. Each command hands its core-library call to a worker and returns; a failure
// is told with the service's reason, and the page's list is read again when the call ends.
#include "shell/StartupScreenFrame.h"

#include "cloud/CloudProjectDialogs.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/AskDeleteDialogForm.h"
#include "forms/WDialogs.h"
#include "cloud/ResolveConflictDialogForm.h"
#include "model/CMChartsWorkspace.h"
#include "model/CMCloud.h"
#include "model/CMFile.h"
#include "model/CMHolder.h"
#include "model/CMProject.h"
#include "model/CMVirtualGroup.h"
#include "theme/CardGridView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QAction* AddItem(QMenu& menu, const QString& caption, bool enabled, std::function<void()> handler)
{
  QAction* action = menu.addAction(caption);
  action->setEnabled(enabled);
  if (handler)
    QObject::connect(action, &QAction::triggered, &menu, std::move(handler));
  return action;
}

// A name shown as a menu caption: an ampersand stays an ampersand.
QString MenuCaptionOf(const QString& name) { return QString(name).replace(u'&', u"&&"_s); }

// What the status bar tells while a rename waits for its answer.
QString RenamingText(const QString& from, const QString& to)
{
  return Translate(u"Renaming \"%1\" to \"%2\""_s).arg(from, to);
}

TCloudProjectInfo ProjectInfoOf(const TCMProject& project)
{
  TCloudProjectInfo info;
  info.projectUUID = project.FCloudProjectUUID_Cache;
  info.name = project.FDisplayName_Cache;
  info.ownerUUID = project.FCloudOwnerUUID_Cache;
  return info;
}

QList<TDeverirHandle> HandlesOf(const QList<TCMBase*>& objects)
{
  QList<TDeverirHandle> handles;
  for (TCMBase* object : objects)
    handles.append(object->CCHandle());
  return handles;
}

} // namespace

void TStartupScreenFrame::AddCloudViewItems(QMenu& menu, TCMBase* object)
{
  AddItem(menu, Translate(u"New Project"_s), true, [this] { NewProjectClick(); });
  if (object) {
    const bool free = !SelectionBeingChanged();
    AddItem(menu, Translate(u"Delete Project"_s), free, [this] { deleteMenuExecute(); });
    AddItem(menu, Translate(u"Rename"_s), free, [this] { renameMenuExecute(); });
    menu.addSeparator();
    AddItem(menu, Translate(u"Manage Members"_s) + u"..."_s, true, [this] { manageMembersMenuExecute(); });
    if (auto* project = dynamic_cast<TCMProject*>(object); project && project->FCloudProjectIsSharedByOthers_Cache)
      AddItem(menu, Translate(u"Quit Project"_s) + u"..."_s, free, [this] { quitProjectMenuExecute(); });
  }
  menu.addSeparator();
  AddItem(menu, Translate(u"Refresh"_s), true, [this] { refreshMenuExecute(); });
}

void TStartupScreenFrame::AddGroupItems(QMenu& menu)
{
  AddItem(menu, Translate(u"New Group"_s), true, [this] { newGroupMenuExecute(); });
  const bool free = !SelectionBeingChanged();
  AddItem(menu, Translate(u"Delete Group"_s), free, [this] { deleteMenuExecute(); });
  AddItem(menu, Translate(u"Rename"_s), free, [this] { renameMenuExecute(); });
  menu.addSeparator();
  AddItem(menu, Translate(u"Open Containing Folder"_s) + u"..."_s, true, [this] { openContainingFolderMenuExecute(); });
  menu.addSeparator();
  AddItem(menu, Translate(u"Refresh"_s), true, [this] { refreshMenuExecute(); });
}

void TStartupScreenFrame::AddCloudFileItems(QMenu& menu, TCMBase* object)
{
  auto* file = dynamic_cast<TCMFile*>(object);
  if (!file || !file->FIsCloudObject_Cache)
    return;
  const QList<TCMBase*> selected = GetSelectedObjects();
  const auto every = [&selected](TCMCloudSyncStatus status) {
    return std::ranges::all_of(selected, [status](TCMBase* one) { return one->FCloudSyncStatus_Cache == status; });
  };
  const bool free = !SelectionBeingChanged();
  if (every(CloudSyncStatusConflict)) {
    AddItem(menu, Translate(u"Resolve Conflict"_s), free, [this] { resolveConflictMenuExecute(); });
  } else if (every(CloudSyncStatusPending)) {
    const QString caption =
      dynamic_cast<TCMChartsWorkspace*>(object) ? Translate(u"Upload Pending Workspace"_s) : Translate(u"Upload Now"_s);
    AddItem(menu, caption, free, [this] { uploadNowMenuExecute(); });
  } else {
    return;
  }
  menu.addSeparator();
}

void TStartupScreenFrame::AddObjectItems(QMenu& menu, TCMBase* base, TCMBase* object, int selected)
{
  AddCloudFileItems(menu, object);
  const bool free = !SelectionBeingChanged();
  AddItem(menu, FDesignObjectCaption, true, [this] { OpenSelectedObject(); });
  if (FSupportNewObject)
    AddItem(menu, FNewObjectItem.caption, true, FNewObjectItem.action);
  AddItem(menu, FDeleteObjectCaption, free, [this] { deleteMenuExecute(); });
  menu.addSeparator();
  // Its group moves change the object too: none starts while a change of it waits.
  QMenu* group = menu.addMenu(Translate(u"Manage Group"_s));
  group->setEnabled(free);
  AddNewGroupItem(*group, base);
  QMenu* moveTo = group->addMenu(Translate(u"Move To"_s));
  SetupPopupMoveToVGroup(*moveTo, GetCurrentProject(), object);
  moveTo->setEnabled(moveTo->isEnabled() && free);
  AddItem(*group, Translate(u"Exclude From Group"_s), object->FVirtualGroupHandle_Cache != 0 && free,
          [this] { excludeFromGroupMenuExecute(); });
  AddItem(menu, Translate(u"Copy"_s), true, [this] { copyMenuExecute(); });
  AddItem(menu, Translate(u"Rename"_s), selected == 1 && free, [this] { renameMenuExecute(); });
  if (CCDeverir && CCDeverir->isSupportDeverirURI(object->CCHandle()))
    AddItem(menu, Translate(u"Share"_s) + u"..."_s, selected == 1, [this] { shareMenuExecute(); });
  menu.addSeparator();
  AddItem(menu, Translate(u"Open Containing Folder"_s) + u"..."_s, true, [this] { openContainingFolderMenuExecute(); });
  menu.addSeparator();
  AddItem(menu, Translate(u"Refresh"_s), true, [this] { refreshMenuExecute(); });
}

void TStartupScreenFrame::AddNewGroupItem(QMenu& menu, TCMBase* base)
{
  AddItem(menu, Translate(u"New Group"_s), !dynamic_cast<TCMVirtualGroup*>(base), [this] { newGroupMenuExecute(); });
}

// The groups of the holder by name, digit runs compared as numbers; the object's own group is
// shown but cannot be picked.
void TStartupScreenFrame::SetupPopupMoveToVGroup(QMenu& moveTo, TCMBase* holder, TCMBase* object)
{
  moveTo.clear();
  QList<TCMVirtualGroup*> groups;
  if (FObtainObjectListCallback && holder)
    if (const auto children = FObtainObjectListCallback(holder, nullptr))
      for (TCMBase* child : *children)
        if (auto* group = dynamic_cast<TCMVirtualGroup*>(child))
          groups.append(group);
  std::sort(groups.begin(), groups.end(), [](TCMVirtualGroup* a, TCMVirtualGroup* b) {
    return CompareTextNatural(a->FName_Cache, b->FName_Cache) < 0;
  });
  for (TCMVirtualGroup* group : groups) {
    const TDeverirHandle handle = group->CCHandle();
    AddItem(moveTo, MenuCaptionOf(group->FName_Cache), !object || object->FVirtualGroupHandle_Cache != handle,
            [this, handle] { moveToGroupMenuExecute(handle); });
  }
  moveTo.setEnabled(!moveTo.isEmpty());
}

// A worker runs the command; on the page's thread a refusal is told with the service's reason
// (unless failure is empty), then the holder's list is fetched again either way. While it runs the
// status bar tells what it waits for, when given: a service that is slow to answer shows at once.
void TStartupScreenFrame::RunListedCommand(std::function<bool()> command, TCMBase* refetch, const QString& failure,
                                           const QString& waiting, const QList<TDeverirHandle>& changed)
{
  const uint32_t formID = FParentFormID;
  auto* holder = dynamic_cast<TCMHolder*>(refetch);
  if (!waiting.isEmpty()) {
    FWaits.append(waiting);
    FWaitingDots = 0;
    FWaitingTimer->start();
    UpdateStatusBar();
  }
  CountChanging(changed, 1);
  DeverirThreadCenter->StartThread([this, formID, holder, command = std::move(command), failure, waiting, changed] {
    const bool done = command();
    const QString reason =
      done || !CCDeverir ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, formID, holder, done, failure, reason, waiting, changed] {
      if (!IsFormIDAlive(formID))
        return;
      CountChanging(changed, -1);
      if (!waiting.isEmpty() && FWaits.removeOne(waiting)) {
        if (FWaits.isEmpty())
          FWaitingTimer->stop();
        UpdateStatusBar();
      }
      if (!done && !failure.isEmpty())
        WShowError(reason.isEmpty() ? failure : failure + u"\n\n"_s + reason);
      if (holder && FFetchObjectCallback)
        FFetchObjectCallback(holder);
    });
  });
}

bool TStartupScreenFrame::IsBeingChanged(const TCMBase* object) const
{
  return object && FChanging.contains(object->CCHandle());
}

bool TStartupScreenFrame::SelectionBeingChanged() const
{
  const QList<TCMBase*> selected = GetSelectedObjects();
  return std::ranges::any_of(selected, [this](const TCMBase* object) { return IsBeingChanged(object); });
}

// The rows of every list and grid ask again whether their object is being changed.
void TStartupScreenFrame::CountChanging(const QList<TDeverirHandle>& objects, int step)
{
  if (objects.isEmpty())
    return;
  for (const TDeverirHandle object : objects)
    if ((FChanging[object] += step) <= 0)
      FChanging.remove(object);
  for (TStartupObjectListModel* model : {FObjectInfoModel, FCloudObjectInfoModel, FProjectInfoModel})
    model->RowsChanged();
  for (TCustomDrawGridView* grid : {FGridViewFrame->GridView(), FCloudAllProjectsGridViewFrame->GridView()})
    grid->Model()->RowsChanged();
}

// The waiting text's dots: none to three, a step each half second.
void TStartupScreenFrame::WaitingStep()
{
  FWaitingDots = (FWaitingDots + 1) % 4;
  UpdateStatusBar();
}

// The holder whose list shows now: a group's project for a group.
TCMBase* TStartupScreenFrame::ListedHolder()
{
  TCMBase* base = CurrentViewBase();
  return dynamic_cast<TCMVirtualGroup*>(base) ? ObtainCMBase(base->GetCCHolder(), false) : base;
}

void TStartupScreenFrame::NewProjectClick()
{
  auto* cloud = dynamic_cast<TCMCloud*>(FCurrentViewTarget);
  if (!cloud)
    return;
  if (ExecCloudNewProjectDialog(FParentForm ? FParentForm : this, cloud->CCHandle()) && FFetchObjectCallback)
    FFetchObjectCallback(cloud);
}

// One confirmation for the whole selection. A cloud project leaves the service (its owner's
// call); the other objects go in one delete of the core library.
void TStartupScreenFrame::deleteMenuExecute()
{
  QWidget* list = VisibleListControl();
  if (!FCurrentViewTarget || !CCDeverir || !list || IsListReadOnly(list))
    return;
  const QList<TCMBase*> selected = GetSelectedObjects();
  if (selected.isEmpty() || SelectionBeingChanged())
    return;
  {
    TAskDeleteDialogForm dialog(this);
    dialog.SetAskDeleteType(adtDeleteObject);
    dialog.SetCMBaseList(selected);
    dialog.SetUseSafeConfirm(DeverirOptions.UseSafeConfirmDialogInMainWindow);
    dialog.PrepareShow();
    if (dialog.exec() != QDialog::Accepted)
      return;
  }
  QList<std::pair<TDeverirHandle, QString>> projects;
  QList<TCMBase*> others;
  for (TCMBase* object : selected)
    if (auto* project = dynamic_cast<TCMProject*>(object); project && !project->FCloudProjectUUID_Cache.isEmpty())
      projects.append({project->GetCCCloud(), project->FCloudProjectUUID_Cache});
    else
      others.append(object);
  const QList<TDeverirHandle> handles = HandlesOf(others);
  RunListedCommand(
    [projects, handles] {
      bool done = true;
      for (const auto& [cloud, uuid] : projects)
        done = CCDeverir->deverirSyncProjectDelete(cloud, uuid, nullptr) && done;
      if (!handles.isEmpty())
        done = CCDeverir->deleteMultipleObjects(handles, false, ForeignKeyChecksTypeDefault, false) && done;
      return done;
    },
    ListedHolder(), Translate(u"Not everything selected could be deleted."_s), QString(), HandlesOf(selected));
}

// The caption of the selected row opens for editing in the list; the typed name is applied by
// ListViewEdited.
void TStartupScreenFrame::renameMenuExecute()
{
  auto* view = qobject_cast<QAbstractItemView*>(VisibleListControl());
  if (!view || SelectedCount() != 1 || SelectionBeingChanged())
    return;
  QModelIndex index = view->selectionModel()->selectedRows().value(0);
  if (!index.isValid())
    index = view->currentIndex();
  if (!index.isValid())
    return;
  index = index.siblingAtColumn(0);
  view->setCurrentIndex(index);
  view->edit(index);
}

void TStartupScreenFrame::ListViewEdited(TCMBase* object, const QString& name)
{
  // An emptied caption cancels the rename: no object goes without a name.
  if (!object || !CCDeverir || name == object->FName_Cache || name.trimmed().isEmpty() || IsBeingChanged(object))
    return;
  if (auto* project = dynamic_cast<TCMProject*>(object); project && !project->FCloudProjectUUID_Cache.isEmpty()) {
    RenameProject(project, name);
    return;
  }
  const TDeverirHandle handle = object->CCHandle();
  RunListedCommand([handle, name] { return CCDeverir->renameObject(handle, name); }, ListedHolder(),
                   Translate(u"\"%1\" could not be renamed."_s).arg(object->FDisplayName_Cache),
                   RenamingText(object->FDisplayName_Cache, name), {handle});
}

// The service names the project anew; the account's projects are read again afterwards.
void TStartupScreenFrame::RenameProject(TCMProject* project, const QString& name)
{
  const TDeverirHandle cloud = project->GetCCCloud();
  const QString uuid = project->FCloudProjectUUID_Cache;
  RunListedCommand([cloud, uuid, name] { return CCDeverir->deverirSyncProjectRename(cloud, uuid, name, nullptr); },
                   ObtainCMBase(cloud, false),
                   Translate(u"The project \"%1\" could not be renamed."_s).arg(project->FDisplayName_Cache),
                   RenamingText(project->FDisplayName_Cache, name), {project->CCHandle()});
}

void TStartupScreenFrame::manageMembersMenuExecute()
{
  auto* project = dynamic_cast<TCMProject*>(FirstSelectedObject());
  if (!project)
    return;
  ExecCloudProjectMembersDialog(FParentForm ? FParentForm : this, project->GetCCCloud(), ProjectInfoOf(*project));
}

void TStartupScreenFrame::quitProjectMenuExecute()
{
  auto* project = dynamic_cast<TCMProject*>(FirstSelectedObject());
  if (!project || !CCDeverir || IsBeingChanged(project))
    return;
  if (WConfirmWarning(Translate(u"Confirm Quit"_s), Translate(u"Quit"_s), Translate(u"Are you sure to quit the project?"_s),
                      false) != mrOk)
    return;
  const TDeverirHandle cloud = project->GetCCCloud();
  const QString uuid = project->FCloudProjectUUID_Cache;
  RunListedCommand([cloud, uuid] { return CCDeverir->deverirSyncProjectQuit(cloud, uuid, nullptr); },
                   ObtainCMBase(cloud, false),
                   Translate(u"The project \"%1\" could not be quit."_s).arg(project->FDisplayName_Cache), QString(),
                   {project->CCHandle()});
}

// The core library names the group; its caption editing starts once a refresh lists it. A
// refusal is told with the service's reason.
void TStartupScreenFrame::newGroupMenuExecute()
{
  auto* project = dynamic_cast<TCMProject*>(CurrentViewBase());
  if (!project || !CCDeverir)
    return;
  const TDeverirHandle holder = project->CCHandle();
  const uint32_t formID = FParentFormID;
  const QString failure = Translate(u"No group could be added to \"%1\"."_s).arg(project->FDisplayName_Cache);
  DeverirThreadCenter->StartThread([this, formID, holder, project, failure] {
    const TDeverirHandle group = CCDeverir->addVirtualGroup(holder, VirtualGroupChartsWorkspace);
    const QString reason =
      group ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, formID, group, project, failure, reason] {
      if (!IsFormIDAlive(formID))
        return;
      if (!group) {
        WShowError(reason.isEmpty() ? failure : failure + u"\n\n"_s + reason);
        return;
      }
      FCMBaseHandleToBeRename_Main = group;
      StartRenameOfPendingHandle();
      if (FCMBaseHandleToBeRename_Main && FFetchObjectCallback)
        FFetchObjectCallback(project);
    });
  });
}

void TStartupScreenFrame::StartRenameOfPendingHandle()
{
  auto* view = qobject_cast<QAbstractItemView*>(VisibleListControl());
  if (!FCMBaseHandleToBeRename_Main || !view || !view->model())
    return;
  for (int row = 0; row < view->model()->rowCount(); ++row) {
    const QModelIndex index = view->model()->index(row, 0);
    const TObjectList* list = FObjectList.get();
    if (list && row < list->size() && list->at(row)->CCHandle() == FCMBaseHandleToBeRename_Main) {
      FCMBaseHandleToBeRename_Main = 0;
      view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      view->setCurrentIndex(index);
      view->setFocus();
      view->edit(index);
      return;
    }
  }
}

void TStartupScreenFrame::moveToGroupMenuExecute(TDeverirHandle group)
{
  const QList<TDeverirHandle> handles = HandlesOf(GetSelectedObjects());
  if (!group || handles.isEmpty() || !CCDeverir)
    return;
  RunListedCommand([handles, group] { return CCDeverir->addObjectToVirtualGroup(handles, group); }, GetCurrentProject(),
                   Translate(u"The selected objects could not be moved to the group."_s), QString(), handles);
}

void TStartupScreenFrame::excludeFromGroupMenuExecute()
{
  const QList<TDeverirHandle> handles = HandlesOf(GetSelectedObjects());
  if (handles.isEmpty() || !CCDeverir)
    return;
  RunListedCommand([handles] { return CCDeverir->removeObjectFromVirtualGroup(handles); }, GetCurrentProject(),
                   Translate(u"The selected objects could not be taken out of their group."_s), QString(), handles);
}

// The selected pending files go up in one call; what was not taken stays pending in the list,
// and the cloud's last upload result tells why.
void TStartupScreenFrame::uploadNowMenuExecute()
{
  QList<TDeverirHandle> handles;
  for (TCMBase* object : GetSelectedObjects())
    if (object->FCloudSyncStatus_Cache == CloudSyncStatusPending)
      handles.append(object->CCHandle());
  if (handles.isEmpty() || !CCDeverir)
    return;
  RunListedCommand([handles] { return CCDeverir->deverirSyncConflictUploadMultiple(handles, nullptr); }, ListedHolder(),
                   QString(), QString(), handles);
}

void TStartupScreenFrame::resolveConflictMenuExecute()
{
  ResolveConflicts(GetSelectedObjects());
  if (TCMBase* holder = ListedHolder(); holder && FFetchObjectCallback)
    FFetchObjectCallback(dynamic_cast<TCMHolder*>(holder));
}
