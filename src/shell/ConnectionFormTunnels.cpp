// The SSH and HTTP tunnel pages of the connection dialog, and the rule every password row with a
// "Save password" box follows: the password is typed only while its box is ticked, and unticking
// the box empties it at once, so a password that is not to be saved is asked for when it is
// needed and never kept by the dialog.
#include "shell/ConnectionForm.h"

#include "shell/ConnectionStatusStrip.h"

#include "core/Localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include <initializer_list>

using namespace Qt::StringLiterals;

QWidget* TConnectionForm::CreateSshPage()
{
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(form);
  page->setObjectName(u"plSSH"_s);
  ckSSH = AddCheck(form, u"ckSSH"_s, Translate(u"Use SSH tunnel"_s));
  edSshHost = AddEdit(form, u"edSshHost"_s, ConnFormColon(u"Host"_s));
  edSshPort = AddEdit(form, u"edSshPort"_s, ConnFormColon(u"Port"_s));
  edSshPort->setText(u"22"_s);
  edSshUsername = AddEdit(form, u"edSshUsername"_s, ConnFormColon(u"User Name"_s));
  cbSshAuthenMethod = new QComboBox;
  cbSshAuthenMethod->setObjectName(u"cbSshAuthenMethod"_s);
  cbSshAuthenMethod->addItems(
    {Translate(u"Password"_s), Translate(u"Public Key"_s), Translate(u"Password and Public Key"_s)});
  form->addRow(ConnFormColon(u"Authentication Method"_s), cbSshAuthenMethod);
  FRowLayouts.insert(cbSshAuthenMethod, form);
  edSshPassword = AddPasswordEdit(form, u"edSshPassword"_s, ConnFormColon(u"Password"_s));
  ckSshSavePassword = AddCheck(form, u"ckSshSavePassword"_s, Translate(u"Save password"_s));
  edSshPrivateKey = AddFileEdit(form, u"edSshPrivateKey"_s, ConnFormColon(u"Private Key"_s));
  edSshPassphrase = AddPasswordEdit(form, u"edSshPassphrase"_s, ConnFormColon(u"Passphrase"_s));
  ckSshSavePassphrase = AddCheck(form, u"ckSshSavePassphrase"_s, Translate(u"Save passphrase"_s));
  connect(ckSSH, &QCheckBox::toggled, this, &TConnectionForm::UpdateTunnelControls);
  connect(cbSshAuthenMethod, &QComboBox::currentIndexChanged, this, &TConnectionForm::cbSshAuthenMethodChange);
  ConnectSaveBox(ckSshSavePassword, edSshPassword, &TConnectionForm::UpdateSshRows);
  ConnectSaveBox(ckSshSavePassphrase, edSshPassphrase, &TConnectionForm::UpdateSshRows);
  return page;
}

