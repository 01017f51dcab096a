// The print module's printers and print dialog over Qt PrintSupport (see PrintModule.h).
#include "engine/PrintModule.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <type_traits>

namespace {

void FillMetricsOf(const QPrinter& printer, TVFPrintConfig& config)
{
  // All four margins divide by the horizontal resolution.
  const double resolution = printer.logicalDpiX();
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const double offsetX = page.left() - paper.left();
  const double offsetY = page.top() - paper.top();
  const auto millimetres = [resolution](double pixels) { return pixels / resolution * 25.4; };
  config.resolution = static_cast<int32_t>(resolution);
  config.pageWidth = printer.width();
  config.pageHeight = printer.height();
  config.leftMargin = millimetres(offsetX);
  config.rightMargin = millimetres(paper.width() - (config.pageWidth + offsetX));
  config.topMargin = millimetres(offsetY);
  config.bottomMargin = millimetres(paper.height() - (config.pageHeight + offsetY));
}

class TQtPrintJob final : public TPrintJob {
public:
  explicit TQtPrintJob(const TPrintJobRequest& request) : FTotalPages(request.TotalPages)
  {
    FPrinter.setPageOrientation(request.Orientation);
    FDialog.setMinMax(1, request.TotalPages);
    FPrinter.setFromTo(1, request.TotalPages);
    FDialog.setOptions(QAbstractPrintDialog::PrintPageRange);
  }
  ~TQtPrintJob() override
  {
    if (FPainter.isActive())
      FPainter.end();
  }

  // The printer the document goes to, by the name the user knows it by: its queue, or the file it
  // prints into.
  QString PrinterName() const
  {
    return FPrinter.outputFileName().isEmpty() ? FPrinter.printerName() : FPrinter.outputFileName();
  }

  QPrintDialog& Dialog() { return FDialog; }
  // Opens the document on the chosen printer; false when the printer refuses.
  bool Begin(const QString& docName)
  {
    FPrinter.setDocName(docName);
    return FPainter.begin(&FPrinter);
  }

  QPainter& Painter() override { return FPainter; }
  bool IsPrinting() const override { return FPrinter.printerState() == QPrinter::Active; }
  void NewPage() override { FPrinter.newPage(); }
  void Abort() override { FPrinter.abort(); }
  bool End() override
  {
    const bool ended = !FPainter.isActive() || FPainter.end();
    return ended && FPrinter.printerState() != QPrinter::Error && FPrinter.printerState() != QPrinter::Aborted;
  }
  int32_t FirstPage() const override { return Ranged() ? FDialog.fromPage() : 1; }
  int32_t LastPage() const override { return Ranged() ? FDialog.toPage() : FTotalPages; }
  void FillPageMetrics(TVFPrintConfig& config) const override { FillMetricsOf(FPrinter, config); }

private:
  bool Ranged() const { return FDialog.printRange() == QAbstractPrintDialog::PageRange; }

  // Declared in this order: the painter ends before the dialog and the printer go.
  QPrinter FPrinter{QPrinter::HighResolution};
  QPrintDialog FDialog{&FPrinter};
  QPainter FPainter;
  const int32_t FTotalPages;
};

class TQtPrintModule final : public TPrintModule {
public:
  bool HasPrinters() const override { return !QPrinterInfo::availablePrinters().isEmpty(); }

  void FillDefaultPageMetrics(TVFPrintConfig& config) const override
  {
    QPrinter printer(QPrinter::HighResolution);
    FillMetricsOf(printer, config);
  }

  std::unique_ptr<TPrintJob> BeginJob(const TPrintJobRequest& request, const TVFPrintDialogPresenter& presenter,
                                      QString& error) override
  {
    auto job = std::make_unique<TQtPrintJob>(request);
    const bool accepted = presenter ? presenter(job->Dialog()) : job->Dialog().exec() == QDialog::Accepted;
    if (!accepted)
      return nullptr;
    if (!job->Begin(request.DocName)) {
      error = QStringLiteral("the printer \"%1\" did not take the document").arg(job->PrinterName());
      return nullptr;
    }
    return job;
  }
};

} // namespace

extern "C" Q_DECL_EXPORT TPrintModule* deverir_print_module()
{
  static TQtPrintModule module;
  return &module;
}

// The program calls it through this type.
static_assert(std::is_same_v<decltype(&deverir_print_module), TPrintModuleInstance>);
