/*
 * Turns one described call into an HTTP request, performs it while the calling thread waits, and
 * turns the outcome into a single answer structure. The address is checked first, then the URL,
 * token, body and limits are filled in. A reply then takes one of three paths: a transfer that
 * failed, an HTTP status of 400 or more, or an answer to read. Each failure ends with Ok false, an
 * error code that callers can branch on and a message for the user. The stall limit is the only
 * state shared between calls.
 */
#include "cloud/EngineCloudClient.h"

#include "cloud/EngineCloudChecks.h"
#include "cloud/EngineCloudTransport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Atomic because requests on worker threads read it while another thread may set it.
std::atomic<int32_t> StallSeconds = 60;

// The longest service message the client keeps.
constexpr qsizetype MessageLimit = 1024;

QString HostOf(const QString& address)
{
  const QUrl url(address);
  return url.port() > 0 ? u"%1:%2"_s.arg(url.host()).arg(url.port()) : url.host();
}

TCloudAnswer Failure(const QString& code, const QString& message, int32_t status = 0)
{
  TCloudAnswer answer;
  answer.ErrorCode = code;
  answer.Message = message;
  answer.Status = status;
  return answer;
}

// The cap only serves the message for an answer that was too large: 16 * 1024 * 1024 bytes are
// shown as 16 MB. These failures keep status 0, which tells them from errors the service itself
// answered.
TCloudAnswer TransportFailure(const TCloudInstance& instance, const TCloudHttpReply& reply, int64_t cap)
{
  const QString host = HostOf(instance.Address);
  switch (reply.Failure) {
  case CC_CLOUD_HTTP_NOT_FOUND:
    return Failure(u"unreachable"_s, u"The cloud service's host %1 was not found."_s.arg(QUrl(instance.Address).host()));
  case CC_CLOUD_HTTP_REFUSED:
    return Failure(u"unreachable"_s, u"The cloud service at %1 could not be reached: the connection was refused."_s.arg(host));
  case CC_CLOUD_HTTP_STALLED:
    return Failure(u"stalled"_s, u"The cloud service at %1 stopped answering: nothing arrived for %2 seconds."_s.arg(host)
                                   .arg(CloudStallSeconds()));
  // With the check off, a secure connection that still could not be opened is no certificate's
  // fault: most often the port serves no HTTPS.
  case CC_CLOUD_HTTP_CERTIFICATE:
    if (!instance.VerifyCertificate)
      return Failure(u"certificate"_s, u"No secure connection to the cloud service at %1 could be opened (%2). Check that "
                                       u"it serves HTTPS at that port."_s.arg(host, reply.Message));
    // The public cloud has no switch for the check to point to.
    if (instance.Uuid == QLatin1String(PublicCloudInstanceUuid))
      return Failure(u"certificate"_s, u"The cloud service at %1 could not be verified (%2). Check its certificate."_s
                                         .arg(host, reply.Message));
    // Reached only with the check switched on and an instance other than the public one, since the
    // advice to switch it off would make no sense in the two cases above.
    return Failure(u"certificate"_s,
                   u"The cloud service at %1 could not be verified (%2). Check its certificate, or turn off Verify "
                   u"Server Certificate for this private cloud."_s.arg(host, reply.Message));
  case CC_CLOUD_HTTP_CUT:
    return Failure(u"cut"_s, u"The connection to the cloud service at %1 broke off before the whole answer arrived."_s.arg(host));
  case CC_CLOUD_HTTP_TOO_LARGE:
    return Failure(u"too_large"_s, u"The cloud service's answer was larger than the %1 MB allowed; nothing of it was used."_s
                                     .arg(cap / (1024 * 1024)));
  case CC_CLOUD_HTTP_CANCELLED:
    return Failure(u"cancelled"_s, u"The request to the cloud service was cancelled."_s);
  default:
    return Failure(u"client"_s, reply.Message.isEmpty() ? u"The request to the cloud service at %1 failed."_s.arg(host)
                                                         : u"The request to the cloud service at %1 failed: %2"_s.arg(host, reply.Message));
  }
}