QWidget* TConnectionForm::CreateHttpPage()
{
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(form);
  page->setObjectName(u"plHTTP"_s);
  ckHTTP = AddCheck(form, u"ckHTTP"_s, Translate(u"Use HTTP tunnel"_s));
  edHttpURL = AddEdit(form, u"edHttpURL"_s, ConnFormColon(u"Tunnel URL"_s));
  ckEncodeBase64 = AddCheck(form, u"ckEncodeBase64"_s, Translate(u"Encode outgoing query with base64"_s));
  ckPasswordAuth = AddCheck(form, u"ckPasswordAuth"_s, Translate(u"Use password authentication"_s));
  edAuthenUsername = AddEdit(form, u"edAuthenUsername"_s, ConnFormColon(u"User Name"_s));
  edAuthenPassword = AddPasswordEdit(form, u"edAuthenPassword"_s, ConnFormColon(u"Password"_s));
  ckSaveAuthenPass = AddCheck(form, u"ckSaveAuthenPass"_s, Translate(u"Save password"_s));
  ckSaveAuthenPass->setChecked(true);
  ckCertAuth = AddCheck(form, u"ckCertAuth"_s, Translate(u"Use certificate authentication"_s));
  edHTTPClientKey = AddFileEdit(form, u"edHTTPClientKey"_s, ConnFormColon(u"Client Key"_s));
  edHTTPClientCert = AddFileEdit(form, u"edHTTPClientCert"_s, ConnFormColon(u"Client Certificate"_s));
  edHTTPCACert = AddFileEdit(form, u"edHTTPCACert"_s, ConnFormColon(u"CA Certificate"_s));
  edHTTPPassphrase = AddPasswordEdit(form, u"edHTTPPassphrase"_s, ConnFormColon(u"Passphrase"_s));
  ckHTTPProxy = AddCheck(form, u"ckHTTPProxy"_s, Translate(u"Use proxy"_s));
  edProxyHost = AddEdit(form, u"edProxyHost"_s, ConnFormColon(u"Host"_s));
  edProxyPort = AddEdit(form, u"edProxyPort"_s, ConnFormColon(u"Port"_s));
  edProxyUsername = AddEdit(form, u"edProxyUsername"_s, ConnFormColon(u"User Name"_s));
  edProxyPassword = AddPasswordEdit(form, u"edProxyPassword"_s, ConnFormColon(u"Password"_s));
  ckSaveProxyPass = AddCheck(form, u"ckSaveProxyPass"_s, Translate(u"Save password"_s));
  ckSaveProxyPass->setChecked(true);
  connect(ckHTTP, &QCheckBox::toggled, this, &TConnectionForm::UpdateTunnelControls);
  // The HTTP tunnel carries the connection alone: turning it on turns SSL and SSH off, and
  // turning either of those on turns it off.
  connect(ckHTTP, &QCheckBox::clicked, this, [this](bool on) {
    if (on)
      HttpTunnelTurnedOn();
  });
  for (QCheckBox* other : {ckSSL, ckSSH})
    connect(other, &QCheckBox::clicked, this, [this](bool on) {
      if (on)
        ckHTTP->setChecked(false);
    });
  for (QCheckBox* check : {ckEncodeBase64, ckPasswordAuth, ckCertAuth, ckHTTPProxy})
    connect(check, &QCheckBox::clicked, this, &TConnectionForm::ResetConnStatus);
  for (QCheckBox* check : {ckPasswordAuth, ckCertAuth, ckHTTPProxy})
    connect(check, &QCheckBox::toggled, this, &TConnectionForm::UpdateHttpRows);
  ConnectSaveBox(ckSaveAuthenPass, edAuthenPassword, &TConnectionForm::UpdateHttpRows);
  ConnectSaveBox(ckSaveProxyPass, edProxyPassword, &TConnectionForm::UpdateHttpRows);
  return page;
}

void TConnectionForm::ConnectSaveBox(QCheckBox* box, QLineEdit* password, void (TConnectionForm::*layout)())
{
  connect(box, &QCheckBox::clicked, this, [this, password](bool save) {
    ResetConnStatus();
    if (!save)
      ClearMask(password);
  });
  connect(box, &QCheckBox::toggled, this, layout);
}

bool TConnectionForm::IsRowShown(QWidget* field) const
{
  QWidget* row = FRowLayouts.contains(field) ? field : field->parentWidget();
  const QFormLayout* form = FRowLayouts.value(row);
  return form && form->isRowVisible(row);
}

void TConnectionForm::UpdateLogInRows()
{
  const bool system = IsRowShown(ckOSAuthentication) && ckOSAuthentication->isChecked();
  for (QWidget* field :
       {static_cast<QWidget*>(edUserName), static_cast<QWidget*>(edPassword), static_cast<QWidget*>(ckSavePassword)})
    if (IsRowShown(field))
      SetRowEnabled(field, !system);
  if (IsRowShown(edPassword))
    edPassword->setEnabled(!system && (!IsRowShown(ckSavePassword) || ckSavePassword->isChecked()));
}

