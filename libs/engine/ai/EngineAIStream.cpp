/*
 * Cuts a streamed answer's bytes into lines and collects the text they carry. Feed gathers bytes
 * in FPending until a line feed, ReadLine strips the framing, ReadEvent parses the JSON and picks
 * the text by wire format, and Append adds it. Reading stops for good once FEnded or FProblem is
 * set. Close belongs after the last Feed, or an unfinished last line is lost.
 */
#include "ai/EngineAIStream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Takes the error either as an object with a "message" or as a plain string; any other shape gives
// the general text.
QString StreamErrorText(const QJsonObject& event)
{
  const QJsonValue error = event.value("error"_L1);
  const QString message = error.isObject() ? error.toObject().value("message"_L1).toString() : error.toString();
  return message.isEmpty() ? u"The AI provider reported an error in its answer."_s
                           : u"The AI provider reported an error: %1"_s.arg(message.simplified().left(600));
}

// Sets ended but never clears it, so the caller starts it as false.
QString GenerateContentText(const QJsonObject& event, bool& ended)
{
  QString text;
  for (const QJsonValue& candidate : event.value("candidates"_L1).toArray()) {
    const QJsonObject object = candidate.toObject();
    for (const QJsonValue& part : object.value("content"_L1).toObject().value("parts"_L1).toArray())
      text += part.toObject().value("text"_L1).toString();
    if (!object.value("finishReason"_L1).toString().isEmpty())
      ended = true;
  }
  return text;
}

} // namespace

void TAIStreamReader::Feed(const char* data, qsizetype length)
{
  qsizetype start = 0;
  while (start < length && !Stopped()) {
    const char* feed = static_cast<const char*>(memchr(data + start, '\n', size_t(length - start)));
    const qsizetype end = feed ? feed - data : length;
    // A line may arrive in pieces: "da" and then "ta: x\n" join here before anything is read.
    FPending.append(data + start, end - start);
    // Checked before the line feed is looked at, so a line that never ends cannot grow FPending
    // without bound.
    if (FPending.size() > AILineLimit) {
      Stop(u"A part of the answer was larger than 1 MB; the answer was cut there."_s);
      return;
    }
    if (!feed)
      return;
    ReadLine(std::exchange(FPending, {}));
    start = end + 1;
  }
}

void TAIStreamReader::Close()
{
  if (!Stopped() && !FPending.isEmpty())
    ReadLine(std::exchange(FPending, {}));
}

void TAIStreamReader::ReadLine(QByteArray line)
{
  if (line.endsWith('\r'))
    line.chop(1);
  if (FFormat == TAIWireFormat::JsonLines) {
    if (!line.trimmed().isEmpty())
      ReadEvent(line);
    return;
  }
  if (line.startsWith("event:")) {
    FEventName = line.mid(6).trimmed();
  } else if (line.startsWith("data:")) {
    // The space after the colon is optional, hence the trim: "data: [DONE]" and "data:[DONE]" read
    // alike.
    ReadEvent(line.mid(5).trimmed());
  } else if (line.isEmpty()) {
    FEventName.clear();
  }
  // Comments (": keep-alive") and fields of no use here are passed over.
}

void TAIStreamReader::ReadEvent(const QByteArray& data)
{
  // This end mark is not JSON and would count as unreadable if it reached the parser.
  if (FFormat == TAIWireFormat::ChatCompletions && data == "[DONE]") {
    FEnded = true;
    return;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    Stop(u"The AI provider sent a part of the answer that could not be read; the answer was cut there."_s);
    return;
  }
  const QJsonObject event = document.object();
  if (event.contains("error"_L1) || event.value("type"_L1).toString() == "error"_L1) {
    Stop(StreamErrorText(event));
    return;
  }
  switch (FFormat) {
  case TAIWireFormat::ChatCompletions:
    for (const QJsonValue& choice : event.value("choices"_L1).toArray())
      Append(choice.toObject().value("delta"_L1).toObject().value("content"_L1).toString());
    break;
  case TAIWireFormat::Messages: {
    const QString type = event.value("type"_L1).toString();
    if (type == "content_block_delta"_L1)
      Append(event.value("delta"_L1).toObject().value("text"_L1).toString());
    else if (type == "message_stop"_L1)
      FEnded = true;
    break;
  }
  case TAIWireFormat::GenerateContent: {
    bool ended = false;
    // The text goes in before FEnded is set, because Append drops everything once reading has
    // stopped; the last event can carry both.
    Append(GenerateContentText(event, ended));
    FEnded = FEnded || ended;
    break;
  }
  case TAIWireFormat::JsonLines:
    Append(event.value("message"_L1).toObject().value("content"_L1).toString());
    if (event.value("done"_L1).toBool())
      FEnded = true;
    break;
  case TAIWireFormat::None:
    break;
  }
}

void TAIStreamReader::Append(const QString& text)
{
  if (text.isEmpty() || Stopped())
    return;
  // Sizes count UTF-16 units. With 10 units of room left, a text of 25 adds its first 10 and
  // reading stops.
  if (FText.size() + text.size() > AIAnswerLimit) {
    FText += text.left(AIAnswerLimit - FText.size());
    Stop(u"The answer passed 10 MB and was cut there."_s);
    return;
  }
  FText += text;
}

void TAIStreamReader::Stop(const QString& problem)
{
  // The first problem stays, and an answer that has already ended gets none.
  if (FProblem.isEmpty() && !FEnded)
    FProblem = problem;
}

} // namespace Engine
