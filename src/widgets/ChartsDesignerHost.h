// What a designer tab (a chart's or a dashboard's) may ask of the window that hosts it. The window
// hands each designer it makes one host; the designer asks through it for the window's actions,
// for another object's designer and for its own tab to close, and reports back through its own
// Qt signals (ControlChange when one of its controls changed the object). A designer includes
// nothing of the window, and a test hosts a designer with a small host of its own.
//
// Main thread only.
#pragma once

#include "forms/ChartsFormSessionInfo.h"

#include "DeverirAbi.h"
#include "dv.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QWidget;
class THintPopoverManager;
class TQueryTextEditor;

// The kinds of object a workspace window designs, each in a tab of its own.
enum class TChartsDesignKind { DataSource, Chart, Dashboard };

namespace WindowActions {
Q_NAMESPACE
// The window-wide actions of a workspace window, which its menus, its designers and its tests
// name by this enum (the action's object name is the enumerator's name).
enum class TWindowAction {
  acSave,
  acSaveAs,
  acSaveToFile,
  acSaveToDeverir,
  acOpenLocalWorkspace,
  acOpenSampleWorkspace,
  acOpenCloudWorkspace,
  acOpenURI,
  acCloseWorkspace,
  acClose,
  acUndo,
  acRedo,
  acCopy,
  acPaste,
  acListView,
  acGridView,
  acShowRightPanel,
  acSortAscending,
  acSortDescending,
  acCloseActiveTab,
  acCloseAllTabs,
  acCloseTab,
  acCloseOtherTabs,
  acCloseRightTabs,
  acDeleteTab,
  acDuplicateTab,
  acRenameTab,
  acNextWindow,
  acOpenSelected,
  acSearch,
  acClearAllRecents,
  acClearAllPasswords,
  acOptions,
  acStartupScreen,
  acPrint,
  acPrintPDF,
  acPrintJPG,
  acPrintPNG,
  acPrintSVG,
  acHelp,
  acWhatsNew,
  acShowShortcutsSheet,
  acCustomerCenter,
  acFeedback,
  acCheckUpdate,
  acAbout,
  acSwitchTheme,
  acManageCloudConnections,
};
Q_ENUM_NS(TWindowAction)
} // namespace WindowActions
using WindowActions::TWindowAction;

// The object name of a window action: the enumerator's name ("acSave").
QString WindowActionName(TWindowAction action);

// What a chart designer hands over to present its chart: the chart, the dashboard that presents
// it (the chart's DashboardForPresent) with its page and the dashboard library's dashboard, the
// workspace's form service, and what the presentation window asks before it closes.
struct TChartDashboardPresentation {
  TDeverirHandle Chart = 0;
  TDeverirHandle Dashboard = 0;
  TDeverirHandle Diagram = 0;
  TDeverirHandle DVDashboard = 0;
  TDeverirHandle WorkspaceDesignFormHandle = 0;
  std::function<void(bool& CanClose)> CloseQuery;
};

class TChartsDesignerHost {
public:
  virtual ~TChartsDesignerHost() = default;
  // The window's action; nil when the window has none of that kind.
  virtual QAction* WindowAction(TWindowAction action) const = 0;
  // Shows the designer of another object of the workspace: its tab when open, else a new one.
  virtual void OpenObjectDesigner(TChartsDesignKind kind, TDeverirHandle object) = 0;
  // Closes the designer tab of the object once the command that asked has returned (the tab
  // holds that command).
  virtual void CloseObjectDesigner(TDeverirHandle object) = 0;
  // Shows the folder that holds the file in the desktop's file manager; false when nothing on
  // this desktop opens folders.
  virtual bool OpenContainingFolder(const QString& file);
  // The box for a query's SQL in parent: a plain text box unless the window has the script
  // editor to give.
  virtual std::unique_ptr<TQueryTextEditor> CreateQueryTextEditor(QWidget* parent);
  // The workspace's parameters in parent, to be shown beside the query editor: double-clicked or
  // dragged, a parameter goes into the editor. Nil when the window has no parameters to show.
  virtual QWidget* CreateParameterPane(QWidget* parent, TQueryTextEditor& editor);
  // The window's one-time hints, which the designer and its dialogs add theirs to; nil shows none.
  virtual THintPopoverManager* HintPopoverManager();
  // Whether the used-by lists show every object once in a flat list rather than as a tree: the
  // window's choice, shared by its tabs. A host without a window keeps it itself, flat at first.
  virtual bool IsFlattenTree() const;
  virtual void SetIsFlattenTree(bool value);
  // The workspace's dashboards sorted by name, each with its handle; none for a host without a
  // window.
  virtual QList<QPair<QString, TDeverirHandle>> ObtainDashboardList() const;
  // The modal dialog through which a data source gains connections (the core library adds them);
  // the servers it already has are shown checked. False when the window has no such dialog.
  virtual bool AddDataSourceConnections(QWidget* owner, TDeverirHandle service, TDeverirHandle dataSource,
                                        const QList<TDeverirHandle>& checkedServers);
  // The connection dialog, modal, on a prepared copy of a connection (its kind and provider its
  // own): saving puts a copy of it among the saved connections. False when the window has none.
  virtual bool EditDuplicatedConnection(QWidget* owner, TDeverirHandle prepared);
  // The modal dialog through which one of a data source's connections is edited in place (the
  // core library remembers its settings first, and once they are saved the data source reads it
  // on them); the data source's connections are the checked ones. edited tells whether the saved
  // settings were taken. False when the window has no such dialog.
  virtual bool EditDataSourceConnection(QWidget* owner, TDeverirHandle dataSource, TDeverirHandle server,
                                        const QList<TDeverirHandle>& checkedServers, bool& edited);
  // The modal picker of a connection to take the place of one of a data source's connections:
  // chosen is the picked connection, nil when the user cancelled. False when the window has no
  // such picker.
  virtual bool SelectAnotherConnection(QWidget* owner, TDeverirHandle service, TDeverirHandle server,
                                       TDeverirHandle& chosen);
  // A connection was closed on a data source designer's request (before its password, file or
  // kind changes): every data source designer of the window shows it closed. A host without a
  // window has no other designers to tell.
  virtual void CloseConnectionInAllDataSourceForms(TDeverirHandle server);
  // The program's presentation window over the chart's presenting dashboard, owned by owner,
  // prepared and not shown yet; the core library begins the presentation on the chart. Nil when
  // the window presents nothing.
  virtual QWidget* CreateChartPresentation(QWidget* owner, const TChartDashboardPresentation& presentation);
  // The order a new dashboard designer's object list starts in, and the user's choice of another
  // order, which the window is told of (it keeps its own order for the tabs it opens later).
  virtual TDVDashboardObjectListSortBy DashboardObjectListSortBy() const;
  virtual void SetDashboardObjectListSortBy(TDVDashboardObjectListSortBy sortBy);
  // The memory of the sizes and grid columns of the dialogs a designer opens, kept while the
  // window lives. A host without a window keeps its own.
  virtual TChartsFormSessionInfoSaveLoadManager& ChartsFormSessionInfoSaveLoadManager();

private:
  bool FIsFlattenTree = true;
  TChartsFormSessionInfoSaveLoadManager FFormSessionInfo;
};
