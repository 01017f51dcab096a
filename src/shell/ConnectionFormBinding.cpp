// The two-way binding of the connection dialog's controls to the settings of the dirty copy:
// the flat settings, the SSL, SSH and HTTP sub-objects and the custom database list. A password
// is never read into an edit; a stored one shows as the mask, and an edit still showing the
// mask the load put there leaves the stored password as it is.
#include "shell/ConnectionForm.h"

#include "core/Localization.h"
#include "shell/ConnectionURIPanel.h"
#include "engine/CCDeverir.h"
#include "model/CMServer.h"
#include "model/CMServerSettings.h"
#include "model/ConnectionKinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The session limit edit shows this while no limit is set.
constexpr uint32_t BindingDefaultSessionLimit = 10;
// A stored SSH port of 0 shows as 22, and text that is no number is saved as 22, so a load
// followed by a save turns an unset port into 22.
constexpr uint32_t BindingDefaultSshPort = 22;

// The text is trimmed first, so " 3306 " gives 3306. An empty edit, letters or a number too large
// for 32 bits give the fallback; a typed 0 parses, so it comes back as 0 and not as the fallback.
uint32_t BindingNumber(const QLineEdit* edit, uint32_t fallback = 0)
{
  bool ok = false;
  const uint32_t value = edit->text().trimmed().toUInt(&ok);
  return ok ? value : fallback;
}

// Zero shows as an empty edit. BindingNumber reads an empty edit back as 0 by default, so an unset
// number survives a load and a save unchanged.
QString BindingNumberText(uint32_t value) { return value ? QString::number(value) : QString(); }

// Memos show Windows line breaks as the stored text's own breaks.
QString BindingMemoText(const QString& stored)
{
  // replace() works in place, so it runs on a copy. "a\r\nb" becomes "a\nb"; the save writes the
  // memo's text as it is and does not put the Windows breaks back.
  QString text = stored;
  text.replace(u"\r\n"_s, u"\n"_s);
  return text;
}

} // namespace

// One timeout row: its check box, its edit and the two settings they stand for. Load and save walk
// the same rows, so a row cannot be loaded through one key and saved through another.
struct TConnectionForm::TTimeoutBinding {
  QCheckBox* Check;
  QLineEdit* Edit;
  TCMServerSettingKey UseKey;
  TCMServerSettingKey ValueKey;
};

// The rows are built anew on each call from the form's widget pointers, so the controls must exist
// by then. A further timeout needs just a row here to be both loaded and saved.
std::vector<TConnectionForm::TTimeoutBinding> TConnectionForm::TimeoutBindings() const
{
  return {
    {ckUseReadTimeout, edReadTimeout, skUseReadTimeout, skReadTimeout},
    {ckUseWriteTimeout, edWriteTimeout, skUseWriteTimeout, skWriteTimeout},
    {ckUseExecutionTimeout, edExecutionTimeout, skUseExecutionTimeout, skExecutionTimeout},
    {ckUseServerSelectionTimeout, edServerSelectionTimeout, skUseServerSelectionTimeout, skServerSelectionTimeout},
    {ckUseSocketTimeout, edSocketTimeout, skUseSocketTimeout, skSocketTimeout},
  };
}

