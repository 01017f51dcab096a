/*
 * Wires a start page frame to the main form by handing it closures, so that the frame itself needs
 * no knowledge of workspaces. SetupStartupScreenForCharts installs captions and callbacks first,
 * then sets the parent and calls PrepareShow, and last subscribes the page to list changes until
 * it is destroyed. Lists, counts, comparisons and thumbnails are asked of the main form when a
 * callback runs. Listed workspaces open through RequestWorkspace; picked and dropped files go
 * through OpenStartupWorkspaceForm.
 */
#include "shell/StartupScreenHost.h"

#include "core/CustomDropTarget.h"
#include "core/Localization.h"
#include "model/CMChartsWorkspace.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMFile.h"
#include "model/CMProject.h"
#include "shell/ProgramManageConnectionsHost.h"
#include "shell/ShellWorkspaceRequests.h"
#include "shell/StartupScreenFrame.h"
#include "shell/VexmoreMainForm.h"
#include "theme/ThemePalette.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The columns of the workspace lists, at 96 pixels per inch: each column's tag is its workspace
// column. showPath and showUsers say whether the path and the two users have columns.
QList<TListColumn> WorkspaceColumns(bool showPath, bool showUsers)
{
  // Name stays first whatever the flags, because a row shows it as its caption and not among its
  // further values.
  QList<TListColumn> columns = {{Translate(u"Name"_s), 200, workspaceName}};
  if (showPath)
    columns.append({Translate(u"Path"_s), 250, workspacePath});
  columns.append({Translate(u"Created Date"_s), 130, workspaceCreatedDate});
  columns.append({Translate(u"Modified Date"_s), 130, workspaceModifiedDate});
  if (showUsers) {
    columns.append({Translate(u"Created User"_s), 130, workspaceCreatedUser});
    columns.append({Translate(u"Modified User"_s), 130, workspaceModifiedUser});
  }
  return columns;
}

// The values of a workspace's row in the order of its columns (WorkspaceColumns).
QStringList WorkspaceRowValues(TCMFile& workspace, bool showPath, bool showUsers)
{
  // The name is left out, since the row's Caption holds it. With showPath set and showUsers clear
  // there are four columns and three values here: path, created, modified. Both flags must match
  // those given to WorkspaceColumns, or the values slip under the wrong headings.
  QStringList values;
  if (showPath)
    values.append(workspace.FPath_Cache);
  values.append(workspace.getDetailViewValue(loChartsCreateTime));
  values.append(workspace.getDetailViewValue(loChartsUpdateTime));
  if (showUsers) {
    values.append(workspace.getDetailViewValue(loChartsCreatedUser));
    values.append(workspace.getDetailViewValue(loChartsModifiedUser));
  }
  return values;
}

} // namespace

bool IsWorkspaceFileDrop(TCustomDropTarget* target)
{
  // The empty list needs its own test: all_of is true for an empty range, so a drop without files
  // would pass.
  if (!target || target->Files.isEmpty())
    return false;
  return std::all_of(target->Files.begin(), target->Files.end(), [](const QString& file) {
    // suffix() is the text after the last dot: "plan.v2.QBI" gives "QBI" and passes,
    // "plan.qbi.bak" gives "bak" and makes the whole drop fail.
    const QString suffix = QFileInfo(file).suffix();
    return suffix.compare(u"qbi"_s, Qt::CaseInsensitive) == 0 || suffix.compare(u"qcharts"_s, Qt::CaseInsensitive) == 0;
  });
}

// The patterns stay outside Translate, so no translation can change which files the dialog lists.
QString WorkspaceFileFilter() { return Translate(u"BI Workspace Files"_s) + u" (*.qbi *.qcharts)"_s; }

QString ChooseWorkspaceFileWithDialog(QWidget* parent)
{
  return QFileDialog::getOpenFileName(parent, Translate(u"Open Workspace"_s), QString(), WorkspaceFileFilter());
}

