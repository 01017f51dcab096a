// Printing and exporting the chart of the workspace window's active design tab, and the dashboard
// library's workspace events of the window. The core library renders and writes the output; the
// window picks the object, asks whether it can be printed, asks the user for a file name and
// hands both over. Dashboards print when the core library says they can.
//
// Threads: the printability test and the output run on workers; the save dialog runs on the main
// thread while the worker that asked waits for it. Steps that come back check the window's form id.
#pragma once

#include "engine/CMChartsTypes.h"

#include "DeverirAbi.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TChartsDashboardDesignForm;
class TChartsWorkspaceDesignForm;
class TDVWorkspace;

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
// Prints or exports the active tab's chart or dashboard; nothing for any other tab or for an
// object that the core library does not let print.
void InternalPrint(TChartsWorkspaceDesignForm* window, TPrintOutputFormat format);

// The dashboard designer of the active tab of the active window when that window is the given
// workspace window or a secondary window; nil otherwise.
TChartsDashboardDesignForm* ObtainActiveDashboardDesignForm(QWidget* workspaceWindow);

// The window's dashboard workspace events: a link of a dashboard opens, through a worker that
// queues the opening, only while the window lives.
void InstallDashboardWorkspaceCallbacks(TChartsWorkspaceDesignForm* window, TDVWorkspace* workspace);