// The mask stands for a stored password, so it shows only when a saved password is there to
// keep: a connection without one (a SQLite file, a server that asks) shows an empty box.
void TConnectionForm::LoadControlsFromSettings()
{
  // Cleared before the return below, so even a load that finds no handle forgets which edits were
  // masked.
  FMaskedEdits.clear();
  // Without a server or a handle the controls keep what they show. FCMServerSettings itself is not
  // tested for null, so it must be set before the first load.
  if (!FCMServer || !FCMServer->FCCHandle || !FCMServerSettings->FCCHandle)
    return;
  {
    // The block ends the access to the server object before the one to the settings opens.
    const TCMReadAccess access(*FCMServer);
    edConnectionName->setText(FCMServer->GetName());
    FRemarksMemo->setPlainText(FCMServer->Remarks());
    // A duplicate starts with an empty path, so the path of the connection it was copied from is
    // not carried over to it.
    edSettingSavePath->setText(FMode == cfDuplicateConnection
                                 ? QString()
                                 : FCMServer->readString(FCMServer->GetPropertyIndex(svkSettingsSavePath), -1));
  }
  TCMServerSettings& settings = *FCMServerSettings;
  // This access lasts until the method returns, so the helpers called further down run while it is
  // open.
  const TCMReadAccess access(settings);
  // For SQL Server the host edit shows host and port joined, with the flag telling whether the
  // port was given explicitly. SaveControlsToSettings takes the three apart again with
  // SplitMssqlHost, so the two helpers must stay each other's inverse.
  if (FConnType == ccMSSQL)
    edHost->setText(
      JoinMssqlHost({settings.GetString(skHostname), settings.GetUInt(skPort), settings.GetBool(skPortSpecified)}));
  else
    edHost->setText(settings.GetString(skHostname));
  edPort->setText(BindingNumberText(settings.GetUInt(skPort)));
  edInitialDatabase->setText(settings.GetString(skInitialDatabase));
  edServiceName->setText(settings.GetString(skServiceName));
  (settings.GetInt(skServiceNameType) == 1 ? rbSID : rbServiceName)->setChecked(true);
  edDatabaseFileName->setText(settings.GetString(skDatabaseFile));
  // The choice between an existing and a new file is not read from the settings: each load that
  // gets this far goes back to the existing file.
  rbExisting->setChecked(true);
  edUserName->setText(settings.GetString(skUsername));
  // Emptied first, so no text typed for an earlier connection is left when no mask is due. The
  // mask needs both the save flag and a stored password; the password is read just to see whether
  // it is empty and goes into no control.
  edPassword->clear();
  const bool savePassword = settings.GetBool(skSavePassword);
  ShowMask(edPassword, savePassword && !settings.GetPassword().isEmpty());
  ckSavePassword->setChecked(savePassword);
  if (FConnType == ccODBC || FConnType == ccSNOWFLAKE || FConnType == ccDAMENG) {
    const QString source = settings.GetString(skDataSourceName);
    // findText gives -1 for a source that is not in the list. Its name then goes into the edit
    // part of the box, and since the save takes currentText, a source unknown on this machine is
    // kept.
    const int index = cbODBCDataSources->findText(source);
    if (index >= 0)
      cbODBCDataSources->setCurrentIndex(index);
    else
      cbODBCDataSources->setEditText(source);
  }

  ckUsePingInterval->setChecked(settings.GetBool(skUseKeepAlive));
  edPingInterval->setText(BindingNumberText(settings.GetUInt(skKeepAliveInterval)));
  ckUseConnectionTimeout->setChecked(settings.GetBool(skUseConnectionTimeout));
  edConnectionTimeout->setText(BindingNumberText(settings.GetUInt(skConnectionTimeout)));
  ckCompression->setChecked(settings.GetBool(skUseCompression));
  ckAutoConnect->setChecked(settings.GetBool(skIsAutoConnect));
  // The values are shown even when their check box is off, so a switched-off timeout keeps its
  // number through a save.
  for (const TTimeoutBinding& row : TimeoutBindings()) {
    row.Check->setChecked(settings.GetBool(row.UseKey));
    row.Edit->setText(BindingNumberText(settings.GetUInt(row.ValueKey)));
  }
  // The stored role is the index in the box, so the order of the items must not change. An index
  // out of range goes to the nearest end: with three roles, 7 selects the last and -1 the first.
  // The box must already be filled, as std::clamp does not allow an upper bound of -1 below the
  // lower bound 0.
  cbRole->setCurrentIndex(std::clamp(settings.GetInt(skConnectionRole), 0, cbRole->count() - 1));
  ckOSAuthentication->setChecked(settings.GetBool(skUseOSAuthentication));
  ckTrustServerCertificate->setChecked(settings.GetBool(skTrustServerCertificate));
  ckUseEncryption->setChecked(settings.GetBool(skUseEncryption));
  ckSocket->setChecked(settings.GetBool(skUseSocketFile));
  edSocket->setText(settings.GetString(skSocketFile));
  ckRetryReads->setChecked(settings.GetBool(skRetryReads));
  ckRetryWrites->setChecked(settings.GetBool(skRetryWrites));
  ckSQLiteEncrypted->setChecked(settings.GetBool(skIsEncrypted));
  const bool saveEncrypt = settings.GetBool(skSaveEncryptPassword);
  edEncryptedPassword->clear();
  ShowMask(edEncryptedPassword, saveEncrypt && !settings.GetString(skEncryptPassword).isEmpty());
  ckEncryptedSavePassword->setChecked(saveEncrypt);
  // A limit of 0 means none. It loads as an unticked box with 10 in the edit, so ticking the box
  // without typing saves 10; a stored 25 loads as a ticked box with 25.
  const uint32_t sessionLimit = settings.GetUInt(skSessionLimit);
  ckSessionLimit->setChecked(sessionLimit != 0);
  edSessionLimit->setText(QString::number(sessionLimit ? sessionLimit : BindingDefaultSessionLimit));
  edConnectionParameters->setPlainText(BindingMemoText(settings.GetString(skConnectionParameters)));
  edInitialQueries->setPlainText(BindingMemoText(settings.GetString(skInitialSessionQueries)));
  ckSSL->setChecked(settings.GetBool(skUseSSL));
  ckSSH->setChecked(settings.GetBool(skUseSSH));
  ckHTTP->setChecked(settings.GetBool(skUseHTTP));
  // Loaded last, a stored HTTP tunnel goes on as a click on its box does: SSL and SSH go off.
  if (ckHTTP->isChecked())
    HttpTunnelTurnedOn();
  ckSentinelSSL->setChecked(settings.GetBool(skSentinelUseSSL));
  FDatabases->SetUsesCustomList(settings.GetBool(skUseCustomDbList));
  FSentinelList->Load(settings);
  LoadKindChoices();
  LayoutGeneralRows();
  ShowPages();
  LoadAdvancedChoices();
  // The sub-objects open accesses of their own, each tested for its own handle, so one that is
  // absent does not stop the others from loading.
  LoadSubObjects();
  FDatabases->Load();
  FIsReseted = false;
  ResetConnStatus();
}

