/*
 * Runs undo, redo, copy and paste for a workspace window against the core library. An undo opens a
 * session and marks the window busy, does the step on a worker, then queues a call that ends both
 * and asks for the old selection. The library's reports arrive separately, through
 * UndoInfoChanged, UndoBegun and UndoEnded, and set the counts behind the actions. Copy only
 * remembers handles, which paste has duplicated on a worker; while a dashboard's tab is active,
 * both go to that dashboard instead.
 */
#include "workspace/ChartsWorkspaceEditing.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormWorkerMarks.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/LibccBaseForm.h"
#include "model/CMChartsChart.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/WorkspaceWindowActions.h"

#include <QAction>

using namespace Qt::StringLiterals;

// The three functions are kept and asked again at each use, so they answer for the selection and
// tab of that moment. The actions made here are later looked up on the window by their ids, so
// they must exist before any update of their state.
TChartsWorkspaceEditing::TChartsWorkspaceEditing(TLibccBaseForm* window, std::function<TDeverirHandle()> selectedHandle,
                                                 std::function<QList<TCMChartsObject*>()> selection,
                                                 std::function<TChartsDashboardDesignForm*()> activeDashboard)
    : QObject(window), FWindow(window), FSelectedHandle(std::move(selectedHandle)), FSelection(std::move(selection)),
      FActiveDashboard(std::move(activeDashboard))
{
  NewWindowAction(FWindow, TWindowAction::acUndo, Translate(u"Undo"_s), QKeySequence(u"Ctrl+Z"_s), this,
                  [this] { Undo(false); });
  NewWindowAction(FWindow, TWindowAction::acRedo, Translate(u"Redo"_s), QKeySequence(u"Ctrl+Y"_s), this,
                  [this] { Undo(true); });
  NewWindowAction(FWindow, TWindowAction::acCopy, Translate(u"Copy"_s), QKeySequence(u"Ctrl+C"_s), this,
                  [this] { CopyObjects(); });
  NewWindowAction(FWindow, TWindowAction::acPaste, Translate(u"Paste"_s), QKeySequence(u"Ctrl+V"_s), this,
                  [this] { PasteObjects(); });
}

void TChartsWorkspaceEditing::Undo(bool redo)
{
  const TDeverirHandle service = FWindow->CSFormHandle();
  // One step at a time: a repeated Ctrl+Z does nothing while the window's mark is still set.
  if (IsCriticalThreadOpen(FWindow) || !service)
    return;
  // The edit under way ends before the undo.
  FFocusBeforeUndo = FWindow->focusWidget();
  if (FFocusBeforeUndo)
    FFocusBeforeUndo->clearFocus();
  // Read before the step runs, because the step may change the list and its selection.
  const TDeverirHandle selected = FSelectedHandle();
  CCDeverir->chartsWorkspaceFormBeginUndoSession(service);
  BeginCriticalThreadOpen(FWindow);
  // Taken here as a plain number, so that the queued call can ask about the window without
  // touching it.
  const uint32_t formID = FWindow->FormID();
  DeverirThreadCenter->StartThread([this, formID, service, redo, selected] {
    if (redo)
      CCDeverir->chartsWorkspaceFormRedo(service);
    else
      CCDeverir->chartsWorkspaceFormUndo(service);
    DeverirThreadCenter->Queue([this, formID, service, selected] {
      // Has to come first: this controller is a child of the window and is destroyed with it, so
      // neither its fields nor FWindow may be used before the check.
      if (!IsFormIDAlive(formID))
        return;
      EndCriticalThreadOpen(FWindow);
      CCDeverir->chartsWorkspaceFormEndUndoSession(service);
      if (selected)
        emit SelectRequested(selected);
    });
  });
}

void TChartsWorkspaceEditing::CopyObjects()
{
  if (TChartsDashboardDesignForm* dashboard = FActiveDashboard()) {
    dashboard->CopySelectedPageObjects();
    return;
  }
  QList<TDeverirHandle> handles;
  for (TCMChartsObject* object : FSelection())
    if (!dynamic_cast<TCMChartsUnknownObject*>(object))
      handles.append(object->CCHandle());
  // A selection with nothing to copy, empty or of unknown objects only, leaves the earlier copy in
  // place.
  if (!handles.isEmpty())
    FCopiedObjects = handles;
  UpdatePasteAction();
}

void TChartsWorkspaceEditing::PasteObjects()
{
  if (TChartsDashboardDesignForm* dashboard = FActiveDashboard()) {
    dashboard->PasteFromClipboard(false);
    return;
  }
  const TDeverirHandle service = FWindow->CSFormHandle();
  if (FCopiedObjects.isEmpty() || !service)
    return;
  // The worker gets its own list, so a new copy on the main thread can't change it midway; it
  // captures no part of this controller.
  const QList<TDeverirHandle> handles = FCopiedObjects;
  DeverirThreadCenter->StartThread(
    [service, handles] { CCDeverir->chartsWorkspaceFormDuplicateChartsObjects(service, handles); });
}

// An active dashboard counts as something to paste, whatever the clipboard holds.
bool TChartsWorkspaceEditing::CanPaste() const { return !FCopiedObjects.isEmpty() || FActiveDashboard(); }

void TChartsWorkspaceEditing::UpdatePasteAction() const
{
  FindWindowAction(FWindow, TWindowAction::acPaste)->setEnabled(CanPaste());
}

void TChartsWorkspaceEditing::UndoInfoChanged(int32_t undoCount, int32_t redoCount, bool modified)
{
  FUndoCount = undoCount;
  FRedoCount = redoCount;
  FWindow->SetCanClose(!modified);
  // During an undo only the counts and the close state are taken over. If 3 and 0 become 2 and 1
  // meanwhile, UndoEnded switches both actions on from the stored counts.
  if (FUndoBegun)
    return;
  UpdateActions(true);
  emit WorkspaceChanged();
}

void TChartsWorkspaceEditing::UndoBegun()
{
  FUndoBegun = true;
  emit UndoRunningChanged(true);
}

void TChartsWorkspaceEditing::UndoEnded()
{
  UpdateActions(true);
  // Sent before the focus is restored: a window disabled for the undo must take input again first,
  // or the isEnabled test below fails. Focus that has already gone elsewhere in the window is left
  // there.
  emit UndoRunningChanged(false);
  FUndoBegun = false;
  if (FFocusBeforeUndo && FFocusBeforeUndo->isVisible() && FFocusBeforeUndo->isEnabled() && !FWindow->focusWidget())
    FFocusBeforeUndo->setFocus();
  FFocusBeforeUndo.clear();
}

void TChartsWorkspaceEditing::UpdateActions(bool workspaceShown)
{
  FindWindowAction(FWindow, TWindowAction::acUndo)->setEnabled(workspaceShown && FUndoCount > 0);
  FindWindowAction(FWindow, TWindowAction::acRedo)->setEnabled(workspaceShown && FRedoCount > 0);
}

void TChartsWorkspaceEditing::Clear()
{
  // The actions keep their state until UpdateActions runs next.
  FUndoCount = 0;
  FRedoCount = 0;
  FUndoBegun = false;
}
