// Printing and exporting the chart or dashboard of the workspace window's active design tab, and
// the dashboard library's workspace events of the window. The core library renders and writes the
// output; the window's printing controller picks the object, asks whether it can be printed, asks
// the user for a file name and hands both over. Dashboards print when the core library says they
// can. An export ends with its file written whole or with a message saying why it was not.
//
// Threads: the printability test and the output run on workers; the save dialog runs on the main
// thread while the worker that asked waits for it. Steps that come back check the window's form id.
#pragma once

#include "engine/CMChartsTypes.h"
#include "widgets/ChartsDesignerHost.h"

#include "DeverirAbi.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;
class TChartsDashboardDesignForm;
class TChartsWorkspaceDesignForm;
class TChartsDesignTabForm;
class TDVWorkspace;
class TLibccBaseForm;

enum TPrintOutputFormat { pfJPG, pfPDF, pfPNG, pfSVG, pfPrinter };

// The save dialog of a file format: its default extension, its filter (display text, "|", the
// pattern) and the proposed file name.
struct TPrintSaveDialogSetup {
  QString DefaultExt;
  QString Filter;
  QString FileName;
};

TCMChartsPrintType PrintTypeOf(TPrintOutputFormat format);
// The dialog of a file format for a tab captioned caption; nothing for the printer.
std::optional<TPrintSaveDialogSetup> PrintSaveDialogSetup(TPrintOutputFormat format, const QString& caption);

// Shows the save dialog; the chosen path, or nothing on Cancel. Tests put their own in place.
using TPrintFileNameChooser =
  std::function<std::optional<QString>(QWidget* parent, const TPrintSaveDialogSetup& setup)>;
void SetPrintFileNameChooser(TPrintFileNameChooser chooser);

// The chart or dashboard of the active tab of a workspace or secondary window; 0 for any other tab.
TDeverirHandle PrintableObjectOfWindow(QWidget* window);
// The window's printing controller prints or exports its active tab's chart or dashboard.
void InternalPrint(TChartsWorkspaceDesignForm* window, TPrintOutputFormat format);

// The workspace window's printing and export: the Print and Export To actions (named by their
// TWindowAction and added to the window, where the window's Action() finds them), their entries in
// the File menu, shown while a chart or dashboard tab is active, and the Ctrl+P key.
class TChartsWorkspacePrinting : public QObject {
  Q_OBJECT
public:
  // window: whose form service prints and whose actions these are; activeTab: the object of the
  // window's active design tab; isWorkspaceShown: Ctrl+P prints only while a workspace shows.
  TChartsWorkspacePrinting(TLibccBaseForm* window, std::function<QObject*()> activeTab,
                           std::function<bool()> isWorkspaceShown);

  // The separator, Print... and the Export To submenu at the end of fileMenu.
  void AddMenuEntries(QMenu* fileMenu);
  // Shows the entries for the active tab; a dashboard exports its current page as a picture.
  void UpdateEntries();
  // Prints or exports the active tab's chart or dashboard; nothing for any other tab. An object
  // that cannot be printed yet, or an export whose file is not written whole, is reported in a
  // message that names the object (and the file) and says why.
  void Print(TPrintOutputFormat format);

private:
  QAction* NewPrintAction(TWindowAction id, const QString& caption, TPrintOutputFormat format);
  // The chart or dashboard designer tab that is active; nil for any other tab.
  TChartsDesignTabForm* PrintableTab() const;
  // The window's action of id; the controller made every one it asks for.
  QAction* PrintAction(TWindowAction id) const { return FActions.value(int(id)); }

  TLibccBaseForm* FWindow;
  std::function<QObject*()> FActiveTab;
  std::function<bool()> FIsWorkspaceShown;
  QHash<int, QAction*> FActions;
  QAction* FPrintSeparator = nullptr;
  QAction* FPrintAsItem = nullptr;
};

// The dashboard designer of the active tab of the active window when that window is the given
// workspace window or a secondary window; nil otherwise.
TChartsDashboardDesignForm* ObtainActiveDashboardDesignForm(QWidget* workspaceWindow);

// The window's dashboard workspace events: a link of a dashboard opens, through a worker that
// queues the opening, only while the window lives.
void InstallDashboardWorkspaceCallbacks(TChartsWorkspaceDesignForm* window, TDVWorkspace* workspace);
