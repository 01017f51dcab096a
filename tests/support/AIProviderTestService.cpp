/*
 * Answers HTTP calls from a scripted state that the test's thread and the server's thread share. A
 * call's path picks the wire format; the call is then logged and takes the pending fault and
 * copies of the scripted data, all under the state's lock. The reply is an error, a model list or
 * a stream. A stream is written by a timer-driven object owned by the socket, which wraps the
 * pieces as HTTP chunks and counts them. The server object is made and deleted on the service's
 * thread, while the test's calls touch the state under its lock.
 */
#include "support/AIProviderTestService.h"
#include "support/ThreadCalls.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>


using namespace Qt::StringLiterals;

// Held by shared pointer by the service, its server and each stream writer, so a writer can still
// count its pieces whatever the order in which these go. Lock guards the other fields.
struct TAIProviderTestService::TState {
  mutable QMutex Lock;
  QStringList Answer = DefaultAnswer();
  std::function<QStringList(const QByteArray& body)> Answering;
  QStringList Models{u"test-model"_s, u"test-model-large"_s};
  TAIProviderFault Fault = TAIProviderFault::None;
  int PiecesSent = 0;
  QList<TAIProviderRequest> Requests;
};

namespace {

enum class TFormat { ChatCompletions, Messages, GenerateContent, JsonLines };

// A path that matches no prefix counts as chat completions. That includes /v1/models, so a client
// of the messages format gets the object/data list there and its x-api-key is not logged.
TFormat FormatOfPath(const QString& path)
{
  if (path.startsWith("/api/"_L1))
    return TFormat::JsonLines;
  if (path.startsWith("/v1beta/"_L1))
    return TFormat::GenerateContent;
  if (path.startsWith("/v1/messages"_L1))
    return TFormat::Messages;
  return TFormat::ChatCompletions;
}

QByteArray Compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Each line in extra must end with its own line break. The blank line that closes the header is
// left to the caller: Whole adds it after Content-Length, the stream writer passes it within
// extra.
QByteArray Head(int status, const QByteArray& reason, const QByteArray& type, const QByteArray& extra = {})
{
  return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type + "\r\n" + extra;
}

QByteArray Whole(int status, const QByteArray& reason, const QByteArray& body, const QByteArray& extra = {})
{
  return Head(status, reason, "application/json", extra) + "Content-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: keep-alive\r\n\r\n" + body;
}

// The size goes first in hexadecimal: 26 bytes are announced as 1a. Empty data would give a
// zero-sized chunk, which ends the whole body, so callers check optional text for emptiness first.
QByteArray Chunk(const QByteArray& data) { return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n"; }

// One piece of the answer as the format streams it; last marks the piece that ends the answer.
QByteArray Piece(TFormat format, const QString& text, bool last)
{
  switch (format) {
  case TFormat::ChatCompletions:
    return "data: " +
           Compact({{u"object"_s, u"chat.completion.chunk"_s},
                    {u"choices"_s, QJsonArray{QJsonObject{{u"index"_s, 0}, {u"delta"_s, QJsonObject{{u"content"_s, text}}}}}}}) +
           "\n\n";
  case TFormat::Messages:
    return "event: content_block_delta\ndata: " +
           Compact({{u"type"_s, u"content_block_delta"_s},
                    {u"index"_s, 0},
                    {u"delta"_s, QJsonObject{{u"type"_s, u"text_delta"_s}, {u"text"_s, text}}}}) +
           "\n\n";
  case TFormat::GenerateContent: {
    QJsonObject candidate{{u"content"_s, QJsonObject{{u"role"_s, u"model"_s},
                                                     {u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, text}}}}}}};
    // This format has no separate end message, so the last piece itself has to say that the answer
    // is finished; Ending returns nothing for it.
    if (last)
      candidate.insert(u"finishReason"_s, u"STOP"_s);
    return "data: " + Compact({{u"candidates"_s, QJsonArray{candidate}}}) + "\r\n\r\n";
  }
  case TFormat::JsonLines:
    return Compact({{u"model"_s, u"test-model"_s},
                    {u"message"_s, QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, text}}},
                    {u"done"_s, false}}) +
           "\n";
  }
  return {};
}

QByteArray Opening(TFormat format)
{
  // The line starting with a colon is a comment in an event stream, which a client has to skip
  // without taking it for data.
  if (format == TFormat::Messages)
    return "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"role\":\"assistant\"}}\n\n"
           ": keep-alive\n\n";
  return {};
}

