/*
 * Turns the chart scene behind a diagram handle into output away from the live view: image, SVG
 * and PDF files, a snapshot on a caller's painter, and printed pages. These paths share
 * DiagramPainter::PaintScene and the print theme, and differ in paint device and area. Printing
 * takes two steps: PrintDiagram requests a printer control and sends it the page count and
 * orientation, then PrintDiagramPage draws one page per call and reports whether another follows.
 */
#include "EngineDiagramOutput.h"

#include "EngineCallbacks.h"
#include "EngineDiagramPainter.h"
#include "EngineDiagrams.h"
#include "EngineViews.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace Engine {

namespace {

constexpr double LogicalDpi = 96;

// Null stands for an unknown diagram as well as for one without a scene. The returned pointer
// shares ownership, so the scene outlives the painting.
std::shared_ptr<const TChartScene> SceneOf(TDeverirHandle diagram)
{
  const auto state = ViewDiagramState(diagram);
  return state ? state->Scene : nullptr;
}

bool WriteImage(const TChartScene& scene, const QString& fileName, const QSize& size, const char* format)
{
  // The pixels start out uninitialised; PaintScene fills the whole area with the background first.
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  DiagramPainter::PaintScene(painter, QRectF(QPointF(0, 0), size), scene, DiagramPainter::PrintTheme());
  painter.end();
  return image.save(fileName, format);
}

bool WriteSvg(const TChartScene& scene, const QString& fileName, const QSize& size)
{
  QSvgGenerator generator;
  generator.setFileName(fileName);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  // Texts are sized in points: at the generator's own 72 dots per inch they would come out a
  // quarter smaller than in the pictures and PDF files, which are laid out at 96.
  generator.setResolution(static_cast<int>(LogicalDpi));
  generator.setTitle(scene.Title);
  QPainter painter;
  if (!painter.begin(&generator))
    return false;
  DiagramPainter::PaintScene(painter, QRectF(QPointF(0, 0), size), scene, DiagramPainter::PrintTheme());
  return painter.end();
}

bool WritePdf(const TChartScene& scene, const QString& fileName, const QSize& size)
{
  QPdfWriter writer(fileName);
  writer.setTitle(scene.Title);
  writer.setResolution(static_cast<int>(LogicalDpi));
  // A point is 1/72 inch, so a width of 960 becomes 720 points, which at 96 dots per inch is 960
  // units again.
  writer.setPageSize(QPageSize(QSizeF(size) * 72 / LogicalDpi, QPageSize::Point));
  writer.setPageMargins(QMarginsF());
  QPainter painter;
  if (!painter.begin(&writer))
    return false;
  // The area is read back from the writer, because the page size may have been rounded.
  DiagramPainter::PaintScene(painter, QRectF(0, 0, writer.width(), writer.height()), scene,
                             DiagramPainter::PrintTheme());
  return painter.end();
}

bool StartPrint(TDeverirHandle diagram)
{
  const auto state = ViewDiagramState(diagram);
  const TVFRequestCallback request = ViewRequestCallback();
  if (!state || !state->Scene || state->Context == 0 || !request)
    return false;
  // The context handle itself travels in the pointer argument. The new control is found through
  // LastPrinter, so the context is looked up after this request.
  request("vfCreatePrinterControl", reinterpret_cast<void*>(static_cast<uintptr_t>(state->Context)));
  const auto context = ViewContextState(state->Context);
  if (!context || context->LastPrinter == 0)
    return false;
  // Only the plain table prints upright; a pivot table is landscape although it is paged by rows
  // too.
  const bool wide = state->Scene->ChartType != ChartsChartTable;
  TVFPrintInfo info{diagram, DiagramPainter::PageCount(*state->Scene), wide ? vfLandscape : vfPortrait};
  return SendControlMessage(context->LastPrinter, vfMessageNotifyStartPrint, context->LastPrinter,
                            reinterpret_cast<int64_t>(&info));
}

} // namespace

// Bad arguments are refused before a writer is created, so they leave no file behind.
bool ExportDiagram(TDeverirHandle diagram, TDiagramExportKind kind, const QString& fileName, const QSize& size)
{
  const auto scene = SceneOf(diagram);
  if (!scene || size.isEmpty() || fileName.isEmpty())
    return false;
  switch (kind) {
  case TDiagramExportKind::PDF:
    return WritePdf(*scene, fileName, size);
  case TDiagramExportKind::PNG:
    return WriteImage(*scene, fileName, size, "PNG");
  case TDiagramExportKind::JPG:
    return WriteImage(*scene, fileName, size, "JPG");
  case TDiagramExportKind::SVG:
    return WriteSvg(*scene, fileName, size);
  }
  return false;
}

bool PaintDiagramSnapshot(TDeverirHandle diagram, QPainter& painter, const QRectF& area)
{
  const auto scene = SceneOf(diagram);
  if (!scene || !painter.isActive() || area.isEmpty())
    return false;
  DiagramPainter::PaintScene(painter, area, *scene, DiagramPainter::PrintTheme());
  return true;
}

bool PrintDiagram(TDeverirHandle diagram)
{
  if (IsViewMainThread())
    return StartPrint(diagram);
  bool started = false;
  // The lambda writes to a local variable, so it has to finish before this call returns.
  if (!RunInMainThread([diagram, &started] { started = StartPrint(diagram); }, true))
    return false;
  return started;
}

void PrintDiagramPage(TDeverirHandle printer, TDeverirHandle diagram, bool& needPrintNext)
{
  // Cleared first, so that each early return below also ends the print run.
  needPrintNext = false;
  const auto control = ViewControlState(printer);
  const auto scene = SceneOf(diagram);
  if (!control || control->Kind != TViewControlKind::Printer || !scene)
    return;
  // Zeroed, so that an unanswered message leaves a null device and is caught by the check below.
  TVFPrintConfig config{};
  SendControlMessage(printer, vfMessageGetPrintConfig, reinterpret_cast<uint64_t>(&config), 0);
  auto* painter = reinterpret_cast<QPainter*>(config.deviceContext);
  const int pages = DiagramPainter::PageCount(*scene);
  if (!painter || !painter->isActive() || config.currentPage < 1 || config.currentPage > pages ||
      config.resolution <= 0)
    return;
  // The scene is laid out in logical pixels, then scaled to the printer's resolution.
  const double scale = config.resolution / LogicalDpi;
  painter->save();
  painter->scale(scale, scale);
  DiagramPainter::PaintScene(*painter, QRectF(0, 0, config.pageWidth / scale, config.pageHeight / scale),
                             DiagramPainter::PageScene(*scene, config.currentPage), DiagramPainter::PrintTheme());
  painter->restore();
  // Pages count from 1: of three pages, the first two ask for another.
  needPrintNext = config.currentPage < pages;
}

} // namespace Engine
