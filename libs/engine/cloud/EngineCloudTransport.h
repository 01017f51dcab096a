// The cloud client's requests as the engine makes them, carried out by the HTTP client that the
// program registered (registerCloudHttpTransport): the engine itself opens no connection.
#pragma once

#include "cc_engine.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

namespace Engine {

struct TCloudHttpRequest {
  QByteArray Method = "GET";
  QByteArray Url;
  // The Authorization header's value; empty for none. A secret: it goes into the request only.
  QByteArray Authorization;
  QByteArray CaBundleFile;
  QByteArray Body;
  // Further header lines ("Name: value"), secrets as Authorization is.
  QList<QByteArray> HeaderLines;
  bool VerifyPeer = true;
  int64_t AnswerCap = 0;
  int32_t StallSeconds = 60;
  // The transfer stops once this becomes true; nil never stops it.
  const std::atomic<bool>* Cancel = nullptr;
  // A second flag that stops it the same way, the receiver's own.
  const std::atomic<bool>* Stop = nullptr;
  // Set: the body comes to it piece by piece, on the transfer's thread, as it arrives, and the
  // reply's Body stays empty.
  std::function<void(const char* data, int64_t length)> Receive;
};

struct TCloudHttpReply {
  int32_t Status = 0;
  int32_t Failure = CC_CLOUD_HTTP_ANSWERED;
  // The client's words for a failure.
  QString Message;
  QByteArray Body;
};

// Without a registered transport the reply fails with CC_CLOUD_HTTP_OTHER and a text saying so.
TCloudHttpReply PerformCloudHttp(const TCloudHttpRequest& request);

} // namespace Engine