// The error object of a failed answer; its status when the body holds none.
TCloudAnswer StatusFailure(const TCloudHttpReply& reply)
{
  // A body that is not JSON parses to a null document, and each lookup on it gives an empty value.
  // An HTML error page from a proxy thus ends as code "internal" with its HTTP status in the
  // message.
  const QJsonObject error = QJsonDocument::fromJson(reply.Body).object().value(u"error").toObject();
  const QString code = error.value(u"code").toString();
  const QString message = error.value(u"message").toString().left(MessageLimit).trimmed();
  // A code that came without a message is kept and only the text is replaced, so callers that
  // compare codes, for instance with "not_found", still work.
  if (code.isEmpty() || message.isEmpty())
    return Failure(code.isEmpty() ? u"internal"_s : code,
                   u"The cloud service answered with an error (HTTP %1)."_s.arg(reply.Status), reply.Status);
  return Failure(code, message, reply.Status);
}

TCloudAnswer ReadAnswer(const TCloudHttpReply& reply, bool download)
{
  TCloudAnswer answer;
  answer.Status = reply.Status;
  // Image bytes are passed on as they came; the JSON checks below would turn them down.
  if (download) {
    answer.Ok = true;
    answer.Bytes = reply.Body;
    return answer;
  }
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(reply.Body, &parse);
  // An empty body is a parse error as well, so a call that expects JSON needs at least "{}" from
  // the service.
  if (parse.error != QJsonParseError::NoError)
    return Failure(u"malformed"_s, u"The cloud service's answer could not be read: %1 at byte %2."_s.arg(parse.errorString())
                                     .arg(parse.offset), reply.Status);
  if (!document.isObject())
    return Failure(u"malformed"_s, u"The cloud service's answer could not be read: it is not a JSON object."_s, reply.Status);
  answer.Ok = true;
  answer.Json = document.object();
  return answer;
}

QByteArray UrlOf(const TCloudInstance& instance, const TCloudCall& call)
{
  QUrl url(instance.Address);
  url.setPath(u"/api/v1"_s + call.Path);
  if (!call.Query.isEmpty()) {
    QUrlQuery query;
    for (const auto& [name, value] : call.Query)
      query.addQueryItem(name, value);
    url.setQuery(query);
  }
  return url.toEncoded();
}

} // namespace

// Zero and negative values fall back to 60, so the limit cannot be switched off here.
void SetCloudStallSeconds(int32_t seconds) { StallSeconds = seconds > 0 ? seconds : 60; }

int32_t CloudStallSeconds() { return StallSeconds; }

TCloudAnswer CallCloud(const TCloudInstance& instance, const QByteArray& token, const TCloudCall& call,
                       const std::atomic<bool>* cancel)
{
  // This has to come before the request is built and sent: it keeps the bearer token from
  // travelling over plain HTTP to a host that is not loopback.
  if (const QString problem = CloudAddressProblem(instance.Address); !problem.isEmpty())
    return Failure(u"address"_s, problem);
  TCloudHttpRequest request;
  request.Method = call.Method;
  request.Url = UrlOf(instance, call);
  if (!token.isEmpty())
    request.Authorization = "Bearer " + token;
  request.CaBundleFile = QFile::encodeName(instance.CaBundleFile);
  // Only a POST carries a body, and one whose Body was left empty sends "{}". A Body set for
  // another method is not sent.
  if (call.Method == "POST")
    request.Body = QJsonDocument(call.Body).toJson(QJsonDocument::Compact);
  request.VerifyPeer = instance.VerifyCertificate;
  request.AnswerCap = call.Download ? CloudImageAnswerCap : CloudJsonAnswerCap;
  request.StallSeconds = CloudStallSeconds();
  // Handed on as a pointer, so the caller's flag must live until this call returns.
  request.Cancel = cancel;
  const TCloudHttpReply reply = PerformCloudHttp(request);
  if (reply.Failure != CC_CLOUD_HTTP_ANSWERED)
    return TransportFailure(instance, reply, request.AnswerCap);
  // An error status is handled before the download flag matters, so an error object is never taken
  // for image bytes.
  if (reply.Status >= 400)
    return StatusFailure(reply);
  return ReadAnswer(reply, call.Download);
}

} // namespace Engine