QByteArray Ending(TFormat format)
{
  switch (format) {
  case TFormat::ChatCompletions:
    return "data: [DONE]\n\n";
  case TFormat::Messages:
    return "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
  case TFormat::GenerateContent:
    return {};
  case TFormat::JsonLines:
    return "{\"model\":\"test-model\",\"done\":true}\n";
  }
  return {};
}

QByteArray BrokenPiece(TFormat format, TAIProviderFault fault)
{
  if (fault == TAIProviderFault::InvalidUtf8) {
    // C3 opens a two-byte character, but 28 is a plain parenthesis and cannot continue it; FF and
    // FE occur nowhere in UTF-8. The JSON around these bytes is spelled out by hand, as
    // QJsonDocument would write valid UTF-8.
    const QByteArray bad = "caf\xC3\x28 \xFF\xFE";
    switch (format) {
    case TFormat::ChatCompletions:
      return "data: {\"choices\":[{\"delta\":{\"content\":\"" + bad + "\"}}]}\n\n";
    case TFormat::Messages:
      return "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"delta\":{\"text\":\"" + bad + "\"}}\n\n";
    case TFormat::GenerateContent:
      return "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"" + bad + "\"}]}}]}\n\n";
    case TFormat::JsonLines:
      return "{\"message\":{\"content\":\"" + bad + "\"},\"done\":false}\n";
    }
  }
  // The piece is well-formed and merely long: 1536 * 1024 gives 1,572,864 letters, with the JSON
  // around them on the same line.
  if (fault == TAIProviderFault::OversizedPiece)
    return Piece(format, QString(1536 * 1024, u'x'), false);
  // The JSON stops after a colon, yet the line or event is properly closed, so the client receives
  // a complete unit that fails to parse instead of waiting for more.
  return format == TFormat::JsonLines ? QByteArray("{\"message\":{\"content\":\n") : QByteArray("data: {\"choices\":[{\"delta\":\n\n");
}

QByteArray ErrorBody(TFormat format, int status, const QString& message)
{
  switch (format) {
  case TFormat::Messages:
    return Compact({{u"type"_s, u"error"_s},
                    {u"error"_s, QJsonObject{{u"type"_s, status == 401 ? u"authentication_error"_s : u"api_error"_s},
                                             {u"message"_s, message}}}});
  case TFormat::GenerateContent: {
    QJsonObject error{{u"code"_s, status}, {u"message"_s, message}, {u"status"_s, u"UNAVAILABLE"_s}};
    // Gives the same 20 seconds as the Retry-After header, in the place where this format's
    // clients look within the body.
    if (status == 429)
      error.insert(u"details"_s, QJsonArray{QJsonObject{{u"@type"_s, u"type.googleapis.com/google.rpc.RetryInfo"_s},
                                                        {u"retryDelay"_s, u"20s"_s}}});
    return Compact({{u"error"_s, error}});
  }
  case TFormat::JsonLines:
    return Compact({{u"error"_s, message}});
  case TFormat::ChatCompletions:
    break;
  }
  return Compact({{u"error"_s, QJsonObject{{u"message"_s, message}, {u"type"_s, u"invalid_request_error"_s}}}});
}

