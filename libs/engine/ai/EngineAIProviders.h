// Where an AI provider answers and how it is spoken to: the four wire formats, the addresses of
// the chat and model-list calls built from a configuration's host, the header lines that carry the
// key, the request bodies and the readers of model lists and error answers.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Engine {

// The provider values of the options' configurations.
enum class TAIProvider : int32_t {
  Unknown = 0,
  OpenAI = 1,
  Google = 2,
  DeepSeek = 3,
  Ollama = 4,
  X = 5,
  Anthropic = 6,
  Alibaba = 7,
  ByteDance = 8,
  Moonshot = 9,
  OpenAICompatible = 10,
  LMStudio = 11,
};

enum class TAIWireFormat {
  None,
  ChatCompletions, // server-sent events of "chat.completion.chunk" objects
  Messages,        // server-sent events with event names
  GenerateContent, // server-sent events of generate-content answers
  JsonLines,       // one JSON object a line
};

TAIWireFormat AIWireFormatOf(int32_t provider);

// What a configuration asks of the provider.
struct TAIProviderTarget {
  int32_t Provider = 0;
  QString Host;
  QString Key; // a secret: it goes into the request's header lines and nowhere else
  QString Model;
  int32_t MaxTokens = 1024;
  bool UseTemperature = false;
  double Temperature = 1.0;
  QString Instructions;
};

// One turn of a conversation as the provider takes it.
struct TAITurn {
  bool FromUser = true;
  QString Text;
};

// An address the request may go to, or why it may not.
struct TAIAddress {
  QByteArray Url;
  QString Problem;
  bool Ok() const { return Problem.isEmpty(); }
};

// The base address of a host text: a bare host (with an optional port) means https, or http for
// a host on this computer; "http://" or "https://" chooses itself, and a path given with it stands
// for the provider's own prefix. Plain http goes only to this computer.
TAIAddress AIBaseAddress(int32_t provider, const QString& host);
// The chat call's address; empty model for the address shown while the host is edited.
TAIAddress AIChatAddress(int32_t provider, const QString& host, const QString& model, bool streamed = true);
TAIAddress AIModelsAddress(int32_t provider, const QString& host);

// Whether the key, blanks at its ends aside, holds a control character: a line break in it would
// end the header line that carries it and start another one, so such a key is never sent.
bool AIKeyHasControlCharacter(const QString& key);
// What a request with such a key answers.
QString AIKeyControlCharacterText();

// The header lines that carry the key and the version the provider expects.
QList<QByteArray> AIHeaderLines(int32_t provider, const QString& key);
QByteArray AIChatBody(const TAIProviderTarget& target, const QList<TAITurn>& turns, bool streamed = true);

// The model names of a model-list answer, in the provider's order; false when it is not one.
bool AIReadModelList(TAIWireFormat format, const QByteArray& answer, QStringList& models);
// What the provider said in an error answer (its own message when it gave one), with the status
// and, for 429, when to try again.
QString AIErrorAnswerText(int32_t status, const QByteArray& answer);

} // namespace Engine
