/*
 * Builds the rows of the connectivity test, runs the test on a worker and brings the results back
 * to the rows. TestConnectivity copies the page's settings into a core library object, then starts
 * the worker, which takes the groups in the order of TGroup. Once a group's addresses were tried,
 * the worker hands the outcome to GroupStep through Synchronize; the step for DeverirWebService
 * comes last and ends the run. FTestingConnectivity is set from the start until that step and
 * keeps a second run from starting. The steps touch the widget only after IsFormIDAlive has
 * confirmed the dialog's form ID.
 */
#include "shell/ConnectivityDiagnosis.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "icons/ImageCollections.h"
#include "icons/ImageControl.h"
#include "model/CMQwsConnectivitySettings.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString DiagnosisText(const char* text) { return Translate(QString::fromUtf8(text)); }

// What a run shares between the worker and the main-thread steps; the worker writes only while
// no step runs.
struct TConnectivityRun {
  // Made by TestConnectivity before the worker starts and freed by the worker after the last
  // group.
  TDeverirHandle Settings = 0;
  bool Configured = false;
  bool Success = false;
  QString DiagnosticInfo;
};

// Asked for again in every run, so a test uses the addresses the core library gives at that moment
// and not those in the captions.
STQwsConnectivityTestingURLs FetchConnectivityGroup(TConnectivityDiagnosis::TGroup group)
{
  switch (group) {
  case TConnectivityDiagnosis::PublicWebsite:
    return CCDeverir->qwsObtainConnectivityTestingURLs_PublicWebsite(false);
  case TConnectivityDiagnosis::DeverirWebsite:
    return CCDeverir->qwsObtainConnectivityTestingURLs_DeverirWebsite();
  default:
    return CCDeverir->qwsObtainConnectivityTestingURLs_DeverirWebService();
  }
}

// Tests every address of the group, so that the user learns about each one that fails, not
// only the first; the diagnosis holds one line per failed address.
void TestConnectivityGroup(TConnectivityRun& run, const STQwsConnectivityTestingURLs& group)
{
  // The same run object serves all groups in turn, so the text of the previous group has to go
  // first.
  run.DiagnosticInfo.clear();
  run.Configured = group.urls && !group.urls->empty();
  // Leaves Success as the previous group set it; GroupStep looks at Configured first and does not
  // use Success for such a group.
  if (!run.Configured)
    return;
  QStringList failures;
  for (const std::string& url : *group.urls) {
    QString diagnosis;
    // A failure without a diagnosis still gets a line, made of the address and "not reached", so
    // the failure is not lost from the list that decides Success.
    if (!CCDeverir->qwsTestConnectivity(run.Settings, QString::fromStdString(url), diagnosis))
      failures.append(diagnosis.isEmpty() ? QString::fromStdString(url) + u": "_s + DiagnosisText("not reached")
                                          : diagnosis);
  }
  run.Success = failures.isEmpty();
  run.DiagnosticInfo = failures.join(u'\n');
}

} // namespace

QString ConnectivityGroupCaption(const STQwsConnectivityTestingURLs& group)
{
  QString caption = QString::fromStdString(group.name);
  if (!group.urls || group.urls->empty())
    return caption;
  caption += QStringLiteral(" (");
  for (size_t index = 0; index < group.urls->size(); ++index) {
    if (index > 0)
      caption += QStringLiteral(" + ");
    // Three addresses a, b and c under the name N give "N (a + b + ", a line break, two spaces and
    // "c)": the break comes at index 2, after the " + ".
    if (index > 0 && index % 2 == 0)
      caption += QStringLiteral("\r\n  ");
    caption += QString::fromStdString((*group.urls)[index]);
  }
  return caption + QLatin1Char(')');
}