// Writes a stream's pieces one at a time on the service's thread, as a provider sends them.
class TStreamWriter : public QObject {
public:
  // The header and the opening go out at once, the pieces from the timer. As the socket's child,
  // the writer must be created on the socket's thread.
  TStreamWriter(QTcpSocket* socket, std::shared_ptr<TAIProviderTestService::TState> state, TFormat format,
                QStringList pieces, TAIProviderFault fault)
    : QObject(socket), FSocket(socket), FState(std::move(state)), FFormat(format), FPieces(std::move(pieces)),
      FFault(fault)
  {
    socket->write(Head(200, "OK", format == TFormat::JsonLines ? "application/x-ndjson" : "text/event-stream",
                       "Transfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n"));
    const QByteArray opening = Opening(format);
    if (!opening.isEmpty())
      socket->write(Chunk(opening));
    connect(&FTimer, &QTimer::timeout, this, &TStreamWriter::WriteNext);
    // One step is taken per tick, and the event loop is free in between to serve other calls. The
    // default answer of five pieces takes six ticks, the sixth for the ending.
    FTimer.start(2);
  }

private:
  void WriteNext()
  {
    // The client may hang up in mid-stream, for instance when an answer is cancelled; nothing more
    // is written then.
    if (!FSocket || FSocket->state() != QAbstractSocket::ConnectedState) {
      FTimer.stop();
      return;
    }
    // The scripted pieces are ignored and FNext stays 0, so this stream lasts until the client
    // disconnects.
    if (FFault == TAIProviderFault::Endless) {
      // Kept below what the socket holds unsent, so the writer keeps pace with the reader.
      if (FSocket->bytesToWrite() < 1024 * 1024)
        Send(Piece(FFormat, QString(256 * 1024, u'z'), false));
      return;
    }
    // FNext is 2 once pieces 0 and 1 are out, so the answer needs at least two pieces for these
    // faults to show; a single piece ends normally.
    if (FNext == 2 && (FFault == TAIProviderFault::Dropped || FFault == TAIProviderFault::Stalled)) {
      FTimer.stop();
      if (FFault == TAIProviderFault::Dropped) {
        FSocket->flush();
        // The closing zero-sized chunk was not sent, which is how the client can tell a broken
        // stream from a finished one.
        FSocket->disconnectFromHost();
      }
      return;
    }
    if (FNext == 1 && IsBrokenPiece(FFault)) {
      // The exchange clears the fault, so the broken piece goes out once. FNext is not advanced:
      // the broken piece comes in addition, and the next tick goes on with scripted piece 1.
      Send(BrokenPiece(FFormat, std::exchange(FFault, TAIProviderFault::None)));
      return;
    }
    if (FNext < FPieces.size()) {
      Send(Piece(FFormat, FPieces[FNext], FNext + 1 == FPieces.size()));
      ++FNext;
      return;
    }
    FTimer.stop();
    const QByteArray ending = Ending(FFormat);
    if (!ending.isEmpty())
      FSocket->write(Chunk(ending));
    // The zero-sized chunk ends the body while the connection stays open for another call.
    FSocket->write("0\r\n\r\n");
  }

  // Counts a piece once it is handed to the socket, which may be before the client has read it.
  // Openings and endings bypass this method and are not counted.
  void Send(const QByteArray& piece)
  {
    FSocket->write(Chunk(piece));
    const QMutexLocker lock(&FState->Lock);
    ++FState->PiecesSent;
  }

  static bool IsBrokenPiece(TAIProviderFault fault)
  {
    return fault == TAIProviderFault::MalformedPiece || fault == TAIProviderFault::InvalidUtf8 ||
           fault == TAIProviderFault::OversizedPiece;
  }

  QPointer<QTcpSocket> FSocket;
  std::shared_ptr<TAIProviderTestService::TState> FState;
  TFormat FFormat;
  QStringList FPieces;
  TAIProviderFault FFault;
  QTimer FTimer;
  int FNext = 0;
};

QByteArray ModelList(TFormat format, const QStringList& models)
{
  QJsonArray list;
  for (const QString& model : models) {
    switch (format) {
    // The name carries a prefix here, as in models/test-model, while displayName has the bare one.
    case TFormat::GenerateContent:
      list.append(QJsonObject{{u"name"_s, u"models/"_s + model}, {u"displayName"_s, model}});
      break;
    case TFormat::JsonLines:
      list.append(QJsonObject{{u"name"_s, model}, {u"model"_s, model}});
      break;
    default:
      list.append(QJsonObject{{u"id"_s, model}, {u"object"_s, u"model"_s}});
      break;
    }
  }
  if (format == TFormat::GenerateContent || format == TFormat::JsonLines)
    return Compact({{u"models"_s, list}});
  return Compact({{u"object"_s, u"list"_s}, {u"data"_s, list}});
}

} // namespace

