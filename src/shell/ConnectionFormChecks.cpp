/*
 * Runs the typed values through fixed tests, each of which returns at once with its translated
 * message, so the order of the tests decides which problem is told first; it changes no settings
 * and no controls.
 */
#include "shell/ConnectionFormChecks.h"

#include "core/Localization.h"

using namespace Qt::StringLiterals;

namespace {

bool AnyBlank(std::initializer_list<const QString*> texts)
{
  for (const QString* text : texts)
    if (text->trimmed().isEmpty())
      return true;
  return false;
}

} // namespace

QString ConnectionFormInputProblem(const TConnectionFormInputs& inputs)
{
  // Two empty typings match each other but still fail here, and so does "abc" against "abc ".
  if (inputs.NewEncryptedSqlite &&
      (inputs.EncryptedPassword.trimmed().isEmpty() || inputs.EncryptedPassword != inputs.EncryptedPasswordConfirm))
    return Translate(u"Confirm Password does not match Password"_s);
  if (inputs.UseSsh && AnyBlank({&inputs.SshHost, &inputs.SshPort, &inputs.SshUsername}))
    return Translate(u"SSH Host, Port and User name must be entered"_s);
  // Tested before the URL, so a tunnel in conflict is refused even while its URL is blank.
  if (inputs.UseHttp && (inputs.UseSsl || inputs.UseSsh))
    return Translate(u"The HTTP tunnel cannot be used together with SSL or an SSH tunnel: turn one of them off"_s);
  if (inputs.UseHttp && AnyBlank({&inputs.HttpUrl}))
    return Translate(u"HTTP Tunnel URL must be entered"_s);
  // The proxy and the certificate belong to the tunnel: with it off their rows are disabled.
  if (inputs.UseHttp && inputs.UseHttpProxy && AnyBlank({&inputs.ProxyHost, &inputs.ProxyPort}))
    return Translate(u"Proxy Host and Port must be entered"_s);
  if (inputs.UseHttp && inputs.UseHttpCertificate && AnyBlank({&inputs.HttpClientKey, &inputs.HttpClientCert}))
    return Translate(u"Client Key and Client Certificate must be entered"_s);
  return {};
}
