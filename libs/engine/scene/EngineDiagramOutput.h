// A diagram's chart on paper and in files: the print job the view library runs through the
// program's printer control, and the exports (PDF, PNG, JPG, SVG) of the charts facade. Paper
// and files are drawn in the light theme.
#pragma once

#include "DeverirAbi.h"

#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace Engine {

enum class TDiagramExportKind { PDF, PNG, JPG, SVG };

// Writes the diagram's chart into fileName at size (logical pixels; a PDF page of that size at
// 96 pixels per inch). False for a diagram without a scene, a size that is empty, or a file that
// cannot be written. Any thread. Every export is written beside its place and moved there only
// once whole, so a failed one leaves the place as it was.
bool ExportDiagram(TDeverirHandle diagram, TDiagramExportKind kind, const QString& fileName, const QSize& size);
// Draws the whole diagram's chart into area of an open painter of the caller's.
bool PaintDiagramSnapshot(TDeverirHandle diagram, QPainter& painter, const QRectF& area);

// Writes a dashboard of the dashboard library: a PDF holds every page, one PDF page each at the
// page's size; a picture (PNG, JPG, SVG) shows the page the dashboard shows now. Selection frames
// are not drawn. False for a handle that is no such dashboard or a file that cannot be written.
bool ExportDashboard(TDeverirHandle dashboard, TDiagramExportKind kind, const QString& fileName);
// Prints every page of the dashboard through the program's printer control, as PrintDiagram.
bool PrintDashboard(TDeverirHandle dashboard);

// Asks the program for a printer control in the diagram's context ("vfCreatePrinterControl")
// and hands it the job (vfMessageNotifyStartPrint), which returns when the job is done. False
// when the diagram has no context or scene, or no printer control came. From a thread other
// than the main thread the job runs on the main thread and this waits for it.
bool PrintDiagram(TDeverirHandle diagram);
// Draws the page that the printer control's print configuration names, on the painter it
// carries: a page of the chart, or of a dashboard page diagram the dashboard's page of that
// number; needPrintNext tells whether another page follows.
void PrintDiagramPage(TDeverirHandle printer, TDeverirHandle diagram, bool& needPrintNext);

} // namespace Engine
