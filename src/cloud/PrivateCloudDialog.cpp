/*
 * Collects the address and options of a private cloud and hands them to the engine, either to try
 * the connection or to save it. TestConnection and Save take the same path: read the controls,
 * call SetBusy, run the engine call on a worker, then queue the answer back, where SetIdle comes
 * first and the message line is filled after it. The form id taken before the worker starts
 * decides whether the answer may still touch the dialog. FTesting tells done that a test has to be
 * cancelled.
 */
#include "cloud/PrivateCloudDialog.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CMCloud.h"
#include "theme/ThemePalette.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPrivateCloudDesignForm::TPrivateCloudDesignForm(TCMCloud* cloud, QWidget* owner) : TBaseForm(owner), FCloud(cloud)
{
  setObjectName(u"PrivateCloudDesignForm"_s);
  auto* column = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  edHost = new QLineEdit(this);
  edHost->setObjectName(u"edHost"_s);
  edPort = new QLineEdit(this);
  edPort->setObjectName(u"edPort"_s);
  edPort->setFixedWidth(ScaleValue(this, 80));
  // Digits only: a sign or a letter is refused as it is typed; the range is the save's check.
  edPort->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,10}"_s), edPort));
  fields->addRow(Translate(u"Host"_s) + u':', edHost);
  fields->addRow(Translate(u"Port"_s) + u':', edPort);
  column->addLayout(fields);
  ckVerifyServerCert = new QCheckBox(Translate(u"Verify Server Certificate"_s), this);
  ckVerifyServerCert->setObjectName(u"ckVerifyServerCert"_s);
  ckEnablePushSync = new QCheckBox(Translate(u"Enable Push Synchronization"_s), this);
  ckEnablePushSync->setObjectName(u"ckEnablePushSync"_s);
  column->addWidget(ckVerifyServerCert);
  column->addWidget(ckEnablePushSync);
  laMessage = new QLabel(this);
  laMessage->setObjectName(u"laMessage"_s);
  laMessage->setWordWrap(true);
  BindThemeColor(laMessage, QPalette::WindowText, TThemeColor::CloudErrorText);
  column->addWidget(laMessage);
  column->addStretch(1);
  // The button bar under a divider line.
  auto* plLine = new QWidget(this);
  plLine->setObjectName(u"plLine"_s);
  plLine->setFixedHeight(1);
  BindThemeColor(plLine, QPalette::Window, TThemeColor::CloudManagerDivider);
  column->addWidget(plLine);
  Panel1 = NewNamedPanel(this, u"Panel1"_s);
  Panel1->setFixedHeight(ScaleValue(this, 41));
  BindThemeColor(Panel1, QPalette::Window, TThemeColor::CloudDialogButtonBar);
  column->addWidget(Panel1);
  // The buttons and laTesting are made as children of the dialog, but adding them to this layout
  // makes Panel1 their parent. Their usability therefore hangs on Panel1's own enabled state as
  // well.
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(ScaleValue(this, 8), 0, ScaleValue(this, 8), 0);
  btTestConnection = new QPushButton(Translate(u"Test Connection"_s), this);
  btTestConnection->setObjectName(u"btTestConnection"_s);
  btOK = new QPushButton(Translate(u"OK"_s), this);
  btOK->setObjectName(u"btOK"_s);
  btOK->setDefault(true);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btCancel->setObjectName(u"btCancel"_s);
  laTesting = new QLabel(Translate(u"Testing"_s) + u"..."_s, this);
  laTesting->setObjectName(u"laTesting"_s);
  laTesting->hide();
  buttons->addWidget(btTestConnection);
  buttons->addWidget(laTesting);
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  resize(ScaleValue(this, 480), ScaleValue(this, 240));
  connect(btTestConnection, &QPushButton::clicked, this, &TPrivateCloudDesignForm::TestConnection);
  connect(btOK, &QPushButton::clicked, this, &TPrivateCloudDesignForm::Save);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

  // FTitle keeps the plain title, so that SetBusy can append a status to it and SetIdle can put it
  // back.
  FTitle = cloud ? Translate(u"Edit On-Prem Server"_s) : Translate(u"New On-Prem Server"_s);
  setWindowTitle(FTitle);
  // A new cloud starts with verification on. For an existing one the cached choice below replaces
  // this.
  ckVerifyServerCert->setChecked(true);
  if (cloud) {
    edHost->setText(cloud->FHost_Cache);
    edPort->setText(QString::number(cloud->FPort_Cache));
    ckVerifyServerCert->setChecked(cloud->FVerifyServerCertificate_Cache);
    ckEnablePushSync->setChecked(cloud->FEnablePushSync_Cache);
  }
  edHost->setFocus();
}

