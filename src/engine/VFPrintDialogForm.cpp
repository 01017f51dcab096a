/*
 * Prints a document page by page from the dialog's event loop while the modal dialog shows
 * progress and takes a cancel. Start queues the first step and enters exec(); each step draws one
 * page and queues the next, so clicks are handled between pages. Cancel only sets a flag, which
 * the next step reads. The end is queued as well: PrintThreadTerminated drops the loop object and
 * closes the dialog.
 */
#include "engine/VFPrintDialogForm.h"

#include "core/Localization.h"
#include "core/MainThread.h"
#include "engine/LibVF.h"
#include "engine/PrintModule.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The %s of a pattern filled in order.
QString FormatStrings(QString pattern, const QStringList& values)
{
  qsizetype from = 0;
  for (const QString& value : values) {
    const qsizetype at = pattern.indexOf(u"%s"_s, from);
    if (at < 0)
      break;
    pattern.replace(at, 2, value);
    // The search resumes after the inserted value, so a %s inside a value stays as it is: "%s: %s"
    // with "a%s" and "2" gives "a%s: 2".
    from = at + value.size();
  }
  return pattern;
}

} // namespace

TVFPrintDialogForm::TVFPrintDialogForm(QWidget* owner) : QDialog(owner)
{
  setModal(true);
  laMessage = new QLabel(this);
  laMessage->setMinimumWidth(320);
  btCancel = new QPushButton(this);
  connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(laMessage);
  layout->addLayout(buttons);
}

TVFPrintDialogForm::~TVFPrintDialogForm() = default;

int TVFPrintDialogForm::Start()
{
  setWindowTitle(rsPrinting + u"..."_s);
  laMessage->clear();
  btCancel->setText(rsCancel);
  // While this pointer is set the loop counts as running, and closeEvent and reject turn into a
  // cancel.
  FPrintThread = std::make_unique<TVFPrintThread>(this);
  FPrintThread->Execute();
  return exec();
}

void TVFPrintDialogForm::PrintProgress(const QString& text)
{
  FProgress = text;
  if (IsMainThread()) {
    laMessage->setText(FProgress);
    return;
  }
  // The caller waits until the label is set, so FProgress does not change under the lambda. On the
  // main thread this would deadlock, hence the direct path above.
  QMetaObject::invokeMethod(
    this, [this] { laMessage->setText(FProgress); }, Qt::BlockingQueuedConnection);
}

void TVFPrintDialogForm::btCancelClick()
{
  laMessage->setText(u"Canceling..."_s);
  FCancel = true;
}

// While the loop runs, closing is refused and counts as Cancel.
void TVFPrintDialogForm::closeEvent(QCloseEvent* event)
{
  if (FPrintThread) {
    event->ignore();
    btCancelClick();
    return;
  }
  QDialog::closeEvent(event);
}

void TVFPrintDialogForm::reject()
{
  if (FPrintThread) {
    btCancelClick();
    return;
  }
  QDialog::reject();
}

void TVFPrintDialogForm::PrintThreadTerminated()
{
  FPrintThread.reset();
  // Accepted also after a cancel or a failure; FCancel and FFailure tell these apart.
  done(QDialog::Accepted);
}

void TVFPrintThread::Execute() { QueueStep(); }

// Queued with the dialog as the receiver, so a step never runs for a dialog that is gone.
void TVFPrintThread::QueueStep()
{
  QMetaObject::invokeMethod(
    FVFPrintDialogForm, [this] { Step(); }, Qt::QueuedConnection);
}

void TVFPrintThread::Step()
{
  TVFPrintDialogForm* form = FVFPrintDialogForm;
  TPrintJob* job = form->Job;
  if (!started) {
    started = true;
    startPage = job ? job->FirstPage() : 1;
    endPage = job ? job->LastPage() : form->TotalPages;
    page = startPage;
  }
  // FCancel is tested first, so a cancelled job is not reported as a printer failure.
  if (!form->FCancel && job && !job->IsPrinting())
    form->FFailure = u"the printer stopped the document before page %1"_s.arg(page - startPage + 1);
  if (form->FCancel || !job || !job->IsPrinting()) {
    Finish();
    return;
  }
  try {
    // The open document already has its first page, so pages 5 to 8 take three NewPage calls.
    if (page != startPage)
      job->NewPage();
    form->CurrentPage = page;
    // Counts within the chosen range: for pages 5 to 8, page 6 shows as 2 of 4.
    form->PrintProgress(FormatStrings(rsSendingToPrinter, {form->JobName, QString::number(page - startPage + 1),
                                                           QString::number(endPage - startPage + 1)}));
    if (form->VFPrinter != 0 && form->VFDiagram != 0)
      LibVF::vf_printerPrintNext(form->VFPrinter, form->VFDiagram, &needPrintNext);
    ++page;
    if (!needPrintNext || page > endPage) {
      Finish();
      return;
    }
  } catch (...) {
    form->FFailure = u"page %1 could not be drawn"_s.arg(page - startPage + 1);
    job->Abort();
    Finish();
    return;
  }
  QueueStep();
}

// The loop's end closes the dialog from the queue, after this step has returned.
void TVFPrintThread::Finish()
{
  TVFPrintDialogForm* form = FVFPrintDialogForm;
  // PrintThreadTerminated destroys this object, so the lambda captures only the form.
  QMetaObject::invokeMethod(
    form, [form] { form->PrintThreadTerminated(); }, Qt::QueuedConnection);
}
