/*
 * Hands one cloud request to the HTTP client that the program registered and turns its outcome
 * into a reply. The request is laid out as a plain C struct of borrowed pointers, so the request,
 * the header text and the reply must live until the client returns. While it runs, the client
 * calls back here to ask whether to stop and to deliver the body, either into the reply or piece
 * by piece to the caller's receiver.
 */
#include "cloud/EngineCloudTransport.h"

#include <cstring>

namespace Engine {

namespace {

// Atomic, so registering on one thread and requests on others need no lock; a request loads it
// once and keeps that client to its end.
std::atomic<TCCCloudHttpTransport> Transport = nullptr;

bool IsSet(const std::atomic<bool>* flag) { return flag && flag->load(); }

uint8_t IsCancelled(void* token)
{
  // The token is the request itself, and both flags are read anew at each call, so a flag set in
  // mid-transfer is seen.
  const auto* request = static_cast<const TCloudHttpRequest*>(token);
  return IsSet(request->Cancel) || IsSet(request->Stop) ? 1 : 0;
}

void Receive(void* sink, const char* data, int64_t length)
{
  static_cast<QByteArray*>(sink)->append(data, static_cast<qsizetype>(length));
}

void ReceivePiece(void* sink, const char* data, int64_t length)
{
  (*static_cast<const std::function<void(const char*, int64_t)>*>(sink))(data, length);
}

const char* TextOrNil(const QByteArray& text) { return text.isEmpty() ? nullptr : text.constData(); }

} // namespace

void RegisterCloudHttpTransport(TCCCloudHttpTransport transport) { Transport = transport; }

TCloudHttpReply PerformCloudHttp(const TCloudHttpRequest& request)
{
  TCloudHttpReply reply;
  const TCCCloudHttpTransport transport = Transport.load();
  if (!transport) {
    reply.Failure = CC_CLOUD_HTTP_OTHER;
    reply.Message = QStringLiteral("The program has no HTTP client for the cloud service.");
    return reply;
  }
  STCloudHttpRequest call{};
  call.method = request.Method.constData();
  call.url = request.Url.constData();
  call.authorization = TextOrNil(request.Authorization);
  call.caBundleFile = TextOrNil(request.CaBundleFile);
  call.body = TextOrNil(request.Body);
  call.bodyLength = request.Body.size();
  call.answerCap = request.AnswerCap;
  call.stallSeconds = request.StallSeconds;
  call.verifyPeer = request.VerifyPeer ? 1 : 0;
  call.isCancelled = &IsCancelled;
  call.cancelToken = const_cast<TCloudHttpRequest*>(&request);
  const bool streamed = bool(request.Receive);
  call.streamed = streamed ? 1 : 0;
  // The receiver and its sink are chosen by the same flag and must stay a pair, because each
  // callback casts the sink to its own type without a check.
  call.receive = streamed ? &ReceivePiece : &Receive;
  call.sink = streamed ? const_cast<void*>(static_cast<const void*>(&request.Receive)) : static_cast<void*>(&reply.Body);
  // With "A: 1" and "B: 2" the text is "A: 1\nB: 2\n"; it is a named local because the call only
  // borrows its bytes.
  const QByteArray headerLines = request.HeaderLines.isEmpty() ? QByteArray() : request.HeaderLines.join('\n') + '\n';
  call.headerLines = TextOrNil(headerLines);
  STCloudHttpResult result{};
  transport(&call, &result);
  reply.Status = result.status;
  reply.Failure = result.failure;
  // Ends the text even when the client filled the whole array.
  result.message[sizeof result.message - 1] = 0;
  reply.Message = QString::fromUtf8(result.message, qsizetype(strnlen(result.message, sizeof result.message)));
  return reply;
}

} // namespace Engine
