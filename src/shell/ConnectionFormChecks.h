// The checks the connection dialog makes before it saves: what was typed for an encrypted SQLite
// database, an SSH tunnel, an HTTP tunnel (which cannot be combined with SSL or SSH), its proxy
// and its client certificate. The first
// failure is shown alone and nothing is saved.
#pragma once

#include <QString>

struct TConnectionFormInputs {
  // A new SQLite 3 database to be encrypted, with its password typed twice.
  bool NewEncryptedSqlite = false;
  QString EncryptedPassword;
  QString EncryptedPasswordConfirm;
  bool UseSsl = false;
  bool UseSsh = false;
  QString SshHost;
  QString SshPort;
  QString SshUsername;
  bool UseHttp = false;
  QString HttpUrl;
  bool UseHttpProxy = false;
  QString ProxyHost;
  QString ProxyPort;
  bool UseHttpCertificate = false;
  QString HttpClientKey;
  QString HttpClientCert;
};

// The message of the first check that fails; empty when every check passes. The password is
// trimmed only for the emptiness test: the two typings must match exactly.
QString ConnectionFormInputProblem(const TConnectionFormInputs& inputs);
