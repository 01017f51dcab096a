// The invisible control through which the view library prints: the library asks for one per
// print request ("vfCreatePrinterControl"), starts the job on it and asks it for the print
// configuration of each page. Main thread only.
#pragma once

#include "engine/VFControl.h"

#include <functional>

class QPainter;
class QPrintDialog;
class QPrinter;
class TVFPrintDialogForm;

class TVFPrinter : public TVFControl {
public:
  TVFPrinter();
  ~TVFPrinter() override;

  // The progress dialog while a job runs, else none.
  TVFPrintDialogForm* FPrintDialogForm = nullptr;

  void HandleCallback(int32_t message, uint64_t wParam, int64_t lParam) override;
  // The whole print job: the print dialog, the printer's document, the progress dialog and its
  // page loop. Exceptions end the job quietly; the document is always ended.
  void StartPrintFlow(TDeverirHandle vfPrinter, const TVFPrintInfo& info);

protected:
  TDeverirHandle CreateControlHandle() override;
  void FreeControlHandle() override;

private:
  void FillPrintConfig(TVFPrintConfig& config);

  // The job's printer and the painter open on it, while a job runs.
  QPrinter* FPrinter = nullptr;
  QPainter* FPainter = nullptr;
};

// Creates a printer control for the library and adds it to the context; it lives until
// FreeVFPrinterControls.
TVFPrinter* CreateVFPrinterControl(TDeverirHandle context);
// Frees the printer controls made for the library; called before the library is unloaded.
void FreeVFPrinterControls();

// Tests answer the print dialog instead of the user: while a presenter is set, the print flow
// hands it the prepared dialog instead of showing it, and its answer (accepted or not) stands
// for the dialog's. An empty function restores the real dialog.
using TVFPrintDialogPresenter = std::function<bool(QPrintDialog& dialog)>;
void SetVFPrintDialogPresenter(TVFPrintDialogPresenter presenter);