class TAIProviderTestService::TServer : public QAbstractHttpServer {
public:
  explicit TServer(std::shared_ptr<TState> state) : FState(std::move(state)) {}

protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
  {
    const QString path = request.url().path();
    const QString query = request.url().query();
    const TFormat format = FormatOfPath(path);
    const QByteArray key = format == TFormat::Messages        ? request.value("x-api-key")
                           : format == TFormat::GenerateContent ? request.value("x-goog-api-key")
                                                                : QByteArray();
    QMutexLocker lock(&FState->Lock);
    FState->Requests.append({query.isEmpty() ? path : path + u'?' + query, request.body(), request.value("authorization"), key});
    // Taking the fault resets it, so one call meets it and the following ones run normally. A
    // model list uses up a stream fault without showing it.
    const TAIProviderFault fault = std::exchange(FState->Fault, TAIProviderFault::None);
    // The callback runs with the lock held, and the mutex is not recursive: calling the service's
    // setters or Requests from inside it would deadlock.
    const QStringList answer = FState->Answering ? FState->Answering(request.body()) : FState->Answer;
    const QStringList models = FState->Models;
    lock.unlock();

    // Drops the seven characters of "Bearer " from the authorization value, so "Bearer abc" leaves
    // abc.
    const QByteArray presented = key.isEmpty() ? request.value("authorization").mid(7) : key;
    switch (fault) {
    case TAIProviderFault::Unauthorized:
      socket->write(Whole(401, "Unauthorized",
                          ErrorBody(format, 401, u"Incorrect API key provided: %1."_s.arg(QString::fromUtf8(presented)))));
      return true;
    case TAIProviderFault::RateLimited:
      socket->write(Whole(429, "Too Many Requests",
                          ErrorBody(format, 429, u"Rate limit reached for test-model. Please try again in 20s."_s),
                          "Retry-After: 20\r\n"));
      return true;
    case TAIProviderFault::ServerError:
      socket->write(Whole(500, "Internal Server Error",
                          ErrorBody(format, 500, u"The server had an error while processing the request."_s)));
      return true;
    default:
      break;
    }
    // Matches the end of the path, so /v1beta/models is a list while a generate call below it,
    // with a model name after /models/, goes on to the stream.
    const bool modelList = path.endsWith("/models"_L1) || path.endsWith("/tags"_L1);
    if (modelList) {
      socket->write(Whole(200, "OK", ModelList(format, models)));
      return true;
    }
    // The writer belongs to the socket and goes with it.
    new TStreamWriter(socket, FState, format, answer, fault);
    return true;
  }

  void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override
  {
    socket->write(Whole(404, "Not Found", "{\"error\":{\"message\":\"No such call.\"}}"));
  }

private:
  std::shared_ptr<TState> FState;
};

TAIProviderTestService::TAIProviderTestService() : FState(std::make_shared<TState>())
{
  // The thread has to run before work can be handed to it. Waiting for that work means FPort is
  // set before Host can be called.
  FThread.start();
  // The server is made, and listens, on the service's thread.
  RunOnThreadAndWait(FThread, [this] {
    FServer = new TServer(FState);
    // Port 0 lets the system pick a free port, and listen returns the one it got.
    FPort = FServer->listen(QHostAddress::LocalHost, 0);
  });
}

TAIProviderTestService::~TAIProviderTestService()
{
  // The deletion needs the thread still running, so it comes before quit. The wait afterwards is
  // needed because a QThread must not be destroyed while it runs.
  RunOnThreadAndWait(FThread, [this] { delete FServer; });
  FThread.quit();
  FThread.wait();
}

QString TAIProviderTestService::Host() const { return u"127.0.0.1:%1"_s.arg(FPort); }

QStringList TAIProviderTestService::DefaultAnswer()
{
  return {u"Here is "_s, u"the query you asked for:\n\n"_s, u"```sql\nSELECT name\n"_s, u"  FROM customers;\n```\n"_s,
          u"It lists every name."_s};
}

void TAIProviderTestService::SetAnswer(const QStringList& pieces)
{
  // A stream already running has its own copy of the pieces, so a new answer shows from the next
  // call on.
  const QMutexLocker lock(&FState->Lock);
  FState->Answer = pieces;
}

void TAIProviderTestService::SetAnswering(std::function<QStringList(const QByteArray& body)> answering)
{
  const QMutexLocker lock(&FState->Lock);
  FState->Answering = std::move(answering);
}

void TAIProviderTestService::SetModels(const QStringList& models)
{
  const QMutexLocker lock(&FState->Lock);
  FState->Models = models;
}

void TAIProviderTestService::FailNext(TAIProviderFault fault)
{
  const QMutexLocker lock(&FState->Lock);
  // There is a single slot: a second fault set before a call arrives replaces the first.
  FState->Fault = fault;
}

int TAIProviderTestService::PiecesSent() const
{
  const QMutexLocker lock(&FState->Lock);
  return FState->PiecesSent;
}

QList<TAIProviderRequest> TAIProviderTestService::Requests() const
{
  const QMutexLocker lock(&FState->Lock);
  // Returns a copy, which later calls do not change. A call is logged before its reply is written,
  // so a client that has its reply finds the call here.
  return FState->Requests;
}
