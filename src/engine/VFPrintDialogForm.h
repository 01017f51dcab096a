// The small modal progress dialog of a diagram print job, and the page loop it runs. Main
// thread only.
//
// The loop prints one page per step from the main thread's queue, so that between two pages
// the dialog's own events run: a Cancel (or an attempt to close the dialog) is seen before the
// next page. When the loop ends, the dialog closes with OK.
#pragma once

#include "DeverirAbi.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class TPrintJob;
class TVFPrintThread;

class TVFPrintDialogForm : public QDialog {
  Q_OBJECT

public:
  explicit TVFPrintDialogForm(QWidget* owner);
  ~TVFPrintDialogForm() override;

  QLabel* laMessage = nullptr;
  QPushButton* btCancel = nullptr;

  // The job: the document on the printer the user chose with the pages chosen, the library's
  // printer and diagram, the job's name and page count, and the page being printed.
  TPrintJob* Job = nullptr;
  TDeverirHandle VFPrinter = 0;
  TDeverirHandle VFDiagram = 0;
  QString JobName;
  int32_t TotalPages = 0;
  int32_t CurrentPage = 0;

  // Starts the page loop and shows the dialog modally; the modal result.
  int Start();
  // Shows text as the progress line (from any thread; the label is set on the main thread).
  void PrintProgress(const QString& text);
  QString Progress() const { return FProgress; }
  bool Canceled() const { return FCancel; }
  // Why the loop ended before the last page, when the printer stopped the document or a page
  // could not be drawn; empty when it printed every page or the user cancelled.
  QString Failure() const { return FFailure; }

  void btCancelClick();
  // While the loop runs, closing is refused and counts as Cancel.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  friend class TVFPrintThread;
  void PrintThreadTerminated();

  std::unique_ptr<TVFPrintThread> FPrintThread;
  bool FCancel = false;
  QString FProgress;
  QString FFailure;
};

// The page loop of one job: its page range and its place in it. Execute queues the first step;
// each step prints one page and queues the next, until the range, the library or Cancel ends
// it. A new printer page is started only when another page is really printed, so a job that
// Cancel ends leaves no blank page behind.
class TVFPrintThread {
public:
  explicit TVFPrintThread(TVFPrintDialogForm* form) : FVFPrintDialogForm(form) {}

  void Execute();

private:
  void QueueStep();
  void Step();
  void Finish();

  TVFPrintDialogForm* FVFPrintDialogForm;
  bool started = false;
  int32_t startPage = 0;
  int32_t endPage = 0;
  int32_t page = 0;
  uint8_t needPrintNext = 0;
};