TConnectivityDiagnosis::TConnectivityDiagnosis(uint32_t formID, TSettingsReader readSettings, QWidget* parent)
    : QWidget(parent), FFormID(formID), FReadSettings(std::move(readSettings)), tmDiagnose(new QTimer(this))
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(DiagnosisText("Connectivity Diagnosis"));
  title->setObjectName(QStringLiteral("laConnectivityDiagnosis"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  btTestConnectivity = new QPushButton(DiagnosisText("Test Connectivity"));
  btTestConnectivity->setObjectName(QStringLiteral("btTestConnectivity"));
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(title);
  titleRow->addStretch();
  titleRow->addWidget(btTestConnectivity);
  layout->addLayout(titleRow);

  // In the order of TGroup, since the loop uses the same index for the name and for the row.
  static constexpr std::array<const char*, GroupCount> names{"PublicWebsite", "DeverirWebsite", "DeverirWebService"};
  for (int group = 0; group < GroupCount; ++group) {
    // The row's layout holds the image at 0, the label at 1 and the stretch at 2; MoveTestingLabel
    // relies on these positions.
    TRow& row = FRows[group];
    row.Layout = new QHBoxLayout;
    row.Image = new TImage;
    row.Image->setObjectName(QStringLiteral("img%1Status").arg(QLatin1String(names[group])));
    row.Image->setFixedSize(16, 16);
    // Hidden explicitly, so that it does not appear together with the dialog before there is a
    // result.
    row.Image->hide();
    row.Label = new QLabel;
    row.Label->setObjectName(QStringLiteral("la%1").arg(QLatin1String(names[group])));
    row.Failure = new QLabel;
    row.Failure->setObjectName(QStringLiteral("la%1Failure").arg(QLatin1String(names[group])));
    row.Failure->setWordWrap(true);
    row.Failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row.Failure->hide();
    row.Layout->addWidget(row.Image);
    row.Layout->addWidget(row.Label);
    row.Layout->addStretch();
    layout->addLayout(row.Layout);
    layout->addWidget(row.Failure);
  }
  // Hidden here until a test places it beside a group; it goes with the diagnosis either way.
  laTesting = new QLabel(DiagnosisText("Testing"), this);
  laTesting->setObjectName(QStringLiteral("laTesting"));
  laTesting->hide();

  meDiagnosedIssues = new QPlainTextEdit;
  meDiagnosedIssues->setObjectName(QStringLiteral("meDiagnosedIssues"));
  meDiagnosedIssues->setReadOnly(true);
  meDiagnosedIssues->setFrameShape(QFrame::NoFrame);
  meDiagnosedIssues->setBackgroundRole(QPalette::Window);
  meDiagnosedIssues->viewport()->setAutoFillBackground(false);
  meDiagnosedIssues->hide();
  // Wheel events of a scroll area arrive at its viewport, so the filter sits there and not on the
  // text box itself.
  meDiagnosedIssues->viewport()->installEventFilter(this);
  layout->addWidget(meDiagnosedIssues, 1);

  // The captions are asked for on the main thread while the dialog is made.
  if (CCDeverir) {
    // The two websites show their addresses in the caption; the web service's row shows the name
    // alone.
    FRows[PublicWebsite].Label->setText(ConnectivityGroupCaption(FetchConnectivityGroup(PublicWebsite)));
    FRows[DeverirWebsite].Label->setText(ConnectivityGroupCaption(FetchConnectivityGroup(DeverirWebsite)));
    FRows[DeverirWebService].Label->setText(QString::fromStdString(FetchConnectivityGroup(DeverirWebService).name));
  }

  // With four states of the dots, one round takes 800 ms.
  tmDiagnose->setInterval(200);
  connect(tmDiagnose, &QTimer::timeout, this, [this] { AdvanceDots(); });
  connect(btTestConnectivity, &QPushButton::clicked, this, [this] { TestConnectivity(); });
}

bool TConnectivityDiagnosis::eventFilter(QObject* watched, QEvent* event)
{
  // While the window is disabled the event takes its normal way and the box is not scrolled from
  // here.
  if (watched != meDiagnosedIssues->viewport() || event->type() != QEvent::Wheel || !window()->isEnabled())
    return QWidget::eventFilter(watched, event);
  const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
  // A sideways turn says nothing about up or down.
  if (delta == 0)
    return QWidget::eventFilter(watched, event);
  QScrollBar* bar = meDiagnosedIssues->verticalScrollBar();
  // Just the sign of the turn counts: a delta of 120 and one of 240 both move the bar by one
  // single step.
  bar->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
  return true;
}

// Brings the rows back to the state before a first test, so that no result of an earlier run
// stands beside those of the new one.
void TConnectivityDiagnosis::ResetDisplay()
{
  tmDiagnose->stop();
  laTesting->hide();
  meDiagnosedIssues->clear();
  meDiagnosedIssues->hide();
  for (TRow& row : FRows) {
    row.Image->hide();
    row.Image->setToolTip(QString());
    row.Failure->clear();
    row.Failure->hide();
    row.ImageIndex = -1;
  }
}

void TConnectivityDiagnosis::WriteSettings(TDeverirHandle settings) const
{
  // Reads the page's controls through the callback, which is why this runs before the worker is
  // started and not on it.
  const TConnectivityTestSettings page = FReadSettings();
  bool portIsNumber = false;
  // Spaces around the number are accepted: " 8080 " gives 8080, while an empty field, "80a" or
  // "-1" leaves portIsNumber false and 0 is written.
  const uint32_t port = page.ProxyPort.trimmed().toUInt(&portIsNumber);
  TCMWriting<TCMQwsConnectivitySettings> wrapper(settings);
  wrapper.SetUseProxy(page.UseProxy);
  wrapper.SetProxyType(page.Socks5 ? 1 : 0);
  wrapper.SetProxyHost(page.ProxyHost);
  wrapper.SetProxyPort(portIsNumber ? port : 0);
  wrapper.SetProxyUserName(page.ProxyUserName);
  wrapper.SetProxyPassword(page.ProxyPassword);
  wrapper.SetVerifyCA(page.VerifyCA);
}

void TConnectivityDiagnosis::TestConnectivity()
{
  // The button, or a direct call, does nothing while a run is on; the flag falls again in
  // GroupStep.
  if (FTestingConnectivity || !CCDeverir || !DeverirThreadCenter)
    return;
  ResetDisplay();
  auto run = std::make_shared<TConnectivityRun>();
  run->Settings = CCDeverir->qwsCreateConnectivitySettings();
  // Leaves before FTestingConnectivity is set and TestingChanged is sent, so the dialog is not
  // frozen for a run that did not start.
  if (!run->Settings)
    return;
  WriteSettings(run->Settings);

  FTestingConnectivity = true;
  emit TestingChanged(true);
  // Copied out of the object, so that the check whether the dialog still lives does not itself
  // read the dialog's child.
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, formID, run] {
    DeverirThreadCenter->Synchronize([this, formID] {
      if (IsFormIDAlive(formID))
        StartStep();
    });
    // The loop goes on to the end even when the dialog has gone; the steps then do nothing, and
    // the worker still reaches the line that frees the settings.
    for (int group = 0; group < GroupCount; ++group) {
      TestConnectivityGroup(*run, FetchConnectivityGroup(TGroup(group)));
      // Synchronize waits until the step has run, so GroupStep can read the run by reference
      // before the next group overwrites it.
      DeverirThreadCenter->Synchronize([this, formID, group, run] {
        if (IsFormIDAlive(formID))
          GroupStep(TGroup(group), run->Configured, run->Success, run->DiagnosticInfo);
      });
    }
    CCDeverir->qwsFreeConnectivitySettings(run->Settings);
  });
}

