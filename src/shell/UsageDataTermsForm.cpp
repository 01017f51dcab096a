/*
 * Fetches a rich-text document from a configured address and shows it in a dialog, with a progress
 * label until the outcome is known. The show event starts the work, a worker downloads, and
 * ShowTerms, back on the main thread, swaps the label for the text or a failure message.
 * FDownloadActive and the visibility of reTerms decide whether a showing starts a fetch.
 * FTermsHtml keeps the converted text, so a theme change can fill the browser again without
 * another download.
 */
#include "shell/UsageDataTermsForm.h"

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/HttpDownload.h"
#include "core/Localization.h"
#include "core/RtfReader.h"
#include "platform/DeverirRegistry.h"
#include "platform/LibraryFolder.h"
#include "theme/ThemePalette.h"

#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Counted in ticks of the 200 ms timer: the tick that brings the count to 101 stops the dots,
// after 20.2 s. The download goes on.
constexpr int TermsDotTicks = 100;

std::optional<QByteArray> ReadLocalTerms()
{
  QFile file(TUsageDataTermsForm::LocalTermsFile());
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  // An empty file still counts as a document; only a failed open gives no value.
  return file.readAll();
}

} // namespace

TUsageDataTermsForm::TUsageDataTermsForm(QWidget* owner)
    : TBaseForm(owner), laGetting(new QLabel(Translate(u"Loading"_s))), plTerms(new QFrame), reTerms(new QTextBrowser),
      btClose(new QPushButton(Translate(u"Close"_s))), tiGetTerms(new QTimer(this))
{
  setObjectName(u"UsageDataTermsForm"_s);
  setWindowTitle(Translate(u"Deverir Usage Data"_s));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(GetScaledValue(480), GetScaledValue(480));
  laGetting->setObjectName(u"laGetting"_s);
  laGetting->setAlignment(Qt::AlignCenter);
  plTerms->setObjectName(u"plTerms"_s);
  plTerms->hide();
  auto* frame = new QVBoxLayout(plTerms);
  frame->setContentsMargins(1, 1, 1, 1);
  frame->addWidget(reTerms);
  reTerms->setObjectName(u"reTerms"_s);
  // A clicked link would otherwise make the browser load its target in place of the document.
  reTerms->setOpenLinks(false);
  reTerms->setFrameShape(QFrame::NoFrame);
  reTerms->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  reTerms->hide();
  btClose->setObjectName(u"btClose"_s);
  btClose->hide();
  tiGetTerms->setInterval(200);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(laGetting, 1);
  layout->addWidget(plTerms, 1);
  layout->addLayout(buttons);
  connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(tiGetTerms, &QTimer::timeout, this, [this] { tiGetTermsTimer(); });
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this, &TUsageDataTermsForm::ApplyTheme);
  ApplyTheme();
}

void TUsageDataTermsForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  SetPanelColor(plTerms, ThemeColor(TThemeColor::Border, AppTheme()));
  // ShowTerms is what unhides the text, so the constructor's own call fills nothing.
  if (!reTerms->isHidden())
    FillTerms();
}

QString TUsageDataTermsForm::TermsURL()
{
  TDeverirRegistry reg;
  return reg.OpenKeyReadOnly(ProductKey) ? reg.ReadString(u"UsageDataTermsURL"_s).value_or(QString()).trimmed()
                                         : QString();
}

QString TUsageDataTermsForm::LocalTermsFile()
{
  return IncludeTrailingPathDelimiter(LibraryFolder()) + u"usage-data-terms.rtf"_s;
}

void TUsageDataTermsForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  if (!FDownloadActive && !reTerms->isVisible()) {
    // The timer starts first, because StartDownloadTerms may call ShowTerms at once, which has to
    // find it running to stop it.
    tiGetTerms->start();
    StartDownloadTerms();
  }
}

void TUsageDataTermsForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  TBaseForm::keyPressEvent(event);
}

// The fetch runs on a worker; a window closed meanwhile drops its result.
void TUsageDataTermsForm::StartDownloadTerms()
{
  FDownloadActive = true;
  const QString url = TermsURL();
  if (url.isEmpty() || !DeverirThreadCenter) {
    // An address without a thread centre passes no document, so the failure text shows instead of
    // the local copy.
    ShowTerms(url.isEmpty() ? ReadLocalTerms() : std::nullopt);
    return;
  }
  setCursor(Qt::WaitCursor);
  const uint32_t formID = FormID();
  const QPointer<TUsageDataTermsForm> form(this);
  DeverirThreadCenter->StartThread([form, formID, url] {
    const std::optional<QByteArray> document = HttpDownload(url);
    DeverirThreadCenter->Queue([form, formID, document] {
      if (IsFormIDAlive(formID) && form)
        form->ShowTerms(document);
    });
  });
}

void TUsageDataTermsForm::ShowTerms(const std::optional<QByteArray>& document)
{
  laGetting->hide();
  tiGetTerms->stop();
  FDownloadActive = false;
  unsetCursor();
  plTerms->show();
  reTerms->show();
  btClose->show();
  // A failed download and a conversion without a result both leave FTermsHtml empty, which
  // FillTerms takes as failure.
  FTermsHtml = document ? RtfToHtml(*document) : std::nullopt;
  FillTerms();
  emit TermsShown();
}

void TUsageDataTermsForm::FillTerms()
{
  // Setting the whole text again also removes the light colour merged in for an earlier dark
  // theme.
  if (FTermsHtml)
    reTerms->setHtml(*FTermsHtml);
  else
    reTerms->setPlainText(Translate(u"There was a problem downloading the information about Deverir Usage Data. "
                                    "Please try again later."_s));
  if (!IsDarkTheme())
    return;
  // The document's own colours are written for a light page: on a dark one its text takes the
  // theme's text colour.
  QTextCursor all(reTerms->document());
  all.select(QTextCursor::Document);
  QTextCharFormat light;
  light.setForeground(ThemeQColor(TThemeColor::Text));
  // Merging changes the foreground alone; bold, sizes and the rest of the document's formatting
  // stay.
  all.mergeCharFormat(light);
  reTerms->moveCursor(QTextCursor::Start);
}

// One, two, three dots in turn, for about twenty seconds.
void TUsageDataTermsForm::tiGetTermsTimer()
{
  laGetting->setText(Translate(u"Loading"_s) + QString(FTimeCount % 3 + 1, u'.'));
  if (++FTimeCount > TermsDotTicks)
    tiGetTerms->stop();
}

void ShowUsageDataTermsForm(QWidget* owner)
{
  // exec blocks until the window closes; a download that ends later finds the form gone and drops
  // its result.
  TUsageDataTermsForm form(owner);
  form.exec();
}
