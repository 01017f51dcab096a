#include "cloud/EngineCloudTransport.h"

#include <cstring>

namespace Engine {

namespace {

std::atomic<TCCCloudHttpTransport> Transport = nullptr;

uint8_t IsCancelled(void* token) { return static_cast<const std::atomic<bool>*>(token)->load() ? 1 : 0; }

void Receive(void* sink, const char* data, int64_t length)
{
  static_cast<QByteArray*>(sink)->append(data, static_cast<qsizetype>(length));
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
  static const std::atomic<bool> never = false;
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
  call.cancelToken = const_cast<std::atomic<bool>*>(request.Cancel ? request.Cancel : &never);
  call.receive = &Receive;
  call.sink = &reply.Body;
  STCloudHttpResult result{};
  transport(&call, &result);
  reply.Status = result.status;
  reply.Failure = result.failure;
  result.message[sizeof result.message - 1] = 0;
  reply.Message = QString::fromUtf8(result.message, qsizetype(strnlen(result.message, sizeof result.message)));
  return reply;
}

} // namespace Engine
