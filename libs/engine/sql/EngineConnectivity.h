// The connectivity test of the program's online services: whether an address answers when it is
// reached through the settings the user has typed (proxy, credentials, certificate checks). The
// transfer runs through libcurl, which the engine loads on the first test.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <cstdint>

namespace Engine {

// The settings object's properties.
namespace ConnectivityProp {
inline constexpr int32_t UseProxy = 0, ProxyType = 1, ProxyHost = 2, ProxyPort = 3, ProxyUserName = 4,
                         ProxyPassword = 5, VerifyCA = 6;
}

// The proxy kinds the settings object holds.
inline constexpr int32_t ConnectivityProxyHttp = 0;
inline constexpr int32_t ConnectivityProxySocks5 = 1;

struct TConnectivitySettings {
  bool UseProxy = false;
  int32_t ProxyType = ConnectivityProxyHttp;
  QString ProxyHost;
  uint32_t ProxyPort = 0;
  QString ProxyUserName;
  QString ProxyPassword; // plain
  bool VerifyCA = true;
  // How long an address may take to connect and to answer; 0 for the usual 10 and 30 seconds.
  int TimeoutMilliseconds = 0;
};

// The settings an object holds, its password deciphered.
TConnectivitySettings ReadConnectivitySettings(TDeverirHandle settings);

// True when url answered through the settings; otherwise diagnosis says what went wrong: the
// address, then in words a user understands whether the name was not found, the connection was
// refused, no answer came in time, or the proxy refused, with libcurl's own reason after it.
bool TestConnectivity(const TConnectivitySettings& settings, const QString& url, QString& diagnosis);

} // namespace Engine
