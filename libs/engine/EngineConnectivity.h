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
};

// The settings an object holds, its password deciphered.
TConnectivitySettings ReadConnectivitySettings(TDeverirHandle settings);

// True when url answered through the settings; otherwise diagnosis says what went wrong (the
// address, then libcurl's reason or the status the server or proxy answered).
bool TestConnectivity(const TConnectivitySettings& settings, const QString& url, QString& diagnosis);

} // namespace Engine