void SetupStartupScreenForCharts(TStartupScreenFrame* frame, TVexmoreMainForm* mainForm, const TStartupScreenHost& host)
{
  frame->SetCMContext(mainForm->CMContext());
  frame->SetObjectCaption(Translate(u"BI Workspace"_s), Translate(u"BI Workspaces"_s));
  frame->SetDeleteObjectCaption(Translate(u"Delete Workspace"_s));
  // Copied into a local of its own so the closures can hold it by value: they run long after this
  // call, when the host reference may no longer be valid.
  const auto choose = host.ChooseWorkspaceFile ? host.ChooseWorkspaceFile : ChooseWorkspaceFileWithDialog;
  QWidget* parent = host.ParentForm;
  frame->SetupOpenObjectCallback(Translate(u"Open Workspace"_s), [choose, parent](TCMBase* object) {
    // Anything but a workspace is no file to open: the user picks one instead.
    auto* workspace = dynamic_cast<TCMChartsWorkspace*>(object);
    // The cast also gives null for a null object, so a call without any object ends in the file
    // dialog too.
    if (!workspace) {
      OpenStartupWorkspaceForm(choose(parent));
      return;
    }
    // A cloud workspace opens as its object even with a local copy's path; a local one by its
    // path, so that a window already showing that file comes forward instead.
    RequestWorkspace({workspace->FIsCloudObject_Cache ? QString() : workspace->FPath_Cache, workspace->CCHandle(), 0});
  });
  // Also runs after the page's menu commands, to read the changed holder again. A holder that is
  // neither cloud nor project fetches nothing.
  frame->SetupFetchObjectCallback([mainForm](TCMHolder* holder) {
    if (auto* cloud = dynamic_cast<TCMCloud*>(holder))
      mainForm->fetchProject(cloud);
    else if (auto* project = dynamic_cast<TCMProject*>(holder))
      mainForm->fetchWorkspace(project);
  });
  frame->SetupShowConnectionCallback(
    [frame](TCMBase* connection) { ShowManageCloudConnections(frame->window(), connection->CCHandle()); });
  frame->SetupObtainObjectListCallback(
    u"DEVERIR_CLOUD_WORKSPACE_NO_ITEM"_s, Translate(u"No BI workspaces"_s),
    [mainForm](TCMBase* holder, const TStartupScreenFrame::TObjectFilter& filter) -> std::unique_ptr<QList<TCMBase*>> {
      // The root context lists clouds. For other holders the getters are tried in turn, and a null
      // result means "not mine, ask the next"; an empty but non-null list ends the search. The
      // last getter's answer is returned even when null.
      if (holder == mainForm->CMContext())
        return mainForm->getCloudList(filter);
      if (auto projects = mainForm->getProjectList(holder, filter))
        return projects;
      if (auto list = mainForm->getVirtualGroupAndWorkspaceList(holder, filter))
        return list;
      return mainForm->getWorkspaceList(holder, filter);
    });
  frame->SetupObtainObjectCountCallback([mainForm](TCMBase* holder) { return mainForm->getWorkspaceCount(holder); });
  frame->SetupObtainRecentObjectListCallback(
    [mainForm](const TStartupScreenFrame::TObjectFilter& filter) { return mainForm->getRecentChartsList(filter); });
  frame->SetupInitObjectInfoItemCallback([](TListRow& row, TCMBase* object, bool showPath, bool showUsers) {
    row.Caption = object->FDisplayName_Cache;
    row.ImageIndex = object->GetImageIndex();
    row.Data = object;
    // Objects of other types, such as groups, get a caption and an image but no further values.
    if (auto* workspace = dynamic_cast<TCMChartsWorkspace*>(object))
      row.SubItems = WorkspaceRowValues(*workspace, showPath, showUsers);
  });
  frame->SetupInitColumn([frame](QList<TListColumn>& columns, bool showPath, bool showUsers) {
    // The widths are rebuilt from the unscaled constants on each call, so scaling never piles up
    // on an already scaled width.
    columns = WorkspaceColumns(showPath, showUsers);
    for (TListColumn& column : columns)
      column.Width = ScaleValue(frame, column.Width);
  });
  frame->SetupObtainSortColumnCallback([](const TListColumn& column, bool descending) {
    // The tag was set from the same enum in WorkspaceColumns, so casting it back is valid for the
    // columns built there.
    return TVexmoreMainForm::getWorkspaceColumnCompareFunc(TWorkspaceColumn(column.Tag), descending);
  });
  frame->SetupObtainSortColumnKeyCallback([](int tag) { return TVexmoreMainForm::getWorkspaceColumnKey(tag); });
  frame->SetupObtainSortColumnTagCallback([](const QString& key) {
    const TWorkspaceColumn column = TVexmoreMainForm::getWorkspaceColumn(key);
    // The page works with plain int tags, so an unrecognised key is reported as -1 and not as the
    // enum's workspaceNone.
    return column == workspaceNone ? -1 : int(column);
  });
  frame->SetupObtainInfoTipCallback([](TCMBase* object) {
    QString tip = object->FDisplayName_Cache;
    auto* workspace = dynamic_cast<TCMChartsWorkspace*>(object);
    if (!workspace)
      return tip;
    // A local workspace's tip has three lines: name, path and modification time. A cloud one has
    // two, with the modifying user in brackets after the time and no path.
    const bool cloud = workspace->FIsCloudObject_Cache;
    if (!cloud)
      tip += u"\r\n"_s + Translate(u"Path"_s) + u": "_s + workspace->FPath_Cache;
    tip += u"\r\n"_s + Translate(u"Last Modified"_s) + u": "_s + workspace->getDetailViewValue(loChartsUpdateTime);
    if (cloud)
      tip += u" ("_s + workspace->getDetailViewValue(loChartsModifiedUser) + u')';
    return tip;
  });
  frame->SetupObtainSnapshotCallback([mainForm](TCMBase* object, int width, int height, qreal ratio) {
    return mainForm->getSnapshot(object, width, height, ratio);
  });
  // The sign-in entry carries no action of its own. The sample entry passes the same handler
  // twice, for the entry and for its "Open" button.
  QList<TIntroInfo> intro = {
    {u"INTRO_OPEN_CHARTS"_s, [choose, parent] { OpenStartupWorkspaceForm(choose(parent)); },
     Translate(u"Open an existing workspace"_s), nullptr, QString()},
    {u"INTRO_CLOUD_ONPREM"_s, nullptr, Translate(u"Sign in Deverir Cloud or On-Prem server to collaborate"_s), nullptr,
     QString()},
    {u"INTRO_WORKSPACE_SAMPLE"_s, host.OpenSample, Translate(u"View our sample workspace"_s), host.OpenSample,
     Translate(u"Open"_s)},
  };
  frame->SetupIntroInfo(intro);
  frame->SetupDropTargetIsValidCallback(IsWorkspaceFileDrop);
  frame->SetupDropFilesCallback([](const QStringList& files) {
    for (const QString& file : files)
      OpenStartupWorkspaceForm(file);
  });
  frame->SetParentForm(host.ParentForm, host.ParentFormID);
  // Comes after the callbacks above, so that they are in place when the page prepares its lists.
  frame->PrepareShow();
  // The page follows the shared lists while both live: a workspace opened in this run joins the
  // recent items at once.
  mainForm->registerObjectListChangeCallback(
    frame, [frame](TCMBase* holder, TGroupName group) { frame->ObjectListChanged(holder, group); });
  // The registered closure holds a bare frame pointer, so it must go when the frame does. By the
  // time destroyed is emitted the frame's own part is already torn down, hence the pointer is only
  // passed on and not used here. With mainForm as the context object, Qt drops this connection if
  // the main form dies first.
  QObject::connect(frame, &QObject::destroyed, mainForm,
                   [mainForm, frame] { mainForm->removeObjectListChangeCallback(frame); });
}