// Writes the controls back as they stand, without checking them. The URI exports and the fetch of
// the database names call it too, so it runs well before the dialog is accepted and must not
// assume complete input.
void TConnectionForm::SaveControlsToSettings()
{
  // The same condition as in the load: where nothing could be loaded, nothing is written, and the
  // caller is not told.
  if (!FCMServer || !FCMServer->FCCHandle || !FCMServerSettings->FCCHandle)
    return;
  {
    const TCMReadWriteAccess access(*FCMServer);
    FCMServer->SetName(edConnectionName->text());
    FCMServer->SetRemarks(FRemarksMemo->toPlainText());
    FCMServer->writeString(FCMServer->GetPropertyIndex(svkSettingsSavePath), edSettingSavePath->text(), -1);
  }
  TCMServerSettings& settings = *FCMServerSettings;
  // Held until the method returns, so the sentinel, kind, sub-object and database saves below run
  // while it is open.
  const TCMReadWriteAccess access(settings);
  if (FConnType == ccMSSQL) {
    // Both edits go in, as the port may stand in the host text or in the port edit. The result
    // also says whether a port was given, which the number alone could not tell.
    const TMssqlHostPort value = SplitMssqlHost(edHost->text(), edPort->text());
    settings.SetString(skHostname, value.Host);
    settings.SetUInt(skPort, value.Port);
    settings.SetBool(skPortSpecified, value.PortSpecified);
  } else {
    settings.SetString(skHostname, edHost->text().trimmed());
    // An empty or unreadable port is saved as 0, which the load shows as an empty edit again.
    settings.SetUInt(skPort, BindingNumber(edPort));
  }
  settings.SetString(skInitialDatabase, edInitialDatabase->text());
  settings.SetString(skServiceName, edServiceName->text());
  // 1 stands for a SID and 0 for a service name; the load takes any value but 1 as a service name.
  settings.SetInt(skServiceNameType, rbSID->isChecked() ? 1 : 0);
  settings.SetString(skDatabaseFile, edDatabaseFileName->text());
  settings.SetString(skUsername, edUserName->text());
  // Without this test the characters of the mask would be saved as the password. Text the user
  // typed, an emptied box included, replaces the stored one.
  if (!IsMasked(edPassword))
    settings.SetPassword(edPassword->text());
  settings.SetBool(skSavePassword, ckSavePassword->isChecked());
  // The load fills this box for the same three kinds. For another kind it may hold leftover text,
  // which would overwrite the setting, so the two conditions must stay alike.
  if (FConnType == ccODBC || FConnType == ccSNOWFLAKE || FConnType == ccDAMENG)
    settings.SetString(skDataSourceName, cbODBCDataSources->currentText());
  if (FConnType == ccSQLITE) {
    // The form's own object takes what the OK makes of the file: open it, or make a new one.
    TCMBase formObject;
    formObject.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FCSFormHandle));
    // The form service may give no handle; the choice of file is then not passed on.
    if (formObject.FCCHandle) {
      const TCMReadWriteAccess formAccess(formObject);
      // The value is 1 for a new SQLite 2 file, 2 for a new SQLite 3 file and 0 when neither
      // button is on, as after a load, which selects the existing file.
      formObject.writeInt(0, rbSQLite2->isChecked() ? 1 : rbSQLite3->isChecked() ? 2 : 0, -1);
    }
  }

  settings.SetBool(skUseKeepAlive, ckUsePingInterval->isChecked());
  settings.SetUInt(skKeepAliveInterval, BindingNumber(edPingInterval));
  settings.SetBool(skUseConnectionTimeout, ckUseConnectionTimeout->isChecked());
  settings.SetUInt(skConnectionTimeout, BindingNumber(edConnectionTimeout));
  settings.SetBool(skUseCompression, ckCompression->isChecked());
  settings.SetBool(skIsAutoConnect, ckAutoConnect->isChecked());
  for (const TTimeoutBinding& row : TimeoutBindings()) {
    settings.SetBool(row.UseKey, row.Check->isChecked());
    settings.SetUInt(row.ValueKey, BindingNumber(row.Edit));
  }
  // currentIndex is -1 when nothing is selected; that is saved as 0, the first role.
  settings.SetInt(skConnectionRole, qMax(cbRole->currentIndex(), 0));
  settings.SetBool(skUseOSAuthentication, ckOSAuthentication->isChecked());
  settings.SetBool(skTrustServerCertificate, ckTrustServerCertificate->isChecked());
  settings.SetBool(skUseEncryption, ckUseEncryption->isChecked());
  settings.SetBool(skUseSocketFile, ckSocket->isChecked());
  settings.SetString(skSocketFile, edSocket->text().trimmed());
  settings.SetBool(skRetryReads, ckRetryReads->isChecked());
  settings.SetBool(skRetryWrites, ckRetryWrites->isChecked());
  settings.SetBool(skIsEncrypted, ckSQLiteEncrypted->isChecked());
  if (!IsMasked(edEncryptedPassword))
    settings.SetString(skEncryptPassword, edEncryptedPassword->text());
  settings.SetBool(skSaveEncryptPassword, ckEncryptedSavePassword->isChecked());
  // An unticked box saves 0 whatever the edit shows. A ticked box over text that is no number
  // saves 0 as well, and so loads as no limit next time.
  settings.SetUInt(skSessionLimit, ckSessionLimit->isChecked() ? BindingNumber(edSessionLimit) : 0);
  settings.SetString(skConnectionParameters, edConnectionParameters->toPlainText());
  settings.SetString(skInitialSessionQueries, edInitialQueries->toPlainText());
  settings.SetBool(skUseSSL, ckSSL->isChecked());
  settings.SetBool(skUseSSH, ckSSH->isChecked());
  settings.SetBool(skUseHTTP, ckHTTP->isChecked());
  settings.SetBool(skSentinelUseSSL, ckSentinelSSL->isChecked());
  settings.SetBool(skUseCustomDbList, FDatabases->UsesCustomList());
  // The sentinel list is loaded for each kind but written for Redis alone, so a connection of
  // another kind keeps the sentinels it had stored.
  if (FConnType == ccREDIS)
    FSentinelList->Save(settings);
  SaveKindChoices();
  SaveAdvancedChoices();
  SaveSubObjects();
  // The argument picks the list to write: the attached files for SQLite, the custom database names
  // for the other kinds.
  FDatabases->Save(FConnType == ccSQLITE);
}

