// The base of every form that lives as a tab of a window: its status bar, the information
// panes the main window shows for it (the current one last), the close status the tab strip
// asks for, and whether it is a designer inside a model workspace.
//
// Main thread only.
#pragma once

#include "forms/WindowBaseForm.h"

#include <QList>

class QStatusBar;

enum TInformationPane : int {
  ipGeneral, ipProject, ipTablespaceObject, ipDDL, ipQueryBody, ipUsing, ipUsedBy, ipMemberOf, ipMembers,
  ipSnippet, ipColumnList, ipDatasetValueTypeColor, ipPrivileges, ipTableViewFieldInfo, ipPubSubInfo, ipAIAssistant
};

enum TCloseFormStatus { cfClosed, cfClosing, cfAbort };

class TDockableBaseForm : public TWindowBaseForm {
  Q_OBJECT
public:
  explicit TDockableBaseForm(QWidget* owner = nullptr);

  QStatusBar* StatusBar() const { return FStatusBar; }
  void SetStatusBar(QStatusBar* value);
  const QList<TInformationPane>& InformationPaneList() const { return FInformationPaneList; }
  TInformationPane CurrentInformationPane() const { return FInformationPaneList.last(); }
  void SetCurrentInformationPane(TInformationPane value);
  bool IsDesignFormUnderModel() const { return FIsDesignFormUnderModel; }
  virtual void SetIsDesignFormUnderModel(bool value) { FIsDesignFormUnderModel = value; }
  // Focus mode (a tab filling a whole monitor) is not built in this port.
  bool IsFocusMode() const { return false; }
  QString MainMenuCaption() const { return FMainMenuCaption; }

  // Closes the form and answers whether the close question let it go.
  bool CloseForm();
  TCloseFormStatus CloseDockableForm();
  TCloseFormStatus CloseFormStatus() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  // The close question; true lets the form close.
  virtual bool CloseQuery() { return true; }

private:
  QStatusBar* FStatusBar = nullptr;
  QString FMainMenuCaption;
  bool FIsDesignFormUnderModel = false;
  QList<TInformationPane> FInformationPaneList{ipGeneral};
};
