// The Redis sentinel controls of the connection dialog: the further sentinels of the watched
// group, read from the main sentinel on a worker ("Refresh"), and the group picker beside the
// group name. Any edit of the main sentinel or of the group throws the further sentinels away:
// they belong to that sentinel's view of that group.
#include "shell/ConnectionForm.h"

#include "shell/ConnectionSentinelMastersForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "model/CMServerSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget* TConnectionForm::CreateSentinelsPage()
{
  auto* page = new QWidget;
  page->setObjectName(u"plSentinels"_s);
  auto* layout = new QVBoxLayout(page);
  ckUseExtraSentinels = new QCheckBox(Translate(u"Use extra sentinels"_s));
  ckUseExtraSentinels->setObjectName(u"ckUseExtraSentinels"_s);
  lvSentinels = new QTreeWidget;
  lvSentinels->setObjectName(u"lvSentinels"_s);
  lvSentinels->setRootIsDecorated(false);
  lvSentinels->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvSentinels->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvSentinels->setHeaderLabels({Translate(u"Host"_s), Translate(u"Port"_s)});
  lvSentinels->header()->resizeSection(0, GetScaledValue(300));
  btRefreshSentinels = new QPushButton(Translate(u"Refresh"_s));
  btRefreshSentinels->setObjectName(u"btRefreshSentinels"_s);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btRefreshSentinels);
  layout->addWidget(ckUseExtraSentinels);
  layout->addWidget(lvSentinels, 1);
  layout->addLayout(buttons);
  connect(ckUseExtraSentinels, &QCheckBox::clicked, this, &TConnectionForm::ckUseExtraSentinelsClick);
  connect(btRefreshSentinels, &QPushButton::clicked, this, &TConnectionForm::btRefreshSentinelsClick);
  UpdateSentinelControls();
  return page;
}

void TConnectionForm::ConnectSentinelRows(QToolButton* masterPicker)
{
  for (QLineEdit* edit : {edSentinelHost, edSentinelPort, edSentinelMasterName})
    connect(edit, &QLineEdit::textEdited, this, &TConnectionForm::SentinelAddressChanged);
  connect(masterPicker, &QToolButton::clicked, this, &TConnectionForm::btSentinelMasterNameClick);
  // A password that is not saved is asked when the sentinel wants it, never typed here.
  connect(ckSentinelSavePassword, &QCheckBox::clicked, this, [this](bool save) {
    ResetConnStatus();
    if (!save)
      ClearMask(edSentinelPassword);
  });
  connect(ckSentinelSavePassword, &QCheckBox::toggled, edSentinelPassword, &QLineEdit::setEnabled);
}

void TConnectionForm::SentinelAddressChanged()
{
  ResetConnStatus();
  ckUseExtraSentinels->setChecked(false);
  ckUseExtraSentinelsClick();
}

void TConnectionForm::UpdateSentinelControls()
{
  const bool use = ckUseExtraSentinels->isChecked();
  lvSentinels->setEnabled(use);
  btRefreshSentinels->setEnabled(use);
}

void TConnectionForm::ckUseExtraSentinelsClick()
{
  ResetConnStatus();
  UpdateSentinelControls();
  if (ckUseExtraSentinels->isChecked())
    btRefreshSentinelsClick();
  else
    lvSentinels->clear();
}

void TConnectionForm::btRefreshSentinelsClick()
{
  if (FConnType != ccREDIS || FBusy || !FCMServerSettings || !FCMServerSettings->FCCHandle)
    return;
  const QString master = edSentinelMasterName->text().trimmed();
  SaveControlsToSettings();
  const TDeverirHandle settings = ShownSettings();
  BeginWork(Translate(u"Refreshing"_s) + u" - "_s);

  const uint32_t formID = FormID();
  const QPointer<TConnectionForm> target(this);
  const TDeverirHandle service = FCSFormHandle;
  DeverirThreadCenter->StartThread([target, formID, service, settings, master] {
    const std::vector<TSentinelRow> rows = DiscoverRedisSentinels(service, settings, master);
    DeverirThreadCenter->Queue([target, formID, settings, rows] {
      if (TConnectionForm* form = IsFormIDAlive(formID) ? target.data() : nullptr)
        form->SentinelsArrived(settings, rows);
    });
  });
}

