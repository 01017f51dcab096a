// The manage-connections window's host in the program: New opens the new-connection picker,
// which embeds the connection dialog from the editor factory; Edit and Duplicate open the
// connection dialog in its own window; the questions and errors are the program's boxes.
//
// Main thread only.
#pragma once

#include "shell/ManageConnectionsHost.h"

class QWidget;
class TConnectionEditorFactory;

// The connection manager over the saved connections and the signed-in clouds' projects, modal,
// with the object of handleToSelect selected (nil or not listed: the first row). The hidden Tools
// entry "Manage Cloud Connections" opens it while a cloud account is signed in, and a connection's
// link in a cloud activity log opens it on that connection.
void ShowManageCloudConnections(QWidget* owner, TDeverirHandle handleToSelect = 0);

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
