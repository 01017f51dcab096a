// The tab strip of the program's windows. Each tab's object is the widget shown under the
// strip: activating a tab shows its widget and hides the others. A tab dragged out of the
// strip floats its form into a new window; a window moved over another strip shows a
// placeholder tab there and docks its forms on the drop. The windows themselves (floating,
// docking, the registry of strips) belong to the host, which the strip reaches through
// OnFormFloat and OnFormDock.
//
// Main thread only.
#pragma once

#include "theme/SmartTabStrip.h"

#include <QPointer>
#include <QTimer>

class QAction;
class QMenu;

class TDeverirRkSmartTabs : public TSmartTabStrip {
  Q_OBJECT
public:
  explicit TDeverirRkSmartTabs(QWidget* parent = nullptr);

  // Where dropped forms dock, and the bar under the strip that takes the active tab's colour.
  QPointer<QWidget> DockSiteControl;
  QPointer<QWidget> TabsColorBottomPanel;
  // The window being moved over this strip, set by that window.
  QPointer<QWidget> DraggingDeverirForm;
  bool AllowTabUndock = true;
  bool CanMouseMiddleClick = true;
  // Set by a host around its close-tab command from the keyboard.
  bool CloseTabByShortcut = false;
  // Deleting the active tab first activates tab 0, once.
  bool SwitchBackToObjectsTab = false;
  bool DraggingForm() const { return FDraggingForm; }

  // Items the host puts first in the strip's context menu; includeTabsItems adds the tabs.
  std::function<void(QMenu& menu, bool& includeTabsItems)> OnCustomPopupMenuItems;
  // The form leaves its window (of which it reuses the size) for a new window at topLeft in
  // screen coordinates; answers that window, or nothing when the host made none.
  std::function<QWidget*(QWidget* form, QWidget* oldWindow, QPoint topLeft)> OnFormFloat;
  // The form docks into the dock site.
  std::function<void(QWidget* form, QWidget* dockSite)> OnFormDock;

  // Which tab objects are forms that may float; the window that holds the strip sets it (IsBaseForm).
  // Unset, none may.
  std::function<bool(QObject*)> IsForm;

  // The strip's colours in the dark or the light theme; the theme dispatch calls it.
  void ApplyTheme(bool dark);

  // The default tab-change handler: shows the active tab's widget and hides the others.
  void ShowActiveTab(TTabChangeSender sender);
  void DeleteTab(int index) override;

  // Is the window, being moved by the user, over this strip? tabExist: it already has a
  // placeholder tab here, so the whole strip counts, not only the tab band.
  bool IsControlOver(QWidget* window, bool tabExist, QPoint cursor);
  // The drag-over protocol that a moving window follows: over (with the placeholder's colour,
  // 0 for the default, and the window's left edge on screen), leave, drop.
  // cursor is the mouse position on screen.
  void TabDragOver(TColor color, int windowLeft, QPoint cursor);
  void TabDragLeave();
  void TabDrop();
  bool ShowFormTimerActive() const { return FShowFormTimer.isActive(); }

protected:
  void TabChanged(TTabChangeSender sender) override;
  bool HasPopupMenu() const override { return true; }
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void Undock(QPoint cursor);
  void ShowFormTimerTimer();
  void MiddleClick(int x, int y);
  QWidget* ActiveTabWidget() const;
  QWidget* ParentForm() const { return window(); }
  int TabOfObject(const QObject* object) const;

  QTimer FShowFormTimer;
  int FOriginalActiveTab = 0;
  int FOffsetBetweenMouseTabX = 0;
  int FOffsetBetweenMouseTabY = 0;
  bool FDragFromNavTabs = false;
  bool FDraggingForm = false;
  QPointer<QMenu> FPopupMenu;
};

// A copy of the item for a strip's context menu, with its caption, picture, states and
// shortcut; popUpTab is the tab it is for (-1 for none). Triggering it is the caller's.
QAction* AddTabMenuItemCopy(QMenu& menu, const QAction* item, int popUpTab);
