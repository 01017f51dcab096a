// The workspace window's menus: the menu bar (File, View, Window and Help; Edit and Tools stay
// hidden, their keys still work), filled each time the user enters it from the state of the
// window's controllers, and the object list's context menu, rebuilt at each popup. The controller
// owns the menus and the commands that only they offer: opening a Deverir URI, clearing the cached
// passwords of the workspace or of the selected object, and going to a start page.
//
// Threads: main thread; the password commands run on workers that touch nothing of the window.
#pragma once

#include "DeverirAbi.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class TCMChartsWorkspace;
class TChartsWorkspaceEditing;
class TChartsWorkspaceHelp;
class TChartsWorkspaceObjectList;
class TChartsWorkspaceOpening;
class TChartsWorkspacePrinting;
class TChartsWorkspaceTabs;
class TStartupScreenFrame;
class TWindowBaseForm;
class QWidget;

// What the menus show and act on: the window's other controllers.
struct TChartsWorkspaceMenuParts {
  TChartsWorkspaceOpening& Opening;
  TChartsWorkspaceObjectList& Objects;
  const TChartsWorkspaceTabs& Tabs;
  TChartsWorkspacePrinting& Printing;
  const TChartsWorkspaceEditing& Editing;
  TChartsWorkspaceHelp& Help;
  // No workspace shows.
  std::function<bool()> IsStartPageShown;
  // The start page; nil before the window made it.
  std::function<TStartupScreenFrame*()> StartPage;
  // The workspace the window shows; nil for none.
  std::function<TCMChartsWorkspace*()> OpenWorkspace;
};

class TChartsWorkspaceMenus : public QObject {
  Q_OBJECT
public:
  // window: whose actions the menus hold (named by their TWindowAction) and whose form service the
  // commands use; the menu bar is the window's child, for the window to lay out.
  TChartsWorkspaceMenus(TWindowBaseForm* window, TChartsWorkspaceMenuParts parts);

  QMenuBar* MenuBar() const { return FMenuBar; }
  QMenu* ListMenu() const { return PopupMain; }
  // Enables, checks and fills the entries for the window's state as the user enters a menu.
  void EnterMenuLoop();
  // The list's menu for the object selected: design it, or clear its passwords.
  void FillListMenu();

private:
  void CreateActions();
  void CreateMenuBar();
  void ConnectListViews();
  void FillOpenRecentMenu();
  void FillViewMenu(bool workspace);
  void FillListViewEntries();
  void FillStartPageViewEntries(TStartupScreenFrame& page);
  void FillSortMenu(QMenu* sort);
  void FillStartPageSortMenu(QMenu* sort, TStartupScreenFrame& page);
  void OpenCloudWorkspace();
  void OpenURI();
  void ClearAllPasswords();
  void RereadSourceTrees();
  void ClearPasswords();

  TWindowBaseForm* FWindow;
  TChartsWorkspaceMenuParts FParts;
  QMenuBar* FMenuBar = nullptr;
  QMenu* FFileMenu = nullptr;
  QMenu* FOpenRecentMenu = nullptr;
  QMenu* FViewMenu = nullptr;
  QMenu* FWindowMenu = nullptr;
  QMenu* PopupMain = nullptr;
  // The start page's view entries: its panes and its list's two views.
  QAction* FShowViewTarget = nullptr;
  QAction* FShowInfoPane = nullptr;
  QAction* FStartListView = nullptr;
  QAction* FStartGridView = nullptr;
  bool FIsOpeningURIDialog = false;
};
