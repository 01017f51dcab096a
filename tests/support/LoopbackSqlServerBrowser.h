#pragma once

#include "shell/SqlServerHostPicker.h"

#include "support/Waiting.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <utility>

// A SQL Server Browser of the test's own on the loopback: it waits for the picker's request and
// answers it with the datagrams given.
class TLoopbackBrowser {
public:
  TLoopbackBrowser()
  {
    EXPECT_TRUE(FSocket.bind(QHostAddress::LocalHost, 0));
    FSavedTargets = std::exchange(SqlServerBrowserTargets, {{"127.0.0.1", FSocket.localPort()}});
  }
  ~TLoopbackBrowser() { SqlServerBrowserTargets = FSavedTargets; }

  // Waits for the request byte and answers each text behind a 3-byte header.
  bool Answer(const QList<QByteArray>& texts)
  {
    if (!ProcessEventsUntil([&] { return FSocket.hasPendingDatagrams(); }))
      return false;
    const QNetworkDatagram request = FSocket.receiveDatagram();
    if (request.data() != QByteArray(1, '\x02'))
      return false;
    for (const QByteArray& text : texts)
      FSocket.writeDatagram(QByteArray("\x05\x00\x00", 3) + text, request.senderAddress(),
                            quint16(request.senderPort()));
    FAsker = request;
    return true;
  }

  // Another answer to the picker that asked.
  void AnswerAgain(const QByteArray& text)
  {
    FSocket.writeDatagram(QByteArray("\x05\x00\x00", 3) + text, FAsker.senderAddress(), quint16(FAsker.senderPort()));
  }

private:
  QUdpSocket FSocket;
  QNetworkDatagram FAsker;
  QList<TSqlServerBrowserTarget> FSavedTargets;
};
