// An AI provider for the tests on a free loopback port (plain HTTP): it speaks the four wire
// formats the program's clients use, chosen by the call's path (chat completions under /v1,
// messages under /v1/messages, generate content under /v1beta, the JSON-lines chat under /api),
// streams the scripted answer in chunked pieces and lists the scripted models. The test scripts
// what the next call meets: a provider error with its own body, a malformed or oversized piece,
// invalid UTF-8, a connection dropped or stalled mid-stream, a stream that never ends. It serves
// on a thread of its own, so a client may wait on it from the test's thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

enum class TAIProviderFault {
  None,
  Unauthorized,  // 401 with the provider's error body, which echoes the key it got
  RateLimited,   // 429 with a retry time in the body and in Retry-After
  ServerError,   // 500 with the provider's error body
  MalformedPiece, // the second piece is not JSON
  InvalidUtf8,   // the second piece carries bytes that are not UTF-8
  OversizedPiece, // the second piece is a line of 1.5 MB
  Dropped,       // two pieces, then the connection closes without the stream's end
  Stalled,       // two pieces, then nothing more while the connection stays open
  Endless,       // pieces of 256 KB without end
};

struct TAIProviderRequest {
  QString Path; // with its query
  QByteArray Body;
  // The values of the header lines that can carry a key.
  QByteArray Authorization;
  QByteArray ApiKeyHeader; // x-api-key or x-goog-api-key
};

class TAIProviderTestService {
public:
  TAIProviderTestService();
  ~TAIProviderTestService();
  TAIProviderTestService(const TAIProviderTestService&) = delete;
  TAIProviderTestService& operator=(const TAIProviderTestService&) = delete;

  // "127.0.0.1:<port>": a host text as a configuration holds it.
  QString Host() const;

  // The pieces of the next answers; a few sentences around a fenced SQL code block until set.
  void SetAnswer(const QStringList& pieces);
  static QStringList DefaultAnswer();
  // The pieces of each next answer made from its call's body (on the service's thread); nil goes
  // back to the answer set.
  void SetAnswering(std::function<QStringList(const QByteArray& body)> answering);
  void SetModels(const QStringList& models);
  // What the next call (of any kind) meets.
  void FailNext(TAIProviderFault fault);
  // How many stream pieces have been written so far, over all calls.
  int PiecesSent() const;

  QList<TAIProviderRequest> Requests() const;

  class TServer;
  struct TState;

private:
  std::shared_ptr<TState> FState;
  QThread FThread;
  TServer* FServer = nullptr;
  quint16 FPort = 0;
};
