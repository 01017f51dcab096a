/*
 * Writes the proxy password through the enciphering call, not the plain string write.
 */
#include "model/CMQwsConnectivitySettings.h"

void TCMQwsConnectivitySettings::SetProxyPassword(const QString& value)
{
  writeEncryptedString(ProxyPassword, value, -1);
}