// The sub-objects' secrets follow the same mask rule as the connection's password.
void TConnectionForm::LoadSubObjects()
{
  LoadSentinelSsl();
  // A sub-object without a handle is passed over, and its controls keep what they showed before.
  if (FCMSSL->FCCHandle) {
    TCMSSL& ssl = *FCMSSL;
    const TCMReadAccess access(ssl);
    ckSSLAuthen->setChecked(ssl.readBool(TCMSSL::pnUseAuthentication, -1));
    edClientKey->setText(ssl.readString(TCMSSL::pnClientKeyFile, -1));
    edClientCert->setText(ssl.readString(TCMSSL::pnClientCertFile, -1));
    edCACert->setText(ssl.readString(TCMSSL::pnCA, -1));
    edRootCertificate->setText(ssl.readString(TCMSSL::pnRootCert, -1));
    edPGSSLCRL->setText(ssl.readString(TCMSSL::pnCRLFile, -1));
    edCipher->setText(ssl.readString(TCMSSL::pnCipher, -1));
    ckVerifyCACert->setChecked(ssl.readBool(TCMSSL::pnVerifyCAName, -1));
    ckWeakCertValidation->setChecked(ssl.readBool(TCMSSL::pnWeakCertValidation, -1));
    ckAllowInvalidHostNames->setChecked(ssl.readBool(TCMSSL::pnAllowInvalidHostName, -1));
    // The stored mode is matched by its text, so the items of the box must read exactly as the
    // stored values do. With no match the last item is taken, so the strictest mode must stay
    // last.
    const int mode = cbPGSSLMode->findText(ssl.readString(TCMSSL::pnMode, -1));
    // Without a stored mode the server's certificate and name are checked.
    cbPGSSLMode->setCurrentIndex(mode >= 0 ? mode : cbPGSSLMode->count() - 1);
    edServerNameIndication->setText(ssl.readString(TCMSSL::pnServerNameIndication, -1));
    ckSaveClientKeyPassword->setChecked(ssl.readBool(TCMSSL::pnSaveClientKeyPassword, -1));
    edClientKeyPassword->clear();
    ShowMask(edClientKeyPassword, ssl.readBool(TCMSSL::pnSaveClientKeyPassword, -1) &&
                                    !ssl.readString(TCMSSL::pnClientKeyPassword, -1).isEmpty());
  }
  if (FCMSSHTunnel->FCCHandle) {
    TCMSSHTunnel& ssh = *FCMSSHTunnel;
    const TCMReadAccess access(ssh);
    edSshHost->setText(ssh.readString(TCMSSHTunnel::pnHost, -1));
    const uint32_t port = ssh.readUInt(TCMSSHTunnel::pnPort, -1);
    edSshPort->setText(QString::number(port ? port : BindingDefaultSshPort));
    edSshUsername->setText(ssh.readString(TCMSSHTunnel::pnUsername, -1));
    const int method = ssh.readInt(TCMSSHTunnel::pnAuthenticationMethod, -1);
    // The number is an index into the box; one outside it, such as -1, selects the first method.
    cbSshAuthenMethod->setCurrentIndex(method >= 0 && method < cbSshAuthenMethod->count() ? method : 0);
    edSshPrivateKey->setText(ssh.readString(TCMSSHTunnel::pnPkeyPath, -1));
    const bool savePassword = ssh.readBool(TCMSSHTunnel::pnSavePassword, -1);
    const bool savePassphrase = ssh.readBool(TCMSSHTunnel::pnSavePassphrase, -1);
    // Both secrets are emptied before either is masked. Each has its own save flag, so a saved
    // passphrase can show a mask beside an empty password box.
    edSshPassword->clear();
    edSshPassphrase->clear();
    ShowMask(edSshPassword, savePassword && !ssh.readString(TCMSSHTunnel::pnPassword, -1).isEmpty());
    ShowMask(edSshPassphrase, savePassphrase && !ssh.readString(TCMSSHTunnel::pnPassphrase, -1).isEmpty());
    ckSshSavePassword->setChecked(savePassword);
    ckSshSavePassphrase->setChecked(savePassphrase);
  }
  if (FCMHTTPTunnel->FCCHandle) {
    TCMHTTPTunnel& http = *FCMHTTPTunnel;
    const TCMReadAccess access(http);
    edHttpURL->setText(http.readString(TCMHTTPTunnel::pnURL, -1));
    ckEncodeBase64->setChecked(http.readBool(TCMHTTPTunnel::pnEncodeBase64, -1));
    ckPasswordAuth->setChecked(http.readBool(TCMHTTPTunnel::pnUsePasswordAuth, -1));
    edAuthenUsername->setText(http.readString(TCMHTTPTunnel::pnUsername, -1));
    edAuthenPassword->clear();
    const bool savePassword = http.readBool(TCMHTTPTunnel::pnSavePassword, -1);
    ShowMask(edAuthenPassword, savePassword && !http.readString(TCMHTTPTunnel::pnPassword, -1).isEmpty());
    ckSaveAuthenPass->setChecked(savePassword);
    ckCertAuth->setChecked(http.readBool(TCMHTTPTunnel::pnUseCA, -1));
    edHTTPClientKey->setText(http.readString(TCMHTTPTunnel::pnClientKey, -1));
    edHTTPClientCert->setText(http.readString(TCMHTTPTunnel::pnClientCert, -1));
    edHTTPCACert->setText(http.readString(TCMHTTPTunnel::pnCACert, -1));
    edHTTPPassphrase->clear();
    // This passphrase has no save flag of its own, so the mask depends just on whether one is
    // stored.
    ShowMask(edHTTPPassphrase, !http.readString(TCMHTTPTunnel::pnPassphrase, -1).isEmpty());
    ckHTTPProxy->setChecked(http.readBool(TCMHTTPTunnel::pnUseProxy, -1));
    edProxyHost->setText(http.readString(TCMHTTPTunnel::pnHost, -1));
    edProxyPort->setText(BindingNumberText(http.readUInt(TCMHTTPTunnel::pnPort, -1)));
    edProxyUsername->setText(http.readString(TCMHTTPTunnel::pnProxyUsername, -1));
    edProxyPassword->clear();
    const bool saveProxyPassword = http.readBool(TCMHTTPTunnel::pnSaveProxyPassword, -1);
    ShowMask(edProxyPassword,
             saveProxyPassword && !http.readString(TCMHTTPTunnel::pnProxyPassword, -1).isEmpty());
    ckSaveProxyPass->setChecked(saveProxyPassword);
  }
  // Called after the method and the check boxes hold their loaded values, and also when a
  // sub-object had no handle.
  UpdateSshAuthRows();
  UpdateTunnelControls();
}

