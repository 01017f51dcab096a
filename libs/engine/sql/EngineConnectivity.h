// The connectivity test of the program's online services: whether an address answers when it is
// reached through the settings the user has typed (proxy, credentials, certificate checks). The
// transfer runs through libcurl, which the engine loads on the first test.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <cstdint>
#include <functional>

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

// One GET of an https address through the settings, for a transfer of any length: the body goes
// to receive as it comes (false from it ends the transfer), progress hears the bytes come so far
// and the length the server announced (0 while unknown; false from it ends the transfer too).
// It gives up when the address does not connect within 10 seconds or sends nothing for 30. The
// HTTP status goes to status (0 when none came); true when the whole body came, whatever the
// status. Otherwise problem says what went wrong, as TestConnectivity's diagnosis does.
struct TFetchCallbacks {
  std::function<bool(const char* data, size_t size)> Receive;
  std::function<bool(int64_t received, int64_t total)> Progress;
};
bool FetchHttps(const TConnectivitySettings& settings, const QString& url, const TFetchCallbacks& callbacks,
                long& status, QString& problem);

} // namespace Engine
