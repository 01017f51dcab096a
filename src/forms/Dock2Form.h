// The secondary tab window: a free-standing window of its own that holds design tabs taken out
// of a workspace window or out of another secondary window. Its caption and icon are those of its
// active tab; its tab bar shows only with two or more tabs (or while another secondary window is
// dragged over it). Dragging the window by its caption over the tab strip of another secondary
// window previews a merge there; releasing it moves every tab into that strip and closes it.
// Only secondary windows register their strips for merging, so a tab that left a workspace
// window is never dropped back onto one; it goes back through TDockableBaseForm::DockForm.
//
// Main thread only.
#pragma once

#include "forms/DockableBaseForm.h"

#include <QList>
#include <QTimer>

class QAction;
class QMenu;
class TDeverirRkSmartTabs;

class TDock2Form : public TDockableBaseForm {
  Q_OBJECT
public:
  explicit TDock2Form(QWidget* owner = nullptr);
  ~TDock2Form() override;

  bool IsSecondaryWindow() const override { return true; }

  TDeverirRkSmartTabs* DeverirRkSmartTabs = nullptr;
  // Where the tab forms live.
  QWidget* PanelDockHost = nullptr;
  QWidget* plTabs = nullptr;

  void SetSmartTabsVisible(bool visible);
  // Removes the form's tab (asking the form to close first unless notClosing) and answers
  // whether it went; then no tab left closes the window, else the bar shows with two or more.
  bool DeleteTabAndCheckClose(TDockableBaseForm* form, bool notClosing);
  // Tells the other secondary windows whether to show their tab bars during a drag: the first
  // one under the cursor shows it when show is set, every other one only with two or more tabs.
  void CheckToVisibleDeverirRkSmartTabs(bool show, QPoint cursor);
  // The tab-bar visibility during a drag (the bar of a window that may take a drop).
  void ShowTabsForDrag(bool show);
  TDockableBaseForm* GetActiveTabForm() const;
  void SetWindowIcon();
  bool DeverirFormShow() const { return FDeverirFormShow; }
  bool DeverirFormDragging() const { return FDeverirFormDragging; }
  void SetDeverirFormDragging(bool dragging) { FDeverirFormDragging = dragging; }

  // The window moves while the user drags it by its caption: preview a merge into the strip
  // under the cursor. windowLeft is the window's new left edge on screen.
  void DragOver(QPoint cursor, int windowLeft);
  // The drag ended at cursor: merge every tab into the strip under it; escape cancels the merge.
  void Drop(QPoint cursor, bool escape);

  void acCloseTabExecute();
  void acCloseAllTabsExecute();
  void acCloseOtherTabsExecute();
  void acCloseRightTabsExecute();
  void acMoveToNewWindowExecute();
  void acAddToFavoritesExecute();

  QAction* acCloseTab = nullptr;
  QAction* acCloseOtherTabs = nullptr;
  QAction* acCloseRightTabs = nullptr;
  QAction* acCloseAllTabs = nullptr;
  QAction* acMoveToNewWindow = nullptr;
  QAction* acAddToFavorites = nullptr;
  QMenu* PopupMenu1 = nullptr;

  // The strip's context menu: copies of PopupMenu1's items with the states of the tab that was
  // right-clicked (popUpTab, -1 for none).
  void BuildPopupMenuItems(QMenu& menu, bool& includeTabsItems, int popUpTab);

  void ApplyTheme() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape must not close a top-level window that is a dialog underneath.
  void reject() override {}

private:
  void FormCreate();
  void CreateActions();
  void SetLocalization();
  void DeverirRkSmartTabsTabChange();
  // Asks the tab's form to close and deletes its tab when it agrees; a tab without a form goes.
  bool CloseTabAt(int index);
  void CloseTabsDownTo(int lowest, int skip);
  void SetTranslucent(bool translucent);
  void DragSettled();
  void PurgeDeadTabs();
  bool RemembersTabsOnClose() const;
  // Records the object of every tab that shows one, to be opened again at the next start.
  void RecordContinues();
  int PopUpTab() const;
  QList<TDeverirRkSmartTabs*> OtherStrips() const;

  bool FDeverirFormShow = true;
  bool FDeverirFormDragging = false;
  // Qt reports no end of a window move by the window manager: the drag ends when the window has
  // not moved for this long.
  QTimer FDragSettleTimer;
};

// The tab strips of the secondary windows, the only strips that take dropped windows, in the
// order their windows were made.
QList<TDeverirRkSmartTabs*> SecondaryTabStrips();
// The secondary windows, in the order they were made.
QList<TDock2Form*> SecondaryWindowList();
// The secondary window that holds the form, nil when none.
TDock2Form* Dock2FormOf(const QWidget* form);