// Another way of logging in to the SSH server starts from empty secrets.
void TConnectionForm::cbSshAuthenMethodChange()
{
  ResetConnStatus();
  for (QLineEdit* edit : {edSshPassword, edSshPrivateKey, edSshPassphrase})
    ClearMask(edit);
  UpdateSshAuthRows();
}

void TConnectionForm::UpdateSshAuthRows()
{
  const int method = cbSshAuthenMethod->currentIndex();
  const bool password = method != 1, key = method != 0;
  SetRowShown(edSshPassword, password);
  SetRowShown(ckSshSavePassword, password);
  SetRowShown(edSshPrivateKey, key);
  SetRowShown(edSshPassphrase, key);
  SetRowShown(ckSshSavePassphrase, key);
  UpdateSshRows();
}

// Every row of the SSH page follows "Use SSH tunnel"; a password or passphrase is typed only
// while it is to be saved.
void TConnectionForm::UpdateSshRows()
{
  const bool ssh = ckSSH->isChecked();
  for (QWidget* field : {static_cast<QWidget*>(edSshHost), static_cast<QWidget*>(edSshPort),
                         static_cast<QWidget*>(edSshUsername), static_cast<QWidget*>(cbSshAuthenMethod),
                         static_cast<QWidget*>(edSshPassword), static_cast<QWidget*>(ckSshSavePassword),
                         static_cast<QWidget*>(edSshPrivateKey), static_cast<QWidget*>(edSshPassphrase),
                         static_cast<QWidget*>(ckSshSavePassphrase)})
    if (IsRowShown(field))
      SetRowEnabled(field, ssh);
  edSshPassword->setEnabled(IsRowShown(edSshPassword) && ssh && ckSshSavePassword->isChecked());
  edSshPassphrase->setEnabled(IsRowShown(edSshPassphrase) && ssh && ckSshSavePassphrase->isChecked());
}

// The HTTP page's rows follow "Use HTTP tunnel" and then their own switch: password
// authentication, the proxy and certificate authentication.
void TConnectionForm::UpdateHttpRows()
{
  const bool http = ckHTTP->isChecked();
  SetRowEnabled(edHttpURL, http);
  for (QCheckBox* check : {ckEncodeBase64, ckPasswordAuth, ckHTTPProxy, ckCertAuth})
    check->setEnabled(http);
  const auto enable = [this](std::initializer_list<QWidget*> fields, bool on) {
    for (QWidget* field : fields)
      SetRowEnabled(field, on);
  };
  const bool password = http && ckPasswordAuth->isChecked();
  enable({edAuthenUsername, edAuthenPassword, ckSaveAuthenPass}, password);
  edAuthenPassword->setEnabled(password && ckSaveAuthenPass->isChecked());
  const bool proxy = http && ckHTTPProxy->isChecked();
  enable({edProxyHost, edProxyPort, edProxyUsername, edProxyPassword, ckSaveProxyPass}, proxy);
  edProxyPassword->setEnabled(proxy && ckSaveProxyPass->isChecked());
  enable({edHTTPClientKey, edHTTPClientCert, edHTTPCACert, edHTTPPassphrase}, http && ckCertAuth->isChecked());
}

void TConnectionForm::HttpTunnelTurnedOn()
{
  ckSSL->setChecked(false);
  ckSSH->setChecked(false);
}

void TConnectionForm::UpdateTunnelControls()
{
  const bool ssh = ckSSH->isChecked(), http = ckHTTP->isChecked();
  UpdateSshRows();
  UpdateHttpRows();
  // A box that is on stays enabled so that a combination set without a click can still be undone.
  const bool ssl = ckSSL->isChecked();
  ckHTTP->setEnabled(http || (!ssl && !ssh));
  ckSSL->setEnabled(ssl || !http);
  ckSSH->setEnabled(ssh || !http);
  FStatusStrip->SetTunnel(ssh || http, ssh ? Translate(u"SSH Server"_s) : Translate(u"HTTP Server"_s));
  UpdateSslRows();
  // The arrows take the look of the new choice.
  FIsReseted = false;
  ResetConnStatus();
}
