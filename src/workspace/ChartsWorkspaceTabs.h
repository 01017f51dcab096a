// The workspace window's tabs: the pinned tab of the object list and a design tab per opened
// chart, dashboard or data source, with the host where their widgets lie. The controller opens,
// finds, activates and closes the design tabs, keeps each designer's focused control across tab
// changes, and records the open tabs of a workspace to open its active one again next time. It
// reports a changed active tab, an opened dashboard and a designer's change with signals.
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TCMChartsObject;
class TChartsChartDesignForm;
class TChartsDashboardDesignForm;
class TChartsDataSourceDesignForm;
class TChartsDesignTabForm;
class TChartsDesignerHost;
class TDeverirRkSmartTabs;
class TLibccBaseForm;

class TChartsWorkspaceTabs : public QObject {
  Q_OBJECT
public:
  // The strip goes into stripParent and the dock host into dockParent (the caller lays both out);
  // window: whose form service opens the designers, which owns their tabs, and whose focus the
  // designers keep; host: what the designers may ask of the window.
  TChartsWorkspaceTabs(TLibccBaseForm* window, QWidget* stripParent, QWidget* dockParent, TChartsDesignerHost& host);

  TDeverirRkSmartTabs* Strip() const { return FStrip; }
  QWidget* DockHost() const { return plDockHost; }
  // The pinned first tab, showing page; from then on the strip reports its changes.
  void AddListTab(QWidget* page);
  int ActiveTab() const;
  // The object of the active design tab; nil on the list's tab.
  QObject* ActiveDesignTab() const;

  int FindTabIndexOfObject(TDeverirHandle handle) const;
  // Activates the object's tab, or opens a new one (ObjectKindChart, ...) for it. While the end
  // of the object's design is on its way to the core library, the object opens once the end is
  // through (its tab has gone by then), so that the end never lands on the new design.
  void OpenObject(int kind, TDeverirHandle handle);
  // Asks the core library to close the design of the tab at index; the tab goes when it says so.
  // A design whose end is already on its way is not ended again.
  void CloseForm(int index);
  // Asks the core library to close every design.
  void CloseAll();
  // Asked before every design closes: a designer with unsaved edits asks whether to save them.
  // False keeps the designs open (Cancel, or a save that runs closeAgain once taken).
  bool AskSaveAllBeforeClose(const std::function<void()>& closeAgain);
  // Asks the core library to close every design but the one of the tab at index (every design
  // for the list's tab), or the designs of the tabs right of it, the last first.
  void CloseOtherTabs(int index);
  void CloseRightTabs(int index);
  // The strip's context menu: hide the right-clicked tab, the others, those to its right, or all.
  QMenu* TabMenu() const { return PopupTab; }
  void CloseTabOfObject(TDeverirHandle handle);
  // The object left the workspace: its tab closes and an open asked for it is dropped.
  void DropObject(TDeverirHandle handle);
  // Removes every design tab at once (the workspace closes).
  void Clear();
  TChartsChartDesignForm* ChartDesignOfTab(int index) const;
  TChartsDashboardDesignForm* DashboardDesignOfTab(int index) const;
  TChartsDataSourceDesignForm* DataSourceDesignOfTab(int index) const;
  // The first data source designer of the data source among the tabs; nil for none.
  TChartsDataSourceDesignForm* DataSourceDesignOf(TDeverirHandle source) const;
  // Every data source designer among the tabs.
  QList<TChartsDataSourceDesignForm*> DataSourceDesigns() const;
  void ApplyTheme(bool dark);

  // The record of the open tabs under key, and opening the recorded active one among objects;
  // a sample workspace opens its first dashboard instead.
  void SaveOpenedTabs(const QString& key) const;
  void RestoreOpenedTabs(const QString& key, const QList<TCMChartsObject*>& objects, bool sample);
  // The names of the workspace's dashboards among objects, the compatible first, then by name.
  static QStringList ObtainDashboardList(const QList<TCMChartsObject*>& objects);

signals:
  // The active tab changed to active (0: the object list).
  void ActiveTabChanged(int active);
  // A dashboard's tab was opened (its designer makes the window's dashboard workspace).
  void DashboardTabOpened();
  // A designer's state changed: the caption and the tab marks follow.
  void DesignChanged();

private:
  // The window's tab actions (named by their TWindowAction) and the strip's menu of them.
  void CreateActions();
  // The tab a command of the menu acts on: the one the menu was shown for.
  int MenuTab(const QAction* action) const;
  // Asks the core library, on a worker, to close these designs in this order.
  void CloseDesigns(const QList<TDeverirHandle>& handles);
  // Runs end on a worker with these designs marked as ending, then, on the main thread, takes
  // the marks away and opens the objects asked for meanwhile.
  void EndDesigns(const QList<TDeverirHandle>& handles, std::function<void()> end);
  void DesignsEnded(const QList<TDeverirHandle>& handles);
  // The handles of the design tabs.
  QList<TDeverirHandle> DesignHandles() const;
  // Each designer of these objects with unsaved edits asks whether to save them; false as soon
  // as one keeps its tab open.
  bool AskSaveBeforeClose(const QList<TDeverirHandle>& handles, const std::function<void()>& closeAgain);
  TChartsDesignTabForm* OpenDesignTab(int kind, TDeverirHandle handle);
  void DockDesignForm(TChartsDesignTabForm* form);
  void CloseDesignTab(int index);
  void TabChanged();
  TChartsDesignTabForm* DesignTab(int index) const;

  TLibccBaseForm* FWindow;
  TChartsDesignerHost& FHost;
  TDeverirRkSmartTabs* FStrip;
  QWidget* plDockHost;
  QMenu* PopupTab = nullptr;
  int FPreviousActiveTab = 0;
  // Objects to the number of their design ends running on workers (a tab's own and that of all
  // tabs may meet), and the objects asked to open meanwhile, with their kind.
  QHash<TDeverirHandle, int> FEnding;
  QHash<TDeverirHandle, int> FOpenAfterEnd;
};
