// Editing the workspace window's workspace: undo and redo of the core library's history, and
// copying the selected charts and dashboards to paste them as duplicates, or, while a dashboard's
// tab is active, the selected objects of its page through the clipboard. The controller owns the
// Undo, Redo, Copy and Paste actions, the undo history's counts as the core library reports them,
// and the copied objects; it tells the window when an undo runs and when the workspace changed.
//
// Threads: main thread. Undo, redo and paste run on workers; the step that comes back after an
// undo first asks IsFormIDAlive.
#pragma once

#include "DeverirAbi.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class TCMChartsObject;
class TChartsDashboardDesignForm;
class TLibccBaseForm;

class TChartsWorkspaceEditing : public QObject {
  Q_OBJECT
public:
  // window: whose form service edits, and whose actions and worker marks these are; selectedHandle
  // answers the object of the list's first selected row (0 for none), selection its selected
  // objects, top to bottom, activeDashboard the designer of the active tab when it is a dashboard's.
  TChartsWorkspaceEditing(TLibccBaseForm* window, std::function<TDeverirHandle()> selectedHandle,
                          std::function<QList<TCMChartsObject*>()> selection,
                          std::function<TChartsDashboardDesignForm*()> activeDashboard);

  // Undoes or redoes the last step of the history; the selection stays on its object.
  void Undo(bool redo);
  // The copy of list objects is private to this window: nothing goes to the system clipboard. A
  // dashboard's tab copies the selected objects of its page to the clipboard instead.
  void CopyObjects();
  // The copied objects are duplicated into the workspace; on a dashboard's tab the clipboard is
  // pasted onto its page.
  void PasteObjects();
  const QList<TDeverirHandle>& CopiedObjects() const { return FCopiedObjects; }
  // Whether Paste has something to do now.
  bool CanPaste() const;
  // Paste, its key included, is on while it has something to do: the window calls this when its
  // active tab changes or a menu opens, and a copy calls it.
  void UpdatePasteAction() const;

  // The core library's history: its counts and whether the workspace holds changes.
  void UndoInfoChanged(int32_t undoCount, int32_t redoCount, bool modified);
  void UndoBegun();
  void UndoEnded();
  // Undo and Redo follow the counts while a workspace shows, and are off otherwise.
  void UpdateActions(bool workspaceShown);
  // The history is gone (the workspace closes).
  void Clear();

signals:
  // An undo or redo runs (true) or ended: the window takes no input meanwhile.
  void UndoRunningChanged(bool running);
  // The workspace changed: the caption and the tab marks follow.
  void WorkspaceChanged();
  // The list is to select the object again after an undo.
  void SelectRequested(TDeverirHandle object);

private:
  TLibccBaseForm* FWindow;
  std::function<TDeverirHandle()> FSelectedHandle;
  std::function<QList<TCMChartsObject*>()> FSelection;
  std::function<TChartsDashboardDesignForm*()> FActiveDashboard;
  QList<TDeverirHandle> FCopiedObjects;
  int32_t FUndoCount = 0;
  int32_t FRedoCount = 0;
  bool FUndoBegun = false;
  // Where the keys went before an undo took the focus; they go back there once the window takes
  // input again (a dashboard page's own keys, F5 among them, need its view focused).
  QPointer<QWidget> FFocusBeforeUndo;
};