// The reverse of LoadSubObjects, property by property: a control added to one needs its line in
// the other, or its value is lost or never shown.
void TConnectionForm::SaveSubObjects()
{
  SaveSentinelSsl();
  if (FCMSSL->FCCHandle) {
    TCMSSL& ssl = *FCMSSL;
    const TCMReadWriteAccess access(ssl);
    ssl.writeBool(TCMSSL::pnUseAuthentication, ckSSLAuthen->isChecked(), -1);
    ssl.writeString(TCMSSL::pnClientKeyFile, edClientKey->text(), -1);
    ssl.writeString(TCMSSL::pnClientCertFile, edClientCert->text(), -1);
    ssl.writeString(TCMSSL::pnCA, edCACert->text(), -1);
    ssl.writeString(TCMSSL::pnRootCert, edRootCertificate->text(), -1);
    ssl.writeString(TCMSSL::pnCRLFile, edPGSSLCRL->text(), -1);
    ssl.writeString(TCMSSL::pnCipher, edCipher->text(), -1);
    ssl.writeBool(TCMSSL::pnVerifyCAName, ckVerifyCACert->isChecked(), -1);
    ssl.writeBool(TCMSSL::pnWeakCertValidation, ckWeakCertValidation->isChecked(), -1);
    ssl.writeBool(TCMSSL::pnAllowInvalidHostName, ckAllowInvalidHostNames->isChecked(), -1);
    // The load selects the last mode when none is stored, whatever the kind. Without this test a
    // save would write that mode into connections that are not PostgreSQL.
    if (FConnType == ccPGSQL)
      ssl.writeString(TCMSSL::pnMode, cbPGSSLMode->currentText(), -1);
    ssl.writeString(TCMSSL::pnServerNameIndication, edServerNameIndication->text().trimmed(), -1);
    ssl.writeBool(TCMSSL::pnSaveClientKeyPassword, ckSaveClientKeyPassword->isChecked(), -1);
    // The file's path is written in any case, but its password just when it was typed anew, so
    // changing the path alone keeps the old password.
    if (!IsMasked(edClientKeyPassword))
      ssl.SetClientKeyPassword(edClientKeyPassword->text());
  }
  if (FCMSSHTunnel->FCCHandle) {
    TCMSSHTunnel& ssh = *FCMSSHTunnel;
    const TCMReadWriteAccess access(ssh);
    ssh.writeString(TCMSSHTunnel::pnHost, edSshHost->text().trimmed(), -1);
    // Unlike the other ports, an empty one is saved as 22 here and not as 0.
    ssh.writeUInt(TCMSSHTunnel::pnPort, BindingNumber(edSshPort, BindingDefaultSshPort), -1);
    ssh.writeString(TCMSSHTunnel::pnUsername, edSshUsername->text().trimmed(), -1);
    // The index itself is stored, so a new method belongs at the end of the box; put in between,
    // it would shift the meaning of stored numbers.
    ssh.writeInt(TCMSSHTunnel::pnAuthenticationMethod, cbSshAuthenMethod->currentIndex(), -1);
    ssh.writeString(TCMSSHTunnel::pnPkeyPath, edSshPrivateKey->text(), -1);
    // Password and passphrase are tested apart, so typing a new one leaves the other, still
    // masked, as it is stored.
    if (!IsMasked(edSshPassword))
      ssh.SetPassword(edSshPassword->text());
    if (!IsMasked(edSshPassphrase))
      ssh.SetPassphrase(edSshPassphrase->text());
    ssh.writeBool(TCMSSHTunnel::pnSavePassword, ckSshSavePassword->isChecked(), -1);
    ssh.writeBool(TCMSSHTunnel::pnSavePassphrase, ckSshSavePassphrase->isChecked(), -1);
  }
  if (FCMHTTPTunnel->FCCHandle) {
    TCMHTTPTunnel& http = *FCMHTTPTunnel;
    const TCMReadWriteAccess access(http);
    http.writeString(TCMHTTPTunnel::pnURL, edHttpURL->text().trimmed(), -1);
    http.writeBool(TCMHTTPTunnel::pnEncodeBase64, ckEncodeBase64->isChecked(), -1);
    http.writeBool(TCMHTTPTunnel::pnUsePasswordAuth, ckPasswordAuth->isChecked(), -1);
    http.writeString(TCMHTTPTunnel::pnUsername, edAuthenUsername->text(), -1);
    if (!IsMasked(edAuthenPassword))
      http.SetPassword(edAuthenPassword->text());
    http.writeBool(TCMHTTPTunnel::pnSavePassword, ckSaveAuthenPass->isChecked(), -1);
    http.writeBool(TCMHTTPTunnel::pnUseCA, ckCertAuth->isChecked(), -1);
    http.writeString(TCMHTTPTunnel::pnClientKey, edHTTPClientKey->text(), -1);
    http.writeString(TCMHTTPTunnel::pnClientCert, edHTTPClientCert->text(), -1);
    http.writeString(TCMHTTPTunnel::pnCACert, edHTTPCACert->text(), -1);
    if (!IsMasked(edHTTPPassphrase))
      http.SetPassphrase(edHTTPPassphrase->text());
    http.writeBool(TCMHTTPTunnel::pnUseProxy, ckHTTPProxy->isChecked(), -1);
    http.writeString(TCMHTTPTunnel::pnHost, edProxyHost->text().trimmed(), -1);
    // An empty proxy port is saved as 0 and shows as an empty edit again.
    http.writeUInt(TCMHTTPTunnel::pnPort, BindingNumber(edProxyPort), -1);
    http.writeString(TCMHTTPTunnel::pnProxyUsername, edProxyUsername->text(), -1);
    if (!IsMasked(edProxyPassword))
      http.SetProxyPassword(edProxyPassword->text());
    http.writeBool(TCMHTTPTunnel::pnSaveProxyPassword, ckSaveProxyPass->isChecked(), -1);
  }
}

