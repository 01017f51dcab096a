/*
 * Translates a provider number, a host text and a conversation into the address, header lines and
 * JSON body of a request, and reads model lists and error answers back. Almost everything turns on
 * AIWireFormatOf, which maps the providers onto four formats, so address, headers and body agree
 * as long as they are given the same provider. Both call addresses start from AIBaseAddress, where
 * a host is accepted or refused, and a refusal travels on in the TAIAddress instead of a URL. The
 * functions hold no state and send nothing themselves.
 */
#include "ai/EngineAIProviders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The longest provider message an error text keeps.
constexpr qsizetype ErrorMessageLimit = 600;

// The number is not checked here. One without an enumerator matches no case in AIWireFormatOf and
// ends up as the format None, which AIBaseAddress refuses.
TAIProvider ProviderOf(int32_t provider) { return TAIProvider(provider); }

// Judges by spelling alone, without a name lookup. AIBaseAddress relies on it to decide where
// plain http is allowed, so widening it widens where a key can travel unencrypted. IPv6 is
// compared without brackets, the way QUrl::host() returns it.
bool IsThisComputer(const QString& host)
{
  const QString name = host.toLower();
  if (name == "localhost"_L1 || name.endsWith(".localhost"_L1))
    return true;
  if (name == "::1"_L1 || name == "0:0:0:0:0:0:0:1"_L1)
    return true;
  // 127.0.0.0/8, written as four decimal parts.
  const QStringList parts = name.split(u'.');
  if (parts.size() != 4)
    return false;
  for (const QString& part : parts) {
    bool number = false;
    if (part.toUInt(&number) > 255 || !number)
      return false;
  }
  return parts.front().toUInt() == 127;
}

// The path the provider's calls stand under when the host text names none.
QString DefaultPrefix(int32_t provider)
{
  switch (ProviderOf(provider)) {
  case TAIProvider::Google:
    return u"/v1beta"_s;
  case TAIProvider::Alibaba:
    return u"/compatible-mode/v1"_s;
  case TAIProvider::ByteDance:
    return u"/api/v3"_s;
  case TAIProvider::Ollama:
    return u"/api"_s;
  default:
    return u"/v1"_s;
  }
}

TAIAddress Refused(const QString& problem) { return {{}, problem}; }

// Hands a refused base on unchanged, so the address functions can add their path without checking
// first. The path is joined to an already encoded URL, so it must arrive percent-encoded.
TAIAddress WithPath(const TAIAddress& base, const QString& path)
{
  if (!base.Ok())
    return base;
  return {base.Url + path.toUtf8(), {}};
}

// Instructions travel as a first message with the role "system", and no such message is sent when
// they are empty. JsonLinesBody uses the same list.
QJsonArray ChatCompletionsMessages(const TAIProviderTarget& target, const QList<TAITurn>& turns)
{
  QJsonArray messages;
  if (!target.Instructions.isEmpty())
    messages.append(QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, target.Instructions}});
  for (const TAITurn& turn : turns)
    messages.append(QJsonObject{{u"role"_s, turn.FromUser ? u"user"_s : u"assistant"_s}, {u"content"_s, turn.Text}});
  return messages;
}

