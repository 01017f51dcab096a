// The invisible control through which the view library prints: the library asks for one per
// print request ("vfCreatePrinterControl"), starts the job on it and asks it for the print
// configuration of each page. Main thread only.
#pragma once

#include "engine/PrintModule.h"
#include "engine/VFControl.h"

class TVFPrintDialogForm;

class TVFPrinter : public TVFControl {
public:
  TVFPrinter();
  ~TVFPrinter() override;

  // The progress dialog while a job runs, else none.
  TVFPrintDialogForm* FPrintDialogForm = nullptr;

  void HandleCallback(int32_t message, uint64_t wParam, int64_t lParam) override;
  // The whole print job: the print dialog, the printer's document, the progress dialog and its
  // page loop; the document is always ended. The user is told when the job fails: no print
  // module, a printer that does not take the document or stops it, a page that cannot be drawn,
  // or an error at the document's end. A cancelled dialog or job says nothing.
  void StartPrintFlow(TDeverirHandle vfPrinter, const TVFPrintInfo& info);

protected:
  TDeverirHandle CreateControlHandle() override;
  void FreeControlHandle() override;

private:
  void FillPrintConfig(TVFPrintConfig& config);

  // The job's document on the printer, while a job runs.
  TPrintJob* FJob = nullptr;
};

// Creates a printer control for the library and adds it to the context; it lives until
// FreeVFPrinterControls.
TVFPrinter* CreateVFPrinterControl(TDeverirHandle context);
// Frees the printer controls made for the library; called before the library is unloaded.
void FreeVFPrinterControls();

// Tests answer the print dialog instead of the user (TVFPrintDialogPresenter); an empty function
// restores the real dialog.
void SetVFPrintDialogPresenter(TVFPrintDialogPresenter presenter);

// The print module, loaded on the first call; nil when it cannot be loaded, and then error says
// why.
TPrintModule* LoadedPrintModule(QString* error = nullptr);
