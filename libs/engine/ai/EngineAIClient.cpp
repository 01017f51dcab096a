/*
 * Puts one request to a provider through PerformCloudHttp and turns what comes back into text, a
 * cancelled flag or a sentence for the user. A chat first passes the address, model and key
 * checks, then its bytes flow through a TAIStreamReader whose new text goes to the caller while
 * the request is still running. A model list is read from the whole body once the request has
 * ended, and the test of a model is a short chat. The requests share only the stall limit.
 */
#include "ai/EngineAIClient.h"

#include "ai/EngineAIStream.h"
#include "cloud/EngineCloudTransport.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Atomic because a request on one thread can read it while another sets it. ProviderRequest copies
// it into each request, so a new value counts from the next request on.
std::atomic<int32_t> StallSeconds = 60;

// The most of an error answer kept to read the provider's message from.
constexpr qsizetype ErrorAnswerKeep = 64 * 1024;
// A streamed answer's bytes, comments and event names included; the text's own limit comes first
// with any real answer.
constexpr int64_t StreamByteCap = AIAnswerLimit + 4 * AILineLimit;
constexpr int64_t ModelListCap = 8 * 1024 * 1024;

QString HostOf(const QByteArray& url)
{
  const QUrl address = QUrl::fromEncoded(url);
  return address.port() > 0 ? u"%1:%2"_s.arg(address.host()).arg(address.port()) : address.host();
}

// The key, had a provider or a client echoed it, never reaches the user.
QString WithoutKey(QString text, const QString& key)
{
  const QString secret = key.trimmed();
  // An empty or very short key is left alone, because replacing one or two characters throughout
  // would make the message unreadable. The search uses the trimmed key, the same form
  // AIHeaderLines sends.
  if (secret.size() >= 4)
    text.replace(secret, u"•••"_s);
  return text;
}

QString TransportProblem(const TCloudHttpReply& reply, const QByteArray& url)
{
  const QString host = HostOf(url);
  switch (reply.Failure) {
  case CC_CLOUD_HTTP_NOT_FOUND:
    // Names the host without its port, as the name lookup that failed does not involve one.
    return u"The AI provider's host %1 was not found."_s.arg(QUrl::fromEncoded(url).host());
  case CC_CLOUD_HTTP_REFUSED:
    return u"The AI provider at %1 could not be reached: the connection was refused."_s.arg(host);
  case CC_CLOUD_HTTP_STALLED:
    return u"The AI provider at %1 stopped answering: nothing arrived for %2 seconds."_s.arg(host).arg(AIStallSeconds());
  case CC_CLOUD_HTTP_CERTIFICATE:
    return u"The AI provider at %1 could not be verified (%2)."_s.arg(host, reply.Message);
  case CC_CLOUD_HTTP_CUT:
    return u"The connection to the AI provider at %1 broke off before the answer was complete."_s.arg(host);
  case CC_CLOUD_HTTP_TOO_LARGE:
    return u"The AI provider's answer was larger than allowed and was cut there."_s;
  default:
    return reply.Message.isEmpty() ? u"The request to the AI provider at %1 failed."_s.arg(host)
                                   : u"The request to the AI provider at %1 failed: %2"_s.arg(host, reply.Message);
  }
}

// Fills in what chat and model-list requests have in common. The caller still sets the answer cap
// and the cancel flag, and a chat adds its method, body and receiver.
TCloudHttpRequest ProviderRequest(int32_t provider, const QString& key, const QByteArray& url)
{
  TCloudHttpRequest request;
  request.Url = url;
  request.HeaderLines = AIHeaderLines(provider, key);
  request.StallSeconds = AIStallSeconds();
  return request;
}

// A null flag counts as not set, so callers that never cancel may pass none.
bool IsSet(const std::atomic<bool>* flag) { return flag && flag->load(); }

} // namespace

