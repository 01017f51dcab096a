// The connectivity settings of the cloud web service: whether and through which proxy it is
// reached, and whether its certificate is verified. Made for one task and freed after it; never
// registered. Getters and setters are called inside a bracket that the caller holds.
#pragma once

#include "model/CMObject.h"

#include <QString>

#include <cstdint>

class TCMQwsConnectivitySettings : public TCMObject {
public:
  // The settings' property numbers.
  enum TProperty : int32_t {
    UseProxy = 0,
    ProxyType = 1,
    ProxyHost = 2,
    ProxyPort = 3,
    ProxyUserName = 4,
    ProxyPassword = 5,
    VerifyCA = 6,
  };

  bool GetUseProxy() { return GetBoolProperty(UseProxy); }
  void SetUseProxy(bool value) { SetBoolProperty(UseProxy, value); }
  int32_t GetProxyType() { return GetIntProperty(ProxyType); }
  void SetProxyType(int32_t value) { SetIntProperty(ProxyType, value); }
  QString GetProxyHost() { return GetStringProperty(ProxyHost); }
  void SetProxyHost(const QString& value) { SetStringProperty(ProxyHost, value); }
  uint32_t GetProxyPort() { return GetUIntProperty(ProxyPort); }
  void SetProxyPort(uint32_t value) { SetUIntProperty(ProxyPort, value); }
  QString GetProxyUserName() { return GetStringProperty(ProxyUserName); }
  void SetProxyUserName(const QString& value) { SetStringProperty(ProxyUserName, value); }
  QString GetProxyPassword() { return GetStringProperty(ProxyPassword); }
  // The core library keeps the password enciphered: it never passes through the plain write.
  void SetProxyPassword(const QString& value);
  bool GetVerifyCA() { return GetBoolProperty(VerifyCA); }
  void SetVerifyCA(bool value) { SetBoolProperty(VerifyCA, value); }
};
