/*
 * Opens the connection manager and answers what it asks of its host by running the program's own
 * dialogs and message boxes. ShowManageCloudConnections builds the editor factory, the host and
 * the window on the stack and runs the window modally. The host methods turn a dialog's outcome
 * into a handle or a yes or no, where a zero handle means nothing was created.
 */
#include "shell/ProgramManageConnectionsHost.h"

#include "shell/ConnectionDialogs.h"
#include "shell/ManageConnectionsForm.h"
#include "shell/NewConnectionPicker.h"
#include "shell/VexmoreMainForm.h"

#include "cloud/CloudProjectForm.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "forms/WDialogs.h"
#include "model/CMContext.h"

#include <QApplication>

void ShowManageCloudConnections(QWidget* owner, TDeverirHandle handleToSelect)
{
  TVexmoreMainForm* mainForm = VexmoreMainForm();
  if (!mainForm)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The host keeps a reference to this factory and the window one to the host, so the declaration
  // order matters: destruction runs in reverse.
  TConnectionDialogEditorFactory editors;
  TProgramManageConnectionsHost host(editors);
  TCMContext* context = mainForm->CMContext();
  TDeverirHandle project = 0;
  {
    // The block ends the read access before the window opens; otherwise it would be held for as
    // long as the modal window runs.
    const TCMReadAccess access(*context);
    project = context->LocalProject();
  }
  TManageConnectionsForm manager(host, project, owner);
  manager.ShowClouds(context);
  manager.PrepareShow(handleToSelect, false, false);
  // Restored before exec, or the wait cursor would stay over the open window.
  QApplication::restoreOverrideCursor();
  manager.exec();
}

TDeverirHandle TProgramManageConnectionsHost::NewConnection(QWidget* owner, TDeverirHandle project,
                                                            TDeverirHandle group)
{
  TConnectionDialogForm picker(FEditors, owner);
  picker.SetCMProject(project);
  picker.SetCMVirtualGroup(group);
  picker.PrepareShow();
  return picker.exec() == QDialog::Accepted ? picker.NewServerHandle() : 0;
}

bool TProgramManageConnectionsHost::EditConnection(QWidget* owner, TDeverirHandle server)
{
  return ExecConnectionDialog(owner, ConnectionDialogRequestOf(server, TConnectionDialogMode::Edit)) != 0;
}

TDeverirHandle TProgramManageConnectionsHost::DuplicateConnection(QWidget* owner, TDeverirHandle server,
                                                                  TDeverirHandle group)
{
  TConnectionEditorSetup copy;
  copy.Object = server;
  copy.IsDuplicate = true;
  copy.VirtualGroup = group;
  return ExecConnectionDialog(owner, ConnectionDialogRequestOfSetup(copy));
}

bool TProgramManageConnectionsHost::ConfirmDelete(QWidget*, const QString& question)
{
  return WConfirmDelete(question) == mrOk;
}

void TProgramManageConnectionsHost::ShowError(QWidget*, const QString& message) { ShowErrorBox(message); }

bool TProgramManageConnectionsHost::NewProject(QWidget* owner, TDeverirHandle cloud)
{
  TDeverirSyncManageProjectForm dialog(owner);
  dialog.PrepareShow(cloud);
  // Accepting the dialog is not enough: without a new project in it the answer is still false.
  return dialog.exec() == QDialog::Accepted && dialog.NewProject().has_value();
}

bool TProgramManageConnectionsHost::ConfirmCopy(QWidget*, const QString& question, bool& includeSubObjects)
{
  return WConfirmWithCheckBox(question, Translate(QStringLiteral("OK")),
                              Translate(QStringLiteral("Include all queries and virtual groups under this connection")),
                              includeSubObjects, false) == mrOk;
}