QString TConnectionForm::ExportDeverirURI()
{
  // The engine exports from the settings, not from the controls, so what was typed has to be
  // written there first. The caller should expect the settings to be changed by an export.
  SaveControlsToSettings();
  return FCSFormHandle ? CCDeverir->connFormExportToDeverirURI(FCSFormHandle, 0) : QString();
}

QString TConnectionForm::ExportDatabaseURI()
{
  // As in ExportDeverirURI, the typed values go into the settings first; without a form handle the
  // result is an empty string.
  SaveControlsToSettings();
  return FCSFormHandle ? CCDeverir->connFormExportToURI(FCSFormHandle, 0) : QString();
}

bool TConnectionForm::ImportURI(const QString& uri, bool isDeverir) { return ImportURIInto(0, uri, isDeverir); }

// The engine puts the URI's values into the settings, so after a success the controls are loaded
// again and what was typed in them is replaced. After a failure they are left alone.
bool TConnectionForm::ImportURIInto(TDeverirHandle settings, const QString& uri, bool isDeverir)
{
  if (!FCSFormHandle)
    return false;
  const bool imported = isDeverir ? CCDeverir->connFormImportFromDeverirURI(FCSFormHandle, settings, uri)
                                  : CCDeverir->connFormImportFromURI(FCSFormHandle, settings, uri);
  if (imported)
    LoadControlsFromSettings();
  return imported;
}

