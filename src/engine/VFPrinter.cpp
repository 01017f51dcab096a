/*
 * Runs a diagram print job when the view library asks for one. The start message leads to
 * StartPrintFlow, which opens a job through the print module and runs the modal progress dialog;
 * the library can also ask through HandleCallback for the configuration of a page. FJob and
 * FPrintDialogForm link the two paths: they are set while the dialog is in use, and
 * FillPrintConfig reads them to choose between the running job and the defaults.
 */
#include "engine/VFPrinter.h"

#include "core/MessageBoxes.h"
#include "engine/LibVF.h"
#include "engine/VFPrintDialogForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <exception>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Held by pointer, so that a control handed out keeps its address when the vector grows.
std::vector<std::unique_ptr<TVFPrinter>> PrinterControls;
TVFPrintDialogPresenter PrintDialogPresenter;

// Forgets the job and its progress dialog on every path out of the flow.
class TPrintJobGuard {
public:
  // job refers to the control's own pointer, so the destructor clears that member and not a copy.
  TPrintJobGuard(TVFPrinter& control, TPrintJob*& job) : FControl(control), FJob(job) {}
  ~TPrintJobGuard()
  {
    FControl.FPrintDialogForm = nullptr;
    FJob = nullptr;
  }
  TPrintJobGuard(const TPrintJobGuard&) = delete;
  TPrintJobGuard& operator=(const TPrintJobGuard&) = delete;

private:
  TVFPrinter& FControl;
  TPrintJob*& FJob;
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
  // wParam is a record's address in the first message but a printer handle in the second, whose
  // record comes in lParam; a null record is ignored.
  if (message == vfMessageGetPrintConfig && wParam)
    FillPrintConfig(*reinterpret_cast<TVFPrintConfig*>(wParam));
  else if (message == vfMessageNotifyStartPrint && lParam)
    StartPrintFlow(static_cast<TDeverirHandle>(wParam), *reinterpret_cast<const TVFPrintInfo*>(lParam));
}

void TVFPrinter::FillPrintConfig(TVFPrintConfig& config)
{
  // Outside a job, the default printer.
  if (FJob)
    FJob->FillPageMetrics(config);
  else if (TPrintModule* module = LoadedPrintModule())
    module->FillDefaultPageMetrics(config);
  config.deviceContext = FJob ? reinterpret_cast<uint64_t>(&FJob->Painter()) : 0;
  config.currentPage = FPrintDialogForm ? FPrintDialogForm->CurrentPage : 0;
}

void TVFPrinter::StartPrintFlow(TDeverirHandle vfPrinter, const TVFPrintInfo& info)
{
  const QString jobName = u"Diagram"_s;
  const auto fail = [&jobName](const QString& why) {
    ShowErrorBox(u"\"%1\" was not printed: %2."_s.arg(jobName, why));
  };
  try {
    QString error;
    TPrintModule* module = LoadedPrintModule(&error);
    if (!module) {
      ShowErrorBox(error);
      return;
    }
    const std::unique_ptr<TPrintJob> job =
      module->BeginJob({jobName, info.paperOrientation == vfLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                        info.totalNumOfPage},
                       PrintDialogPresenter, error);
    if (!job) {
      // Without a reason the user cancelled the print dialog.
      if (!error.isEmpty())
        fail(error);
      return;
    }
    QString failure;
    {
      FJob = job.get();
      // Declared after job and before form: on every exit, exceptions included, form goes first,
      // then the guard clears both pointers, and the job is destroyed last.
      TPrintJobGuard guard(*this, FJob);
      TVFPrintDialogForm form(nullptr);
      FPrintDialogForm = &form;
      form.Job = job.get();
      form.VFPrinter = vfPrinter;
      form.VFDiagram = info.diagram;
      form.JobName = jobName;
      form.TotalPages = info.totalNumOfPage;
      form.Start();
      failure = form.Failure();
      // End runs only when the loop neither failed nor was cancelled; otherwise the job is left to
      // its destructor.
      if (failure.isEmpty() && !form.Canceled() && !job->End())
        failure = u"the printer reported an error at the end of the document"_s;
    }
    if (!failure.isEmpty())
      fail(failure);
  } catch (const std::exception& error) {
    fail(QString::fromUtf8(error.what()));
  } catch (...) {
    fail(u"the print job stopped with an unknown error"_s);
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

TPrintModule* LoadedPrintModule(QString* error)
{
  static QString loadError;
  // The initializer runs once, so a failed load is remembered and not tried again. QLibrary's
  // destructor does not unload the module, so the pointer outlives the local library object.
  static TPrintModule* const module = [] {
    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1StringView(PrintModuleFileName)));
    const auto instance = reinterpret_cast<TPrintModuleInstance>(library.resolve(PrintModuleInstanceName));
    if (!instance)
      loadError = u"Printing is not available: the print module cannot be loaded (%1)."_s.arg(library.errorString());
    return instance ? instance() : nullptr;
  }();
  if (error)
    *error = loadError;
  return module;
}
