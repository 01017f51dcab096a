#include "engine/VFPrinter.h"

#include "engine/LibVF.h"
#include "engine/VFPrintDialogForm.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::vector<std::unique_ptr<TVFPrinter>> PrinterControls;
TVFPrintDialogPresenter PrintDialogPresenter;

bool ShowPrintDialog(QPrintDialog& dialog)
{
  if (PrintDialogPresenter)
    return PrintDialogPresenter(dialog);
  return dialog.exec() == QDialog::Accepted;
}

// Ends the job's printer document and forgets the job, on every path out of the flow.
class TPrintJobGuard {
public:
  TPrintJobGuard(TVFPrinter& control, QPrinter*& printer, QPainter*& painter)
      : FControl(control), FPrinter(printer), FPainter(painter)
  {}
  ~TPrintJobGuard()
  {
    FControl.FPrintDialogForm = nullptr;
    if (FPainter && FPainter->isActive())
      FPainter->end();
    FPrinter = nullptr;
    FPainter = nullptr;
  }
  TPrintJobGuard(const TPrintJobGuard&) = delete;
  TPrintJobGuard& operator=(const TPrintJobGuard&) = delete;

private:
  TVFPrinter& FControl;
  QPrinter*& FPrinter;
  QPainter*& FPainter;
};

} // namespace

TVFPrinter::TVFPrinter() : TVFControl(nullptr) { InitializeControl(); }

TVFPrinter::~TVFPrinter() { FinalizeControl(); }

TDeverirHandle TVFPrinter::CreateControlHandle() { return LibVF::vf_printerCreate(); }

void TVFPrinter::FreeControlHandle()
{
  if (FVFControlHandle != 0)
    LibVF::vf_printerFree(FVFControlHandle);
}

void TVFPrinter::HandleCallback(int32_t message, uint64_t wParam, int64_t lParam)
{
  if (message == vfMessageGetPrintConfig && wParam)
    FillPrintConfig(*reinterpret_cast<TVFPrintConfig*>(wParam));
  else if (message == vfMessageNotifyStartPrint && lParam)
    StartPrintFlow(static_cast<TDeverirHandle>(wParam), *reinterpret_cast<const TVFPrintInfo*>(lParam));
}

// The margins are the unprintable edges of the paper; all four divide by the horizontal
// resolution.
void TVFPrinter::FillPrintConfig(TVFPrintConfig& config)
{
  // Outside a job, the default printer.
  std::unique_ptr<QPrinter> fallback;
  if (!FPrinter)
    fallback = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrinter& printer = FPrinter ? *FPrinter : *fallback;
  const double resolution = printer.logicalDpiX();
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const double offsetX = page.left() - paper.left();
  const double offsetY = page.top() - paper.top();
  const auto millimetres = [resolution](double pixels) { return pixels / resolution * 25.4; };
  config.resolution = static_cast<int32_t>(resolution);
  config.deviceContext = reinterpret_cast<uint64_t>(FPainter);
  config.pageWidth = printer.width();
  config.pageHeight = printer.height();
  config.leftMargin = millimetres(offsetX);
  config.rightMargin = millimetres(paper.width() - (config.pageWidth + offsetX));
  config.topMargin = millimetres(offsetY);
  config.bottomMargin = millimetres(paper.height() - (config.pageHeight + offsetY));
  config.currentPage = FPrintDialogForm ? FPrintDialogForm->CurrentPage : 0;
}

void TVFPrinter::StartPrintFlow(TDeverirHandle vfPrinter, const TVFPrintInfo& info)
{
  try {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(info.paperOrientation == vfLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer);
    dialog.setMinMax(1, info.totalNumOfPage);
    printer.setFromTo(1, info.totalNumOfPage);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange);
    if (!ShowPrintDialog(dialog))
      return;
    printer.setDocName(u"Diagram"_s);
    printer.setCopyCount(printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer))
      return;
    FPrinter = &printer;
    FPainter = &painter;
    TPrintJobGuard guard(*this, FPrinter, FPainter);
    TVFPrintDialogForm form(nullptr);
    FPrintDialogForm = &form;
    try {
      form.PrintDialog = &dialog;
      form.VFPrinter = vfPrinter;
      form.VFDiagram = info.diagram;
      form.JobName = u"Diagram"_s;
      form.TotalPages = info.totalNumOfPage;
      form.Start();
    } catch (...) {
    }
  } catch (...) {
  }
}

TVFPrinter* CreateVFPrinterControl(TDeverirHandle context)
{
  PrinterControls.push_back(std::make_unique<TVFPrinter>());
  TVFPrinter* printer = PrinterControls.back().get();
  LibVF::vf_contextAddControl(context, printer->VFControlHandle());
  return printer;
}

void FreeVFPrinterControls() { PrinterControls.clear(); }

void SetVFPrintDialogPresenter(TVFPrintDialogPresenter presenter) { PrintDialogPresenter = std::move(presenter); }
