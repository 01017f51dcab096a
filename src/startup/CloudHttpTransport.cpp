#include "startup/CloudHttpTransport.h"

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "core/StoredSecrets.h"
#include "engine/CCDeverir.h"
#include "platform/DeverirRegistry.h"
#include "startup/QSYHttp.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstring>

namespace {

// Set as the program ends: every request running stops, and every later one fails at once.
std::atomic<bool> RequestsStopped = false;

// libcurl's numbers of the failures a user can tell apart.
int32_t FailureOfCurlCode(uint32_t code)
{
  switch (code) {
  case 5:  // the proxy's name was not found
  case 6:  // the host's name was not found
    return CC_CLOUD_HTTP_NOT_FOUND;
  case 7:
    return CC_CLOUD_HTTP_REFUSED;
  case 28:
    return CC_CLOUD_HTTP_STALLED;
  case 35: // the TLS handshake failed
  case 51:
  case 53:
  case 54:
  case 58:
  case 59:
  case 60: // the peer's certificate was not accepted
  case 77: // the CA bundle could not be read
  case 80:
  case 83:
  case 90:
  case 91:
    return CC_CLOUD_HTTP_CERTIFICATE;
  case 18: // the answer ended early
  case 52: // the server sent nothing
  case 55:
  case 56: // the connection broke while receiving
    return CC_CLOUD_HTTP_CUT;
  case 42:
    return CC_CLOUD_HTTP_CANCELLED;
  default:
    return CC_CLOUD_HTTP_OTHER;
  }
}

// The text into the result's buffer, cut on a UTF-8 character boundary.
void SetMessage(STCloudHttpResult* result, QByteArray text)
{
  if (text.startsWith("curl_easy_perform: "))
    text = text.mid(19);
  qsizetype length = std::min<qsizetype>(text.size(), sizeof result->message - 1);
  while (length > 0 && length < text.size() && (uchar(text[length]) & 0xC0) == 0x80)
    --length;
  std::memcpy(result->message, text.constData(), size_t(length));
  result->message[length] = 0;
}

void SetUpProxy(TQSYHttp& http)
{
  const TDeverirOptions& options = DeverirOptions;
  http.FUse_Proxy = options.DeverirUseProxy;
  if (!http.FUse_Proxy)
    return;
  http.FProxy_type = options.DeverirProxyType;
  http.FProxy_host = options.DeverirProxyHost.toUtf8();
  http.FProxy_port = options.DeverirProxyPort;
  http.FProxy_username = options.DeverirProxyUsername.toUtf8();
  http.FProxy_password = DecryptUserSecret(options.DeverirProxyPassword).toUtf8();
}

// Hands each piece of the body to the request's receiver as it arrives; it keeps nothing, so a
// streamed answer is never read back.
class TForwardingStream : public QIODevice {
public:
  explicit TForwardingStream(const STCloudHttpRequest* request) : FRequest(request) { open(QIODevice::WriteOnly); }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override
  {
    FRequest->receive(FRequest->sink, data, length);
    return length;
  }

private:
  const STCloudHttpRequest* FRequest;
};

class TStreamedHttp : public TQSYHttp {
public:
  explicit TStreamedHttp(const STCloudHttpRequest* request) : FForward(request) {}
  QIODevice* GetReceiveStream() override { return &FForward; }

private:
  TForwardingStream FForward;
};

void AddHeaderLines(TQSYHttp& http, const char* lines)
{
  if (!lines)
    return;
  for (const QByteArray& line : QByteArray(lines).split('\n'))
    if (!line.isEmpty())
      http.FHeaderLines.append(line);
}

} // namespace

void PerformCloudHttpRequest(const STCloudHttpRequest* request, STCloudHttpResult* result)
{
  *result = STCloudHttpResult{};
  if (RequestsStopped) {
    result->failure = CC_CLOUD_HTTP_CANCELLED;
    return;
  }
  std::unique_ptr<TQSYHttp> owned =
    request->streamed ? std::make_unique<TStreamedHttp>(request) : std::make_unique<TQSYHttp>();
  TQSYHttp& http = *owned;
  http.FHTTPMethod = request->method;
  http.FURL = request->url;
  if (request->body)
    http.FHTTPBody = QByteArray(request->body, qsizetype(request->bodyLength));
  // A POST's body is JSON; libcurl sends this line in place of its form type.
  if (request->body)
    http.FHeaderLines.append("Content-Type: application/json");
  if (request->authorization)
    http.FHeaderLines.append(QByteArray("Authorization: ") + request->authorization);
  http.FHeaderLines.append(request->streamed ? QByteArray("Accept: application/json, text/event-stream, application/x-ndjson")
                                             : QByteArray("Accept: application/json, image/png"));
  AddHeaderLines(http, request->headerLines);
  http.FVerifyCACert = request->verifyPeer != 0;
  if (http.FVerifyCACert && request->caBundleFile)
    http.FCACert = request->caBundleFile;
  else if (http.FVerifyCACert && QFileInfo::exists(CACertFile()))
    http.FCACert = QFile::encodeName(CACertFile());
  SetUpProxy(http);
  http.FStallSeconds = request->stallSeconds;
  http.FAnswerCap = request->answerCap;
  http.FIsCancelled = [request] {
    return RequestsStopped || (request->isCancelled && request->isCancelled(request->cancelToken) != 0);
  };
  const bool performed = http.Init() && http.Perform();
  if (performed || http.ResponseCode() >= 400) {
    result->status = http.ResponseCode();
    result->failure = CC_CLOUD_HTTP_ANSWERED;
    if (request->streamed)
      return;
    QIODevice* body = http.GetReceiveStream();
    body->seek(0);
    const QByteArray bytes = body->readAll();
    request->receive(request->sink, bytes.constData(), bytes.size());
    return;
  }
  if (http.ErrorNo() == 704)
    result->failure = CC_CLOUD_HTTP_TOO_LARGE;
  else if (http.Cancel())
    result->failure = CC_CLOUD_HTTP_CANCELLED;
  else
    result->failure = http.ErrorNo() > 500 ? FailureOfCurlCode(http.ErrorNo() - 500) : CC_CLOUD_HTTP_OTHER;
  SetMessage(result, http.ErrorMsg());
}

void StopCloudHttpRequests() { RequestsStopped = true; }

// A start (again) carries requests until its end stops them.
void RegisterCloudHttpTransport()
{
  RequestsStopped = false;
  TCCDeverir::registerCloudHttpTransport(&PerformCloudHttpRequest);
}

QString PublicCloudAddressSetting()
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(ProductKey + QStringLiteral("\\Cloud")))
    return QString();
  return registry.ReadString(QString::fromLatin1(PublicCloudAddressValue)).value_or(QString()).trimmed();
}

void ApplyPublicCloudAddressSetting()
{
  if (CCDeverir)
    CCDeverir->deverirSyncSetPublicCloudAddress(PublicCloudAddressSetting());
}
