// The Redis sentinel controls of the connection dialog: the host of the further sentinels'
// list (ConnectionFormSentinelList.h), the group picker beside the group name and the SSL of the
// connection to the sentinels. Any edit of the main sentinel or of the group throws the further
// sentinels away: they belong to that sentinel's view of that group.
#include "shell/ConnectionForm.h"

#include "shell/ConnectionSentinelMastersForm.h"

#include "core/Localization.h"
#include "model/CMServerSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

void TConnectionForm::ConnectSentinelRows(QToolButton* masterPicker)
{
  // textEdited fires for the user's typing and not for setText, so filling these fields from code
  // does not discard the further sentinels.
  for (QLineEdit* edit : {edSentinelHost, edSentinelPort, edSentinelMasterName})
    connect(edit, &QLineEdit::textEdited, this, &TConnectionForm::SentinelAddressChanged);
  connect(masterPicker, &QToolButton::clicked, this, &TConnectionForm::btSentinelMasterNameClick);
  // A password that is not saved is asked when the sentinel wants it, never typed here.
  connect(ckSentinelSavePassword, &QCheckBox::clicked, this, [this](bool save) {
    ResetConnStatus();
    if (!save)
      ClearMask(edSentinelPassword);
  });
  // toggled also follows setChecked, so the field is enabled or disabled when code changes the
  // box, whereas the clearing above needs a real click.
  connect(ckSentinelSavePassword, &QCheckBox::toggled, edSentinelPassword, &QLineEdit::setEnabled);
}

void TConnectionForm::SentinelAddressChanged()
{
  // Discard unticks the box and empties the rows, so the user has to turn the extra sentinels on
  // again to read them for the new address or group.
  ResetConnStatus();
  FSentinelList->Discard();
}

void TConnectionForm::btRefreshSentinelsClick() { FSentinelList->Refresh(); }

bool TConnectionForm::SentinelsCanBeAsked() const
{
  // The settings pointer is tested before its handle is read; the order matters when no settings
  // are shown.
  return FConnType == ccREDIS && !FBusy && FCMServerSettings && FCMServerSettings->FCCHandle;
}

QString TConnectionForm::SentinelsGroupName() const { return edSentinelMasterName->text(); }

TDeverirHandle TConnectionForm::SaveSentinelsSettings()
{
  // The save comes first, so the handle returned stands for settings that already hold the
  // dialog's values.
  SaveControlsToSettings();
  return ShownSettings();
}

void TConnectionForm::SentinelsReadStarted() { BeginWork(Translate(u"Refreshing"_s) + u" - "_s); }

void TConnectionForm::ClearSettingsSentinels()
{
  // The write access lasts to the end of the method and so covers the change. Settings must be
  // present here; Arrived calls this after matching the shown handle with the one its read began
  // with.
  const TCMReadWriteAccess access(*FCMServerSettings);
  FCMServerSettings->ClearSentinelAddressList();
}

void TConnectionForm::btSentinelMasterNameClick()
{
  if (!SentinelsCanBeAsked())
    return;
  // The pages are saved before the picker gets the settings' handle, so it works with the address
  // as typed. Cancelling the picker does not undo this save.
  SaveControlsToSettings();
  TConnectionSentinelMastersREDISForm picker(this);
  // The picker's inputs are all set before PrepareShow, and exec then blocks until the dialog
  // closes.
  picker.FCMServer = FCMServer.get();
  picker.FCMServerSettingsHandle = ShownSettings();
  picker.FCSFormHandle = FCSFormHandle;
  picker.FMasterName = edSentinelMasterName->text();
  picker.PrepareShow();
  // Cancelling, or accepting without a name, leaves the group and the further sentinels alone.
  if (picker.exec() != QDialog::Accepted || picker.MasterName().isEmpty())
    return;
  edSentinelMasterName->setText(picker.MasterName());
  // setText emits no textEdited, so the discard that typing would cause is started by hand.
  SentinelAddressChanged();
}

// The SSL of the connection to the sentinels, apart from the group's own.
QWidget* TConnectionForm::CreateSentinelSslPage()
{
  // FormPage takes this pointer and sets it to the new page's layout, which the Add calls below
  // fill row by row.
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
  // Sets the first enabled state, since toggled has not fired yet. It touches all five fields, so
  // it must follow their creation.
  UpdateSentinelSslRows();
  return page;
}

void TConnectionForm::UpdateSentinelSslRows()
{
  // A box that is ticked but disabled counts as off, so its rows are disabled too. Their contents
  // are kept.
  const bool ssl = ckSentinelSSL->isEnabled() && ckSentinelSSL->isChecked();
  for (QLineEdit* edit : {edSentinelClientKey, edSentinelClientCert, edSentinelCACert, edSentinelServerNameIndication})
    SetRowEnabled(edit, ssl);
  ckSentinelVerifyCACert->setEnabled(ssl);
}

void TConnectionForm::ckSentinelSSLClick()
{
  UpdateSentinelSslRows();
  // Cleared before the reset, as in UpdateTunnelControls, so that the status takes the look of the
  // new choice.
  FIsReseted = false;
  ResetConnStatus();
}

void TConnectionForm::LoadSentinelSsl()
{
  // Without a handle the fields keep what they show. The "Use SSL" box is not set here, just the
  // files, the name and the verify box.
  if (!FCMSentinelSSL->FCCHandle)
    return;
  TCMSSL& ssl = *FCMSentinelSSL;
  // Held until the method returns, so all five values are read under one access.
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
  // The values are written whether or not "Use SSL" is ticked, so turning it off does not lose
  // them. The server name alone is trimmed; the file paths go in as typed.
  ssl.writeString(TCMSSL::pnClientKeyFile, edSentinelClientKey->text(), -1);
  ssl.writeString(TCMSSL::pnClientCertFile, edSentinelClientCert->text(), -1);
  ssl.writeString(TCMSSL::pnCA, edSentinelCACert->text(), -1);
  ssl.writeString(TCMSSL::pnServerNameIndication, edSentinelServerNameIndication->text().trimmed(), -1);
  ssl.writeBool(TCMSSL::pnVerifyCAName, ckSentinelVerifyCACert->isChecked(), -1);
}
