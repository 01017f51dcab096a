// Reads a provider's streamed answer as it arrives: splits it into events (server-sent events or
// JSON lines), takes the answer's text out of each in order, and knows when the answer ended and
// whether the provider reported an error in the stream. Bounded: a line of more than 1 MB or an
// answer of more than 10 MB ends the reading with a text that says so; what came before stays.
#pragma once

#include "ai/EngineAIProviders.h"

#include <QByteArray>
#include <QString>

namespace Engine {

inline constexpr qsizetype AILineLimit = 1024 * 1024;
inline constexpr qsizetype AIAnswerLimit = 10 * 1024 * 1024;

class TAIStreamReader {
public:
  explicit TAIStreamReader(TAIWireFormat format) : FFormat(format) {}

  // Takes the next bytes; the text they add is appended to Text().
  void Feed(const char* data, qsizetype length);
  // The stream closed: a last line without its line feed is read too.
  void Close();

  const QString& Text() const { return FText; }
  // The provider said the answer is complete.
  bool Ended() const { return FEnded; }
  // Why reading stopped before the end; empty while it goes on.
  const QString& Problem() const { return FProblem; }
  bool Stopped() const { return FEnded || !FProblem.isEmpty(); }

private:
  void ReadLine(QByteArray line);
  void ReadEvent(const QByteArray& data);
  void Append(const QString& text);
  void Stop(const QString& problem);

  TAIWireFormat FFormat;
  QByteArray FPending;
  QByteArray FEventName;
  QString FText;
  bool FEnded = false;
  QString FProblem;
};

} // namespace Engine
