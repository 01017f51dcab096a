// The manage-connections window's host in the program: New opens the new-connection picker,
// which embeds the connection dialog from the editor factory; Edit and Duplicate open the
// connection dialog in its own window; the questions and errors are the program's boxes.
//
// Main thread only.
#pragma once

#include "shell/ManageConnectionsHost.h"

class TConnectionEditorFactory;

class TProgramManageConnectionsHost : public TManageConnectionsHost {
public:
  explicit TProgramManageConnectionsHost(TConnectionEditorFactory& editors) : FEditors(editors) {}

  TDeverirHandle NewConnection(QWidget* owner, TDeverirHandle project, TDeverirHandle group) override;
  bool EditConnection(QWidget* owner, TDeverirHandle server) override;
  TDeverirHandle DuplicateConnection(QWidget* owner, TDeverirHandle server, TDeverirHandle group) override;
  bool ConfirmDelete(QWidget* owner, const QString& question) override;
  void ShowError(QWidget* owner, const QString& message) override;
  bool NewProject(QWidget* owner, TDeverirHandle cloud) override;
  bool ConfirmCopy(QWidget* owner, const QString& question, bool& includeSubObjects) override;

private:
  TConnectionEditorFactory& FEditors;
};
