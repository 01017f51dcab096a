// The program's print module, libdeverir-print.so: Qt's printers and print dialog, kept out of
// the program so that Qt PrintSupport and the printing system's libraries load when the user
// first prints, not on the way to the first window. The program reaches it through
// LoadedPrintModule() (engine/VFPrinter.h). Main thread only.
#pragma once

#include "vf.h"

#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrintDialog;

// Tests answer the print dialog instead of the user: while a presenter is set, the module hands
// it the prepared dialog instead of showing it, and its answer (accepted or not) stands for the
// dialog's.
using TVFPrintDialogPresenter = std::function<bool(QPrintDialog& dialog)>;

// The document the print dialog offers to print.
struct TPrintJobRequest {
  QString DocName;
  QPageLayout::Orientation Orientation = QPageLayout::Portrait;
  int32_t TotalPages = 0;
};

// A document open on the printer the user chose, with the painter that draws on it. Ending the
// job (destroying it) ends the document.
class TPrintJob {
public:
  virtual ~TPrintJob() = default;
  virtual QPainter& Painter() = 0;
  // False once the printer has ended or aborted the document.
  virtual bool IsPrinting() const = 0;
  virtual void NewPage() = 0;
  virtual void Abort() = 0;
  // Ends the document; false when the printer refused its end or had ended it in an error.
  virtual bool End() = 0;
  // The page range the user chose, or the whole document.
  virtual int32_t FirstPage() const = 0;
  virtual int32_t LastPage() const = 0;
  // The printer's resolution, page size and unprintable margins.
  virtual void FillPageMetrics(TVFPrintConfig& config) const = 0;
};

class TPrintModule {
public:
  virtual ~TPrintModule() = default;
  // Whether the system has a printer installed.
  virtual bool HasPrinters() const = 0;
  // FillPageMetrics of the default printer.
  virtual void FillDefaultPageMetrics(TVFPrintConfig& config) const = 0;
  // Shows the print dialog for the document (or hands it to presenter when one is set) and opens
  // the document on the chosen printer; nil when the user cancels, or when the printer cannot be
  // opened, and then error says why.
  virtual std::unique_ptr<TPrintJob> BeginJob(const TPrintJobRequest& request, const TVFPrintDialogPresenter& presenter,
                                              QString& error) = 0;
};

inline constexpr char PrintModuleFileName[] = "libdeverir-print.so";

// The module's one instance.
using TPrintModuleInstance = TPrintModule* (*)();
inline constexpr char PrintModuleInstanceName[] = "deverir_print_module";