// Text and counter start together, because the previous run may have ended with dots behind the
// word.
void TConnectivityDiagnosis::StartStep()
{
  laTesting->setText(DiagnosisText("Testing"));
  MoveTestingLabel(PublicWebsite);
  laTesting->show();
  FTestingCount = 0;
  tmDiagnose->start();
}

// Position 2 lies between the caption and the stretch. The layout takes the label out of the row
// it was in, so one label serves the three rows.
void TConnectivityDiagnosis::MoveTestingLabel(TGroup group) { FRows[group].Layout->insertWidget(2, laTesting); }

// The image follows the group's result: reached, failed, or not configured (no address); the
// diagnosis shows only for a failed web service that gave a text.
void TConnectivityDiagnosis::GroupStep(TGroup group, bool configured, bool success, const QString& diagnosticInfo)
{
  // Without an address success has no meaning, so such a group counts neither as failed nor as
  // reached.
  const bool failed = configured && !success;
  const QString note = !configured ? DiagnosisText("Not configured: there is no address to test.")
                                   : (failed ? diagnosticInfo : QString());
  TRow& row = FRows[group];
  row.ImageIndex = !configured ? ImageIndex16x16::OV_Unknown
                               : (failed ? ImageIndex16x16::OV_Error : ImageIndex16x16::OV_Ready);
  LoadImageFromImageList(il16x16, this, row.Image, row.ImageIndex, true);
  // A reached group has an empty note and gets "Reached"; the other two outcomes show their note
  // as the tooltip too.
  row.Image->setToolTip(configured && !failed ? DiagnosisText("Reached") : note);
  row.Image->show();
  row.Failure->setText(note);
  // The web service's diagnosis has a box of its own below.
  row.Failure->setVisible(!note.isEmpty() && !(failed && group == DeverirWebService));
  // An earlier group merely passes the "Testing" label on to the row tested next; the run goes on
  // and the timer keeps running.
  if (group != DeverirWebService) {
    MoveTestingLabel(TGroup(group + 1));
    return;
  }
  if (failed && !diagnosticInfo.isEmpty()) {
    meDiagnosedIssues->setPlainText(diagnosticInfo);
    // Starts the reader at the first failed address.
    meDiagnosedIssues->verticalScrollBar()->setValue(0);
    meDiagnosedIssues->show();
  }
  tmDiagnose->stop();
  laTesting->hide();
  // Cleared before the signal, so that a receiver asking IsTesting() gets false and may start
  // another run.
  FTestingConnectivity = false;
  emit TestingChanged(false);
}

void TConnectivityDiagnosis::AdvanceDots()
{
  // Goes 0, 1, 2, 3 and back to 0, so the label runs from "Testing" to "Testing..." and starts
  // over.
  FTestingCount = (FTestingCount + 1) % 4;
  laTesting->setText(DiagnosisText("Testing") + QString(FTestingCount, QLatin1Char('.')));
}