// This format takes the instructions as a field of the body beside the messages, not as a turn.
// max_tokens is always sent, and a limit of zero or less becomes 1024.
QByteArray MessagesBody(const TAIProviderTarget& target, const QList<TAITurn>& turns, bool streamed)
{
  QJsonArray messages;
  for (const TAITurn& turn : turns)
    messages.append(QJsonObject{{u"role"_s, turn.FromUser ? u"user"_s : u"assistant"_s}, {u"content"_s, turn.Text}});
  QJsonObject body{{u"model"_s, target.Model}, {u"messages"_s, messages},
                   {u"max_tokens"_s, target.MaxTokens > 0 ? target.MaxTokens : 1024}, {u"stream"_s, streamed}};
  if (!target.Instructions.isEmpty())
    body.insert(u"system"_s, target.Instructions);
  // Capped at 1.0 for this format only: a configured 1.7 is sent as 1.0, and 0.3 stays as it is.
  if (target.UseTemperature)
    body.insert(u"temperature"_s, qMin(target.Temperature, 1.0));
  return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Has no streamed parameter because this format chooses streaming by the address, in
// AIChatAddress. The assistant's turns carry the role "model", and each text is wrapped in a list
// of parts.
QByteArray GenerateContentBody(const TAIProviderTarget& target, const QList<TAITurn>& turns)
{
  QJsonArray contents;
  for (const TAITurn& turn : turns)
    contents.append(QJsonObject{{u"role"_s, turn.FromUser ? u"user"_s : u"model"_s},
                                {u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, turn.Text}}}}});
  QJsonObject config{{u"maxOutputTokens"_s, target.MaxTokens > 0 ? target.MaxTokens : 1024}};
  if (target.UseTemperature)
    config.insert(u"temperature"_s, target.Temperature);
  QJsonObject body{{u"contents"_s, contents}, {u"generationConfig"_s, config}};
  if (!target.Instructions.isEmpty())
    body.insert(u"systemInstruction"_s, QJsonObject{{u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, target.Instructions}}}}});
  return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray JsonLinesBody(const TAIProviderTarget& target, const QList<TAITurn>& turns, bool streamed)
{
  // The temperature belongs inside an "options" object here, not at the top level, and the object
  // is left out when there is nothing to put in it.
  QJsonObject options;
  if (target.UseTemperature)
    options.insert(u"temperature"_s, target.Temperature);
  QJsonObject body{{u"model"_s, target.Model}, {u"messages"_s, ChatCompletionsMessages(target, turns)},
                   {u"stream"_s, streamed}};
  if (!options.isEmpty())
    body.insert(u"options"_s, options);
  return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray ChatCompletionsBody(const TAIProviderTarget& target, const QList<TAITurn>& turns, bool streamed)
{
  QJsonObject body{{u"model"_s, target.Model}, {u"messages"_s, ChatCompletionsMessages(target, turns)},
                   {u"stream"_s, streamed}};
  if (target.UseTemperature)
    body.insert(u"temperature"_s, target.Temperature);
  return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// The message of the provider's error object, whichever of the usual places it stands in.
QString ProviderMessage(const QJsonObject& answer)
{
  // "error" may be an object holding a message or a plain string; otherwise a "message" at the top
  // level is used. When none of them is there the result is empty, and the caller shows its status
  // sentence alone.
  const QJsonValue error = answer.value("error"_L1);
  if (error.isObject())
    return error.toObject().value("message"_L1).toString();
  if (error.isString())
    return error.toString();
  return answer.value("message"_L1).toString();
}

// When to try again, as the answer says it: "retry_after" seconds, or a Google-style
// "retryDelay" in the error's details.
QString RetryTime(const QJsonObject& answer)
{
  const QJsonObject error = answer.value("error"_L1).toObject();
  // The top level is asked before the error object, and only a JSON number counts: 20 gives "20
  // s".
  for (const QJsonObject& holder : {answer, error}) {
    const QJsonValue seconds = holder.value("retry_after"_L1);
    if (seconds.isDouble())
      return u"%1 s"_s.arg(seconds.toInt());
  }
  for (const QJsonValue& detail : error.value("details"_L1).toArray()) {
    const QString delay = detail.toObject().value("retryDelay"_L1).toString();
    // Puts a space before the unit, so "37s" reads "37 s"; a delay that does not end in "s" is
    // passed on as it came.
    if (!delay.isEmpty())
      return delay.endsWith(u's') ? delay.chopped(1) + u" s"_s : delay;
  }
  return {};
}

} // namespace

// The one place that ties a provider to a format. A new provider needs a case here, or it falls
// through to None and its requests are refused. DefaultPrefix needs one too unless its path is
// "/v1".
TAIWireFormat AIWireFormatOf(int32_t provider)
{
  switch (ProviderOf(provider)) {
  case TAIProvider::OpenAI:
  case TAIProvider::DeepSeek:
  case TAIProvider::X:
  case TAIProvider::Alibaba:
  case TAIProvider::ByteDance:
  case TAIProvider::Moonshot:
  case TAIProvider::OpenAICompatible:
  case TAIProvider::LMStudio:
    return TAIWireFormat::ChatCompletions;
  case TAIProvider::Anthropic:
    return TAIWireFormat::Messages;
  case TAIProvider::Google:
    return TAIWireFormat::GenerateContent;
  case TAIProvider::Ollama:
    return TAIWireFormat::JsonLines;
  case TAIProvider::Unknown:
    break;
  }
  return TAIWireFormat::None;
}

// Checks run from the provider to the text to the parsed URL, and the first that fails supplies
// the message. The result has no slash at its end, which WithPath counts on, since its paths begin
// with one.
TAIAddress AIBaseAddress(int32_t provider, const QString& host)
{
  if (AIWireFormatOf(provider) == TAIWireFormat::None)
    return Refused(u"The AI provider is not known."_s);
  QString text = host.trimmed();
  if (text.isEmpty())
    return Refused(u"API Host cannot be empty."_s);
  const bool schemeGiven = text.startsWith("http://"_L1, Qt::CaseInsensitive) ||
                           text.startsWith("https://"_L1, Qt::CaseInsensitive);
  // A bare host gets https before parsing, because "localhost:11434" alone would be read as a
  // scheme followed by a path.
  QUrl url(schemeGiven ? text : u"https://"_s + text, QUrl::StrictMode);
  // A query or fragment is refused because the call's path is appended to the end of the URL and
  // would land inside it. A user name or password in the address is refused as well.
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
    return Refused(u"The API host \"%1\" is not a host name or address."_s.arg(text));
  if (!schemeGiven && IsThisComputer(url.host()))
    url.setScheme(u"http"_s);
  if (url.scheme() == "http"_L1 && !IsThisComputer(url.host()))
    return Refused(u"Plain http:// is used only for a server on this computer; use https:// for %1."_s.arg(url.host()));
  QString path = url.path();
  while (path.endsWith(u'/'))
    path.chop(1);
  url.setPath(path.isEmpty() ? DefaultPrefix(provider) : path);
  return {url.toEncoded(), {}};
}

// A refused base needs no test here, as WithPath returns it with its problem. That also covers the
// format None, which lands in the default case.
TAIAddress AIChatAddress(int32_t provider, const QString& host, const QString& model, bool streamed)
{
  const TAIAddress base = AIBaseAddress(provider, host);
  switch (AIWireFormatOf(provider)) {
  case TAIWireFormat::Messages:
    return WithPath(base, u"/messages"_s);
  case TAIWireFormat::GenerateContent: {
    // The model name becomes part of the path, so it is percent-encoded: "a/b" turns into "a%2Fb"
    // and cannot add a path segment. The "{model}" placeholder is for display; RunAIChat turns an
    // empty model away before sending.
    const QString name = model.isEmpty() ? u"{model}"_s : QString::fromLatin1(QUrl::toPercentEncoding(model, "-._~"));
    return WithPath(base, streamed ? u"/models/%1:streamGenerateContent?alt=sse"_s.arg(name)
                                   : u"/models/%1:generateContent"_s.arg(name));
  }
  case TAIWireFormat::JsonLines:
    return WithPath(base, u"/chat"_s);
  default:
    return WithPath(base, u"/chat/completions"_s);
  }
}

// Only the JSON-lines format lists its models under "/tags"; the others use "/models".
TAIAddress AIModelsAddress(int32_t provider, const QString& host)
{
  const TAIAddress base = AIBaseAddress(provider, host);
  return WithPath(base, AIWireFormatOf(provider) == TAIWireFormat::JsonLines ? u"/tags"_s : u"/models"_s);
}

bool AIKeyHasControlCharacter(const QString& key)
{
  const QString trimmed = key.trimmed();
  return std::any_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

QString AIKeyControlCharacterText()
{
  return u"The API key holds a line break or another control character; enter the key again."_s;
}

QList<QByteArray> AIHeaderLines(int32_t provider, const QString& key)
{
  // Callers are expected to have tested the key already. If one has not, the key is dropped here,
  // so the request goes out without it and no broken header line is formed.
  const QByteArray secret = AIKeyHasControlCharacter(key) ? QByteArray() : key.trimmed().toUtf8();
  QList<QByteArray> lines;
  switch (AIWireFormatOf(provider)) {
  case TAIWireFormat::Messages:
    // Sent with or without a key, as the version is not tied to it.
    lines.append("anthropic-version: 2023-06-01");
    if (!secret.isEmpty())
      lines.append("x-api-key: " + secret);
    break;
  case TAIWireFormat::GenerateContent:
    if (!secret.isEmpty())
      lines.append("x-goog-api-key: " + secret);
    break;
  default:
    // Without a key there is no Authorization line at all, which suits a local server that asks
    // for none.
    if (!secret.isEmpty())
      lines.append("Authorization: Bearer " + secret);
    break;
  }
  return lines;
}

// Give this the same streamed value as AIChatAddress. In one format only the address carries it,
// in the others only the body, so a mismatch would bring an answer in a shape the caller does not
// expect.
QByteArray AIChatBody(const TAIProviderTarget& target, const QList<TAITurn>& turns, bool streamed)
{
  switch (AIWireFormatOf(target.Provider)) {
  case TAIWireFormat::Messages:
    return MessagesBody(target, turns, streamed);
  case TAIWireFormat::GenerateContent:
    return GenerateContentBody(target, turns);
  case TAIWireFormat::JsonLines:
    return JsonLinesBody(target, turns, streamed);
  default:
    return ChatCompletionsBody(target, turns, streamed);
  }
}

bool AIReadModelList(TAIWireFormat format, const QByteArray& answer, QStringList& models)
{
  // Cleared before parsing, so a false result never leaves names from an earlier call behind.
  models.clear();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return false;
  const QJsonObject root = document.object();
  const char* listName = format == TAIWireFormat::GenerateContent || format == TAIWireFormat::JsonLines ? "models" : "data";
  const QJsonValue list = root.value(QLatin1StringView(listName));
  if (!list.isArray())
    return false;
  for (const QJsonValue& item : list.toArray()) {
    const QJsonObject model = item.toObject();
    QString name;
    if (format == TAIWireFormat::GenerateContent) {
      name = model.value("name"_L1).toString();
      // AIChatAddress adds "/models/" itself, so the prefix's 7 characters are cut: "models/abc"
      // is listed as "abc" and can be used as a model name directly.
      if (name.startsWith("models/"_L1))
        name = name.mid(7);
    } else if (format == TAIWireFormat::JsonLines) {
      name = model.value("name"_L1).toString();
    } else {
      name = model.value("id"_L1).toString();
    }
    // An entry that is no object or has no name is skipped without failing the whole list. An
    // empty list is still a valid answer and returns true.
    if (!name.isEmpty())
      models.append(name);
  }
  return true;
}

QString AIErrorAnswerText(int32_t status, const QByteArray& answer)
{
  // An answer that is not JSON, such as a proxy's HTML page, gives an empty object here, so only
  // the sentence for the status remains. simplified() folds line breaks and runs of blanks to keep
  // the message on one line.
  const QJsonObject root = QJsonDocument::fromJson(answer).object();
  QString message = ProviderMessage(root).simplified();
  if (message.size() > ErrorMessageLimit)
    message = message.left(ErrorMessageLimit) + u"…"_s;
  QString text;
  switch (status) {
  case 401:
  case 403:
    text = u"The AI provider refused the API key (%1)."_s.arg(status);
    break;
  case 404:
    text = u"The AI provider does not know this address or model (404)."_s;
    break;
  case 429: {
    const QString retry = RetryTime(root);
    text = retry.isEmpty() ? u"The AI provider is receiving too many requests (429)."_s
                           : u"The AI provider is receiving too many requests (429); try again in %1."_s.arg(retry);
    break;
  }
  default:
    // Statuses without a case of their own are split at 500: 503 is put down to the provider, 400
    // to the request.
    text = status >= 500 ? u"The AI provider had an internal error (%1)."_s.arg(status)
                         : u"The AI provider refused the request (%1)."_s.arg(status);
    break;
  }
  return message.isEmpty() ? text : text + u' ' + message;
}

} // namespace Engine