// The three checks at the top return before anything is sent, with the reason in Problem. After
// that the outcome is settled from three sources in a fixed order: the HTTP status, the stream
// reader, then the transport.
TAIChatOutcome RunAIChat(const TAIProviderTarget& target, const QList<TAITurn>& turns,
                         const std::function<void(const QString& added)>& onText, const std::atomic<bool>* cancel)
{
  TAIChatOutcome outcome;
  const TAIAddress address = AIChatAddress(target.Provider, target.Host, target.Model);
  if (!address.Ok()) {
    outcome.Problem = address.Problem;
    return outcome;
  }
  if (target.Model.trimmed().isEmpty()) {
    outcome.Problem = u"No model is chosen for this AI assistant."_s;
    return outcome;
  }
  if (AIKeyHasControlCharacter(target.Key)) {
    outcome.Problem = AIKeyControlCharacterText();
    return outcome;
  }
  TAIStreamReader reader(AIWireFormatOf(target.Provider));
  // The receiver captures kept, reader and stop by reference, so they have to live until
  // PerformCloudHttp has returned.
  QByteArray kept;
  std::atomic<bool> stop = false;
  TCloudHttpRequest request = ProviderRequest(target.Provider, target.Key, address.Url);
  request.Method = "POST";
  request.Body = AIChatBody(target, turns);
  request.AnswerCap = StreamByteCap;
  request.Cancel = cancel;
  request.Stop = &stop;
  request.Receive = [&](const char* data, int64_t length) {
    // The status is looked at only after the request, so the start of every answer is kept raw in
    // case it proves to be an error. With 65,000 bytes kept, a piece of 1,000 adds just the 536
    // that still fit.
    if (kept.size() < ErrorAnswerKeep)
      kept.append(data, qsizetype(std::min<int64_t>(length, ErrorAnswerKeep - kept.size())));
    const qsizetype before = reader.Text().size();
    reader.Feed(data, qsizetype(length));
    // Only growth is reported: if the text goes from 10 to 14 characters, onText gets the last 4,
    // and a piece that adds no text makes no call.
    if (reader.Text().size() > before && onText)
      onText(reader.Text().mid(before));
    // Ends the transfer from this side. It is a flag of its own because cancel belongs to the
    // caller and is read-only here.
    if (reader.Stopped())
      stop = true;
  };
  const TCloudHttpReply reply = PerformCloudHttp(request);
  if (reply.Failure == CC_CLOUD_HTTP_ANSWERED && reply.Status >= 400) {
    outcome.Problem = WithoutKey(AIErrorAnswerText(reply.Status, kept), target.Key);
    return outcome;
  }
  if (reply.Failure == CC_CLOUD_HTTP_ANSWERED)
    reader.Close();
  // Taken over before the ending is judged, so a cancelled or broken answer still returns the part
  // that arrived.
  outcome.Text = reader.Text();
  outcome.Completed = reader.Ended();
  // An answer the reader saw end counts as complete even if the connection failed or cancel was
  // set afterwards.
  if (outcome.Completed)
    return outcome;
  // The reader's problem goes first because it names the cause, whereas the reply would only show
  // how the transfer ended. Cancel is tested before the transport for the same reason, so a user's
  // own cancel is not worded as a failure.
  if (!reader.Problem().isEmpty())
    outcome.Problem = WithoutKey(reader.Problem(), target.Key);
  else if (IsSet(cancel))
    outcome.Cancelled = true;
  else if (reply.Failure == CC_CLOUD_HTTP_ANSWERED)
    outcome.Problem = u"The AI provider ended its answer before it was complete."_s;
  else
    outcome.Problem = WithoutKey(TransportProblem(reply, address.Url), target.Key);
  return outcome;
}

TAIModelList ObtainAIModels(int32_t provider, const QString& host, const QString& key, const std::atomic<bool>* cancel)
{
  TAIModelList list;
  const TAIAddress address = AIModelsAddress(provider, host);
  if (!address.Ok()) {
    list.Problem = address.Problem;
    return list;
  }
  if (AIKeyHasControlCharacter(key)) {
    list.Problem = AIKeyControlCharacterText();
    return list;
  }
  TCloudHttpRequest request = ProviderRequest(provider, key, address.Url);
  request.AnswerCap = ModelListCap;
  request.Cancel = cancel;
  const TCloudHttpReply reply = PerformCloudHttp(request);
  // Tested before the reply, so a list that arrived in full is still dropped once the caller has
  // cancelled.
  if (IsSet(cancel)) {
    list.Cancelled = true;
    list.Problem = u"The model list was cancelled."_s;
  } else if (reply.Failure != CC_CLOUD_HTTP_ANSWERED) {
    list.Problem = WithoutKey(TransportProblem(reply, address.Url), key);
  } else if (reply.Status >= 400) {
    list.Problem = WithoutKey(AIErrorAnswerText(reply.Status, reply.Body.left(ErrorAnswerKeep)), key);
  } else if (!AIReadModelList(AIWireFormatOf(provider), reply.Body, list.Models)) {
    list.Problem = u"The AI provider's model list could not be read."_s;
  } else {
    list.Ok = true;
  }
  return list;
}

// Works on a copy, so the caller's configuration keeps its own token limit and instructions. The
// empty onText is why RunAIChat tests it before calling.
TAIChatOutcome TestAIModel(const TAIProviderTarget& target, const std::atomic<bool>* cancel)
{
  TAIProviderTarget test = target;
  test.MaxTokens = 16;
  test.Instructions.clear();
  return RunAIChat(test, {{true, u"Hello"_s}}, {}, cancel);
}

// Zero or a negative number brings back the default of 60 seconds.
void SetAIStallSeconds(int32_t seconds) { StallSeconds = seconds > 0 ? seconds : 60; }

int32_t AIStallSeconds() { return StallSeconds; }

} // namespace Engine
