// The AI assistant's provider services of the core library. The chat endpoint of a provider's
// host (empty for none) needs no engine context. A test and a model list block, so they run on
// a worker; a failure carries the core library's reason, or says that the service is not
// available. A key with a control character is refused before the core library is asked.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The outcome of a test of an AI provider's model.
enum TCMAIAssistantTestModelConnectionResult : int32_t {
  AIAssistantTestModelConnectionSuccess = 0,
  AIAssistantTestModelConnectionCancelled = 1,
  AIAssistantTestModelConnectionError = 2,
};

QString AIAssistantGetChatAPIEndpoint(int32_t provider, const QString& apiHost);
// Whether the key, blanks at its ends aside, holds a control character. A line break would end
// the request's header line that carries the key and start another, and a NUL would cut the key
// short on its way to the core library: such a key is never handed on.
bool AIAssistantKeyHasControlCharacter(const QString& apiKey);
TCMAIAssistantTestModelConnectionResult AIAssistantTestModelConnection(int32_t provider, const QString& apiHost,
                                                                       const QString& apiKey, const QString& model,
                                                                       QString& errorText);
// A running test ends as cancelled.
void AIAssistantCancelTestModelConnection();
// The provider's models in the core library's order; false with the reason when it cannot list them.
bool AIAssistantObtainModels(int32_t provider, const QString& apiHost, const QString& apiKey, QStringList& models,
                             QString& errorText);
