#include "shell/ProgramManageConnectionsHost.h"

#include "shell/ConnectionEditorHost.h"
#include "shell/NewConnectionPicker.h"

#include "core/MessageBoxes.h"
#include "forms/BaseForm.h"
#include "forms/WDialogs.h"
#include "model/CMServer.h"

#include <QVBoxLayout>

TDeverirHandle TProgramManageConnectionsHost::NewConnection(QWidget* owner, TDeverirHandle project,
                                                            TDeverirHandle group)
{
  TConnectionDialogForm picker(FEditors, owner);
  picker.SetCMProject(project);
  picker.SetCMVirtualGroup(group);
  picker.PrepareShow();
  return picker.exec() == QDialog::Accepted ? picker.NewServerHandle() : 0;
}

TDeverirHandle TProgramManageConnectionsHost::RunEditor(QWidget* owner, TDeverirHandle server, TDeverirHandle group,
                                                        bool duplicate)
{
  auto* connection = dynamic_cast<TCMServer*>(ObtainCMBase(server, true));
  if (!connection)
    return 0;
  TConnectionEditorSetup setup;
  {
    const TCMReadAccess access(*connection);
    connection->fetchProperties();
  }
  setup.ConnType = connection->GetConnType();
  setup.ServiceProvider = connection->FServiceProvider_Cache;
  setup.Object = server;
  setup.IsDuplicate = duplicate;
  setup.VirtualGroup = group;
  TBaseForm window(owner);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  TConnectionEditor* editor = FEditors.CreateEditor(&window, setup);
  if (!editor)
    return 0;
  layout->addWidget(editor);
  QObject::connect(editor, &TConnectionEditor::Saved, &window, &QDialog::accept);
  QObject::connect(editor, &TConnectionEditor::Cancelled, &window, &QDialog::reject);
  return window.exec() == QDialog::Accepted ? editor->ServerHandle() : 0;
}

bool TProgramManageConnectionsHost::EditConnection(QWidget* owner, TDeverirHandle server)
{
  return RunEditor(owner, server, 0, false) != 0;
}

TDeverirHandle TProgramManageConnectionsHost::DuplicateConnection(QWidget* owner, TDeverirHandle server,
                                                                  TDeverirHandle group)
{
  return RunEditor(owner, server, group, true);
}

bool TProgramManageConnectionsHost::ConfirmDelete(QWidget*, const QString& question)
{
  return WConfirmDelete(question) == mrOk;
}

void TProgramManageConnectionsHost::ShowError(QWidget*, const QString& message) { ShowErrorBox(message); }