// The panel exports the settings shown, which may be a profile's, as they are typed now.
void TConnectionForm::btURIClick()
{
  if (FBusy || !FCSFormHandle)
    return;
  SaveControlsToSettings();
  // Taken once, so both URIs are exported from the same settings.
  const TDeverirHandle settings = ShownSettings();
  const bool mongo = FConnType == ccMONGODB;
  // The controls stay off while the URIs show, because an edit made there would not appear in them
  // and an applied URI would overwrite it. CloseURIPanel turns them on again.
  SetConnPanelEnabled(false);
  FURIPanel->ShowURIs(CCDeverir->connFormExportToDeverirURI(FCSFormHandle, settings),
                      CCDeverir->connFormExportToURI(FCSFormHandle, settings), mongo, Translate(u"MongoDB URI"_s));
}

// A text that is no URI of the kind keeps the panel open, saying so; nothing is reloaded.
void TConnectionForm::URIApplyClick()
{
  // Empty text is ignored without a message, and the panel stays open.
  const QString text = FURIPanel->ShownText();
  if (text.isEmpty())
    return;
  if (!ImportURIInto(ShownSettings(), text, FURIPanel->ShowsDeverirURI())) {
    FURIPanel->ShowRefusal(Translate(u"The text is not a URI of a %1 connection."_s)
                             .arg(GetServiceProviderDisplayName(FConnType, FServiceProvider, {})));
    return;
  }
  CloseURIPanel();
}

// Undoes btURIClick, after an applied URI as well as after a plain close.
void TConnectionForm::CloseURIPanel()
{
  FURIPanel->hide();
  SetConnPanelEnabled(true);
}

void TConnectionForm::SetConnPanelEnabled(bool enabled)
{
  // The pages stay off while the form is busy, even when enabled is true; the button row and the
  // profiles follow enabled alone.
  FPageControl->setEnabled(enabled && !FBusy);
  // Disabling the parent of the OK button turns off the widgets that share that parent along with
  // it.
  btOK->parentWidget()->setEnabled(enabled);
  FProfiles->Pane()->setEnabled(enabled);
}
