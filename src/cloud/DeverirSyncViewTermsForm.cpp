/*
 * Fetches one cloud's terms document on a worker thread and lets the user agree to it or not. The
 * first show starts both the dot animation and the download. The worker queues its result back to
 * the main thread, where TermsDownloaded swaps the waiting label for the text and the buttons.
 * FDownloadActive and the hidden state of plTerms together tell whether a download is still to be
 * started.
 */
#include "cloud/DeverirSyncViewTermsForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "core/RtfReader.h"
#include "engine/CCDeverir.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDeverirSyncViewTermsForm::TDeverirSyncViewTermsForm(const QString& cloudInstanceUUID, QWidget* owner)
    : TBaseForm(owner), FCloudInstanceUUID(cloudInstanceUUID)
{
  setObjectName(u"DeverirSyncViewTermsForm"_s);
  setWindowTitle(Translate(u"Terms of Service"_s));
  resize(GetScaledValue(480), GetScaledValue(480));
  auto* layout = new QVBoxLayout(this);
  laGetting = new QLabel(Translate(u"Loading"_s), this);
  laGetting->setObjectName(u"laGetting"_s);
  laGetting->setAlignment(Qt::AlignCenter);
  layout->addWidget(laGetting, 1);
  plTerms = new QWidget(this);
  auto* termsLayout = new QVBoxLayout(plTerms);
  termsLayout->setContentsMargins(0, 0, 0, 0);
  reTerms = new QTextBrowser(plTerms);
  reTerms->setObjectName(u"reTerms"_s);
  reTerms->setOpenLinks(false);
  termsLayout->addWidget(reTerms);
  layout->addWidget(plTerms, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btAgree = new QPushButton(Translate(u"Agree"_s), this);
  btAgree->setObjectName(u"btAgree"_s);
  btAgree->setDefault(true);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btCancel->setObjectName(u"btCancel"_s);
  buttons->addWidget(btAgree);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);
  connect(btAgree, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QWidget* widget : {plTerms, static_cast<QWidget*>(btAgree), static_cast<QWidget*>(btCancel)})
    widget->hide();
  tiGetDeverirTerms.setInterval(200);
  connect(&tiGetDeverirTerms, &QTimer::timeout, this, &TDeverirSyncViewTermsForm::TimerTick);
}

void TDeverirSyncViewTermsForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  // A second show during the download, or after its result is in, starts nothing. A failure shows
  // plTerms too, so another try needs a new window. isHidden looks at the widget's own flag and
  // not at whether the window is on screen yet.
  if (!FDownloadActive && plTerms->isHidden()) {
    tiGetDeverirTerms.start();
    StartTermsDownload();
  }
}

// "Loading" with one, two and three dots in turn, for about 20 seconds.
void TDeverirSyncViewTermsForm::TimerTick()
{
  // FTimeCount 0, 1, 2, 3 gives one, two, three and again one dot. The stop below comes at the
  // 101st tick, and the download goes on without the animation.
  laGetting->setText(Translate(u"Loading"_s) + QString(FTimeCount % 3 + 1, u'.'));
  if (++FTimeCount > 100)
    tiGetDeverirTerms.stop();
}

void TDeverirSyncViewTermsForm::StartTermsDownload()
{
  FDownloadActive = true;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  const uint32_t formID = FormID();
  const QString uuid = FCloudInstanceUUID;
  DeverirThreadCenter->StartThread([this, formID, uuid] {
    QByteArray document;
    const bool success = CCDeverir->deverirSyncFetchTermsDocument(uuid, document);
    if (!success)
      CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, formID, success, document] {
      // Override cursors form a stack for the whole application, so this must run once for each
      // set, even when the window is gone. That is why it stands before the form id check.
      QApplication::restoreOverrideCursor();
      if (IsFormIDAlive(formID))
        TermsDownloaded(success, document);
    });
  });
}

void TDeverirSyncViewTermsForm::TermsDownloaded(bool success, const QByteArray& document)
{
  FDownloadActive = false;
  tiGetDeverirTerms.stop();
  laGetting->hide();
  for (QWidget* widget : {plTerms, static_cast<QWidget*>(btAgree), static_cast<QWidget*>(btCancel)})
    widget->show();
  // A document that arrived but cannot be read as RTF ends in the same message as a failed
  // download.
  const std::optional<QString> html = success ? RtfToHtml(document) : std::nullopt;
  if (html) {
    reTerms->setHtml(*html);
  } else {
    reTerms->setPlainText(Translate(u"There was a problem downloading the Terms of Service. Please try again."_s));
    btAgree->setEnabled(false);
    btCancel->setDefault(true);
  }
  reTerms->moveCursor(QTextCursor::Start);
}