// Empty or not a decimal number: 0, which the check refuses with its reason.
int32_t TPrivateCloudDesignForm::PortValue() const
{
  bool ok = false;
  // The validator lets ten digits through, which can be more than an int holds: 9999999999 makes
  // toInt fail and gives 0, just as an empty field does, while 70000 is passed on unchanged.
  const int value = edPort->text().toInt(&ok);
  return ok ? value : 0;
}

void TPrivateCloudDesignForm::SetBusy(const QString& status)
{
  // The last run's message goes away at once, so it can't be taken for the result of the run now
  // starting.
  laMessage->clear();
  setWindowTitle(FTitle + u" - "_s + status);
  DisableUIOwn();
}

void TPrivateCloudDesignForm::SetIdle()
{
  setWindowTitle(FTitle);
  laTesting->hide();
  EnableUIOwn();
}

void TPrivateCloudDesignForm::TestConnection()
{
  // The controls are read here, on the main thread. The worker gets copies, because widgets must
  // not be touched from another thread.
  const QString host = edHost->text();
  const int32_t port = PortValue();
  const bool verify = ckVerifyServerCert->isChecked();
  SetBusy(Translate(u"Testing"_s));
  // A server that never answers must not hold the dialog: Cancel stops the test and closes it.
  Panel1->setEnabled(true);
  // A child of a disabled widget can't be used whatever its own flag says, which is why Panel1 is
  // enabled before the button and the label.
  btCancel->setEnabled(true);
  laTesting->setEnabled(true);
  laTesting->show();
  FTesting = true;
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, host, port, verify, formID] {
    const bool connected = CCDeverir->deverirSyncTestPrivateCloudConnection(host, port, verify);
    const QString message =
      connected ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, connected, message, formID] {
      // The id no longer matches once done has renewed it, so a cancelled test leaves no message
      // and opens no box. The check has to come before the first use of a member.
      if (!IsFormIDAlive(formID))
        return;
      FTesting = false;
      SetIdle();
      // The message is empty after a success, which keeps the line blank while the box below
      // reports it. A failure shows only here.
      laMessage->setText(message);
      if (connected)
        WShowMessage(Translate(u"Connection Successful"_s), 32516);
    });
  });
}

void TPrivateCloudDesignForm::done(int result)
{
  // A new form id drops the cancelled test's answer: the closed dialog is told nothing.
  if (FTesting) {
    // The worker is still inside the engine call at this point. The cancel is meant for that call,
    // and the new id covers an answer that was already queued. Without a running test the dialog
    // closes with its id unchanged.
    CCDeverir->deverirSyncCancelPrivateCloudConnectionTest();
    RenewFormID();
  }
  TBaseForm::done(result);
}

void TPrivateCloudDesignForm::Save()
{
  // The handle is 0 for a new cloud. It is fetched before the worker starts, so the worker doesn't
  // reach into the wrapper.
  const TDeverirHandle cloud = FCloud ? FCloud->CCHandle() : 0;
  const QString host = edHost->text();
  const int32_t port = PortValue();
  const bool verify = ckVerifyServerCert->isChecked();
  const bool pushSync = ckEnablePushSync->isChecked();
  SetBusy(Translate(u"Saving"_s));
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, cloud, host, port, verify, pushSync, formID] {
    const TDeverirHandle saved = CCDeverir->deverirSyncSavePrivateCloud(cloud, host, port, verify, pushSync);
    const QString message =
      saved ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, saved, message, formID] {
      if (!IsFormIDAlive(formID))
        return;
      SetIdle();
      laMessage->setText(message);
      // Set before accept, so that a caller woken by the closing dialog already finds the handle
      // in SavedCloud. After a refusal it is 0 and the dialog stays open with the typed values.
      FSaved = saved;
      if (saved)
        accept();
    });
  });
}
