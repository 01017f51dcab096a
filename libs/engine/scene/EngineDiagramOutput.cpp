/*
 * Writes charts and dashboard pages to PDF, PNG, JPG or SVG files and feeds them to print jobs, in
 * the print theme throughout. Each source is first reduced to a title, page sizes and a paint
 * function, so the file writers and the printer need not know what they draw. Exports pass through
 * WriteOutput, which checks the sizes and commits the file. Printing has two parts: StartPrint has
 * the program create a printer control and sends it the page count, and PrintDiagramPage draws one
 * page per call and says whether another follows.
 */
#include "scene/EngineDiagramOutput.h"

#include "store/EngineCallbacks.h"
#include "model/EngineChartsWorkspace.h"
#include "scene/EngineDashboard.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "scene/EngineViews.h"

#include "ProductInfo.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace Engine {

namespace {

// The PDF and SVG resolutions and the printer's scale all derive from this value, which keeps
// their layouts in step.
constexpr double LogicalDpi = 96;

// Null both for an unknown diagram and for one without a scene; PrintPagesOf then tries the handle
// as a dashboard page. The shared pointer keeps the scene alive while it is drawn.
std::shared_ptr<const TChartScene> SceneOf(TDeverirHandle diagram)
{
  const auto state = ViewDiagramState(diagram);
  return state ? state->Scene : nullptr;
}

// What a file or a print job shows: its pages, each with its size in logical pixels and the
// drawing of it into an area of a painter.
struct TOutputPages {
  QString Title;
  // One entry per page. Sizes may be empty for printing, where the print configuration gives the
  // area, but WriteOutput refuses them.
  std::vector<QSize> Sizes;
  // The index counts from 0 and must be below the number of sizes.
  std::function<void(QPainter&, const QRectF&, int index)> Paint;
};

TOutputPages ScenePages(std::shared_ptr<const TChartScene> scene, const QSize& size)
{
  const int count = DiagramPainter::PageCount(*scene);
  return {scene->Name, std::vector<QSize>(size_t(count), size),
          [scene](QPainter& painter, const QRectF& area, int index) {
            // PageScene counts pages from 1, the paint function from 0.
            DiagramPainter::PaintScene(painter, area, DiagramPainter::PageScene(*scene, index + 1),
                                       DiagramPainter::PrintTheme());
          }};
}

// The whole chart on one page, as the exports write it.
TOutputPages WholeScenePage(std::shared_ptr<const TChartScene> scene, const QSize& size)
{
  return {scene->Name, {size}, [scene](QPainter& painter, const QRectF& area, int) {
            DiagramPainter::PaintScene(painter, area, *scene, DiagramPainter::PrintTheme());
          }};
}

std::optional<TOutputPages> DashboardPages(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  if (!state || state->Pages.empty())
    return std::nullopt;
  TOutputPages pages;
  // The files carry the dashboard's name as their title.
  pages.Title = ReadText(state->Core, DashboardProp::Name);
  for (const TDeverirHandle page : state->Pages) {
    const auto pageState = DVPageState(page);
    // A page that cannot be found still takes its place, so that sizes and handles share an index;
    // its empty size makes WriteOutput refuse the export.
    pages.Sizes.push_back(pageState ? pageState->Size : QSize());
  }
  pages.Paint = [handles = state->Pages](QPainter& painter, const QRectF& area, int index) {
    PaintDashboardPage(handles[size_t(index)], painter, area, DiagramPainter::PrintTheme(), false);
  };
  return pages;
}

bool WriteImage(const TOutputPages& pages, int index, QIODevice& file, const char* format)
{
  QImage image(pages.Sizes[size_t(index)], QImage::Format_RGB32);
  // A new image's pixels are undefined until filled.
  image.fill(Qt::white);
  QPainter painter(&image);
  pages.Paint(painter, QRectF(QPointF(0, 0), image.size()), index);
  painter.end();
  return image.save(&file, format);
}

bool WriteSvg(const TOutputPages& pages, int index, QIODevice& file)
{
  const QSize size = pages.Sizes[size_t(index)];
  QSvgGenerator generator;
  generator.setOutputDevice(&file);
  // With size and view box equal, one SVG unit is one page pixel.
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  // Texts are sized in points: at the generator's own 72 dots per inch they would come out a
  // quarter smaller than in the pictures and PDF files, which are laid out at 96.
  generator.setResolution(static_cast<int>(LogicalDpi));
  generator.setTitle(pages.Title);
  QPainter painter;
  if (!painter.begin(&generator))
    return false;
  pages.Paint(painter, QRectF(QPointF(0, 0), size), index);
  return painter.end();
}

// One PDF page per page, each of its own size at 96 pixels per inch.
bool WritePdf(const TOutputPages& pages, QIODevice& file)
{
  QPdfWriter writer(&file);
  writer.setTitle(pages.Title);
  writer.setCreator(ApplicationTitle.toString() + u' ' + ProductVersionNumber());
  writer.setResolution(static_cast<int>(LogicalDpi));
  writer.setPageMargins(QMarginsF());
  // Pixels become points at 72 to the inch: 960 by 720 pixels give a page of 720 by 540 points.
  const auto pageSize = [](const QSize& size) { return QPageSize(QSizeF(size) * 72 / LogicalDpi, QPageSize::Point); };
  writer.setPageSize(pageSize(pages.Sizes.front()));
  // Declared after the writer, so that on an early return it is destroyed, and stops painting,
  // before its device goes.
  QPainter painter;
  if (!painter.begin(&writer))
    return false;
  for (size_t index = 0; index < pages.Sizes.size(); ++index) {
    if (index > 0) {
      // A page takes the size set before it begins: the first begins with the painter, each later
      // one with newPage.
      writer.setPageSize(pageSize(pages.Sizes[index]));
      if (!writer.newPage())
        return false;
    }
    pages.Paint(painter, QRectF(0, 0, writer.width(), writer.height()), int(index));
  }
  return painter.end();
}

bool WriteFile(const TOutputPages& pages, int index, TDiagramExportKind kind, QIODevice& file)
{
  switch (kind) {
  case TDiagramExportKind::PDF:
    // The index is not used here: a PDF holds all the pages, the other kinds just the one asked
    // for.
    return WritePdf(pages, file);
  case TDiagramExportKind::PNG:
    return WriteImage(pages, index, file, "PNG");
  case TDiagramExportKind::JPG:
    return WriteImage(pages, index, file, "JPG");
  case TDiagramExportKind::SVG:
    return WriteSvg(pages, index, file);
  }
  return false;
}

bool WriteOutput(const TOutputPages& pages, int index, TDiagramExportKind kind, const QString& fileName)
{
  if (fileName.isEmpty() || pages.Sizes.empty() || index < 0 || size_t(index) >= pages.Sizes.size())
    return false;
  // One empty page refuses the whole output, even when a picture of another page was asked for.
  for (const QSize& size : pages.Sizes)
    if (size.isEmpty())
      return false;
  // The file is written beside its place and put there only once whole: a failed write leaves
  // neither a partial file nor a damaged earlier one.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  // The writers may not report a failed write to the device, so the file's own error is checked as
  // well.
  if (!WriteFile(pages, index, kind, file) || file.error() != QFileDevice::NoError) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// The pages a print job of the diagram prints: the chart's pages, or every page of the
// dashboard a page diagram belongs to.
std::optional<TOutputPages> PrintPagesOf(TDeverirHandle diagram)
{
  if (const auto scene = SceneOf(diagram))
    return ScenePages(scene, QSize());
  const auto page = DVPageState(diagram);
  return page ? DashboardPages(page->Dashboard) : std::nullopt;
}

bool StartPrint(TDeverirHandle diagram)
{
  const auto state = ViewDiagramState(diagram);
  const TVFRequestCallback request = ViewRequestCallback();
  const auto pages = PrintPagesOf(diagram);
  if (!state || !pages || state->Context == 0 || !request)
    return false;
  request("vfCreatePrinterControl", reinterpret_cast<void*>(static_cast<uintptr_t>(state->Context)));
  // Read only after the request, because creating the printer control is what lets the context
  // name it.
  const auto context = ViewContextState(state->Context);
  if (!context || context->LastPrinter == 0)
    return false;
  const QSize first = pages->Sizes.front();
  // A chart's pages carry no size here, so its type decides: tables print upright, other charts
  // wide. A dashboard goes by its first page, a square one counting as wide.
  const bool wide = state->Scene ? state->Scene->ChartType != ChartsChartTable : first.width() >= first.height();
  // Lives on this stack frame, so the receiver must not keep the pointer.
  TVFPrintInfo info{diagram, int32_t(pages->Sizes.size()), wide ? vfLandscape : vfPortrait};
  return SendControlMessage(context->LastPrinter, vfMessageNotifyStartPrint, context->LastPrinter,
                            reinterpret_cast<int64_t>(&info));
}

bool RunPrint(TDeverirHandle diagram)
{
  if (IsViewMainThread())
    return StartPrint(diagram);
  bool started = false;
  // The task writes to a local by reference, so this call must not return while the task can still
  // run.
  if (!RunInMainThread([diagram, &started] { started = StartPrint(diagram); }, true))
    return false;
  return started;
}

} // namespace

bool ExportDiagram(TDeverirHandle diagram, TDiagramExportKind kind, const QString& fileName, const QSize& size)
{
  const auto scene = SceneOf(diagram);
  return scene && !size.isEmpty() && WriteOutput(WholeScenePage(scene, size), 0, kind, fileName);
}

bool ExportDashboard(TDeverirHandle dashboard, TDiagramExportKind kind, const QString& fileName)
{
  const auto pages = DashboardPages(dashboard);
  const auto state = DVDashboardState(dashboard);
  if (!pages || !state)
    return false;
  const TDeverirHandle current =
    TDeverirHandle(ReadPlain<int64_t>(state->Core, DashboardProp::CurrentDiagram).value_or(0));
  const auto at = std::find(state->Pages.begin(), state->Pages.end(), current);
  // A current page that is not in the list falls back to the first.
  const int index = at == state->Pages.end() ? 0 : int(at - state->Pages.begin());
  return WriteOutput(*pages, index, kind, fileName);
}

bool PaintDiagramSnapshot(TDeverirHandle diagram, QPainter& painter, const QRectF& area)
{
  const auto scene = SceneOf(diagram);
  if (!scene || !painter.isActive() || area.isEmpty())
    return false;
  DiagramPainter::PaintScene(painter, area, *scene, DiagramPainter::PrintTheme());
  return true;
}

bool PrintDiagram(TDeverirHandle diagram) { return SceneOf(diagram) && RunPrint(diagram); }

bool PrintDashboard(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  // Any page would do, since PrintPagesOf goes from a page to its whole dashboard.
  return state && !state->Pages.empty() && RunPrint(state->Pages.front());
}

void PrintDiagramPage(TDeverirHandle printer, TDeverirHandle diagram, bool& needPrintNext)
{
  // Set first, so that every early return below ends the job.
  needPrintNext = false;
  const auto control = ViewControlState(printer);
  const auto pages = PrintPagesOf(diagram);
  if (!control || control->Kind != TViewControlKind::Printer || !pages)
    return;
  TVFPrintConfig config{};
  // The configuration starts zeroed, so if the control leaves it unfilled the painter is null and
  // nothing is drawn.
  SendControlMessage(printer, vfMessageGetPrintConfig, reinterpret_cast<uint64_t>(&config), 0);
  auto* painter = reinterpret_cast<QPainter*>(config.deviceContext);
  const int count = int(pages->Sizes.size());
  if (!painter || !painter->isActive() || config.currentPage < 1 || config.currentPage > count ||
      config.resolution <= 0)
    return;
  // The page is laid out in logical pixels, then scaled to the printer's resolution.
  const double scale = config.resolution / LogicalDpi;
  painter->save();
  painter->scale(scale, scale);
  pages->Paint(*painter, QRectF(0, 0, config.pageWidth / scale, config.pageHeight / scale), config.currentPage - 1);
  // Without this the scale would build up from page to page on the same painter.
  painter->restore();
  needPrintNext = config.currentPage < count;
}

} // namespace Engine