void TConnectionForm::SentinelsArrived(TDeverirHandle settings, const std::vector<TSentinelRow>& rows)
{
  EndWork();
  // The rows belong to the settings they were asked with; another profile may show now.
  if (ShownSettings() == settings) {
    {
      const TCMReadWriteAccess access(*FCMServerSettings);
      FCMServerSettings->ClearSentinelAddressList();
    }
    lvSentinels->clear();
    for (const TSentinelRow& row : rows)
      new QTreeWidgetItem(lvSentinels, {row.Ip, row.Port});
    ckUseExtraSentinels->setChecked(lvSentinels->topLevelItemCount() > 0);
  }
  UpdateSentinelControls();
  emit SentinelsRefreshed(lvSentinels->topLevelItemCount());
}

void TConnectionForm::btSentinelMasterNameClick()
{
  if (FConnType != ccREDIS || FBusy || !FCMServerSettings || !FCMServerSettings->FCCHandle)
    return;
  SaveControlsToSettings();
  TConnectionSentinelMastersREDISForm picker(this);
  picker.FCMServer = FCMServer.get();
  picker.FCMServerSettingsHandle = ShownSettings();
  picker.FCSFormHandle = FCSFormHandle;
  picker.FMasterName = edSentinelMasterName->text();
  picker.PrepareShow();
  if (picker.exec() != QDialog::Accepted || picker.MasterName().isEmpty())
    return;
  edSentinelMasterName->setText(picker.MasterName());
  SentinelAddressChanged();
}

// The SSL of the connection to the sentinels, apart from the group's own.
QWidget* TConnectionForm::CreateSentinelSslPage()
{
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(form);
  page->setObjectName(u"plSentinelSSL"_s);
  ckSentinelSSL = AddCheck(form, u"ckSentinelSSL"_s, Translate(u"Use SSL"_s));
  edSentinelClientKey = AddFileEdit(form, u"edSentinelClientKey"_s, ConnFormColon(u"Client Key"_s));
  edSentinelClientCert = AddFileEdit(form, u"edSentinelClientCert"_s, ConnFormColon(u"Client Certificate"_s));
  edSentinelCACert = AddFileEdit(form, u"edSentinelCACert"_s, ConnFormColon(u"CA Certificate"_s));
  edSentinelServerNameIndication =
    AddEdit(form, u"edSentinelServerNameIndication"_s, ConnFormColon(u"Server Name Indication"_s));
  ckSentinelVerifyCACert = AddCheck(form, u"ckSentinelVerifyCACert"_s, Translate(u"Verify CA Certificate"_s));
  connect(ckSentinelSSL, &QCheckBox::toggled, this, &TConnectionForm::ckSentinelSSLClick);
  UpdateSentinelSslRows();
  return page;
}

void TConnectionForm::UpdateSentinelSslRows()
{
  const bool ssl = ckSentinelSSL->isEnabled() && ckSentinelSSL->isChecked();
  for (QLineEdit* edit : {edSentinelClientKey, edSentinelClientCert, edSentinelCACert, edSentinelServerNameIndication})
    SetRowEnabled(edit, ssl);
  ckSentinelVerifyCACert->setEnabled(ssl);
}

void TConnectionForm::ckSentinelSSLClick()
{
  UpdateSentinelSslRows();
  FIsReseted = false;
  ResetConnStatus();
}

void TConnectionForm::LoadSentinelSsl()
{
  if (!FCMSentinelSSL->FCCHandle)
    return;
  TCMSSL& ssl = *FCMSentinelSSL;
  const TCMReadAccess access(ssl);
  edSentinelClientKey->setText(ssl.readString(TCMSSL::pnClientKeyFile, -1));
  edSentinelClientCert->setText(ssl.readString(TCMSSL::pnClientCertFile, -1));
  edSentinelCACert->setText(ssl.readString(TCMSSL::pnCA, -1));
  edSentinelServerNameIndication->setText(ssl.readString(TCMSSL::pnServerNameIndication, -1));
  ckSentinelVerifyCACert->setChecked(ssl.readBool(TCMSSL::pnVerifyCAName, -1));
}

void TConnectionForm::SaveSentinelSsl()
{
  if (!FCMSentinelSSL->FCCHandle)
    return;
  TCMSSL& ssl = *FCMSentinelSSL;
  const TCMReadWriteAccess access(ssl);
  ssl.writeString(TCMSSL::pnClientKeyFile, edSentinelClientKey->text(), -1);
  ssl.writeString(TCMSSL::pnClientCertFile, edSentinelClientCert->text(), -1);
  ssl.writeString(TCMSSL::pnCA, edSentinelCACert->text(), -1);
  ssl.writeString(TCMSSL::pnServerNameIndication, edSentinelServerNameIndication->text().trimmed(), -1);
  ssl.writeBool(TCMSSL::pnVerifyCAName, ckSentinelVerifyCACert->isChecked(), -1);
}
