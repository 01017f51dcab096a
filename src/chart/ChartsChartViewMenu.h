// The chart view's right-click menu: over a mark, the entries the core library describes for it
// (a colour entry asks for its colour first, in the colour picker with the workspace's
// palettes); beside the marks, the view's own commands. The controller owns the menu, made as a
// child of the tab so that it goes with it; the tab gives the form service and its commands
// through TChartsChartViewMenuHost. Main thread only.
#pragma once

#include "DeverirAbi.h"
#include "core/ColorRoutines.h"

#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QWidget;

class TChartsChartViewMenuHost {
public:
  virtual ~TChartsChartViewMenuHost() = default;
  // The workspace's form service, which runs the menu's entries.
  virtual TDeverirHandle ViewMenuService() const = 0;
  // The view's own commands, in the order the menu offers them.
  virtual QList<QAction*> ViewMenuCommands() = 0;
};

class TChartsChartViewMenu : public QObject {
  Q_OBJECT
public:
  // The menu and the colour picker are children of tab.
  TChartsChartViewMenu(TChartsChartViewMenuHost& host, QWidget* tab);

  // Pops the menu up at at (global): over a mark the menu of the core library's context for it,
  // nothing when that context is nil or has no entries; beside the marks the view's commands.
  void Popup(const QPoint& at, bool overMark, TDeverirHandle markContext);

private:
  // Runs an entry of a mark's menu; a colour entry asks for its colour first.
  void Run(TDeverirHandle action);
  // The modal colour choice of a colour entry: true when the colour picked differs.
  bool PickColor(TColor& color);

  TChartsChartViewMenuHost& FHost;
  QWidget* FTab = nullptr;
  QMenu* FMenu = nullptr;
};
