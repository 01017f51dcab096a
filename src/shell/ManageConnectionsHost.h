// What the manage-connections window asks of the program around it: the connection dialogs it
// opens and the questions and messages it shows. The window knows no dialog class; the program
// gives it a host that opens the real ones, tests give it one that records and answers.
#pragma once

#include "DeverirAbi.h"

#include <QString>

class QWidget;

class TManageConnectionsHost {
public:
  virtual ~TManageConnectionsHost() = default;

  // Opens the new-connection picker for a connection of the project, in the group when one is
  // given; the new connection's handle, nil when the user cancelled.
  virtual TDeverirHandle NewConnection(QWidget* owner, TDeverirHandle project, TDeverirHandle group) = 0;
  // Opens the connection dialog on a saved connection; true when the user saved it.
  virtual bool EditConnection(QWidget* owner, TDeverirHandle server) = 0;
  // Opens the connection dialog on a copy of a saved connection, to be saved into the group when
  // one is given; the copy's handle, nil when the user cancelled.
  virtual TDeverirHandle DuplicateConnection(QWidget* owner, TDeverirHandle server, TDeverirHandle group) = 0;
  // Asks the delete question; true when the user confirmed.
  virtual bool ConfirmDelete(QWidget* owner, const QString& question) = 0;
  // Tells the user that something did not work.
  virtual void ShowError(QWidget* owner, const QString& message) = 0;
  // Opens the new-project dialog of the cloud; true when the service created the project.
  virtual bool NewProject(QWidget* owner, TDeverirHandle cloud) = 0;
  // Asks the copy question with its check box (ticked when asked, left as the user set it); true
  // when the user confirmed.
  virtual bool ConfirmCopy(QWidget* owner, const QString& question, bool& includeSubObjects) = 0;
};
