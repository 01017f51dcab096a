// The AI assistant's chats of each engine context: the sessions of the chat database as objects of
// the store (their messages loaded part by part), the attachments of each session, and the
// requests that send a session's history to its configuration's provider and stream the answer
// into the database. Progress goes out as the context's notifications, posted with no lock held.
//
// Threads: any thread. A request, a retry and the reading of attached schemas wait on the
// provider or the database, so callers use workers; every other call answers at once.
#pragma once

#include "ObjectTypes.h"
#include "DeverirAbi.h"
#include "ai/EngineAIProviders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Engine {

// The chat database the contexts made from now on use; the data folder's "ai-chats.sqlite"
// until set. For tests.
void SetAIChatFile(const QString& file);

QList<TDeverirHandle> AIChatSessions(TDeverirHandle context);
// Nil when the database refused it (the reason went out as "CSAIAssistantCenterSaveLoadError").
TDeverirHandle AIChatAddSession(TDeverirHandle context, const QString& name, TDeverirHandle config);
bool AIChatUpdateSession(TDeverirHandle context, TDeverirHandle session, const QString& name, TDeverirHandle config);
bool AIChatDeleteSession(TDeverirHandle context, TDeverirHandle session);
bool AIChatClearSession(TDeverirHandle context, TDeverirHandle session);
TDeverirHandle AIChatFork(TDeverirHandle context, TDeverirHandle session, TDeverirHandle message);

// The next older part of the session's history, loaded in front of what is loaded; empty at the
// start.
QList<TDeverirHandle> AIChatFetchOlder(TDeverirHandle context, TDeverirHandle session);
QString AIChatLatestText(TDeverirHandle context, TDeverirHandle session);

void AIChatSetAttachedObjects(TDeverirHandle context, TDeverirHandle session, const QList<TDeverirHandle>& objects,
                              bool types, bool primaryKeys, bool foreignKeys);
void AIChatSetAttachedForms(TDeverirHandle context, TDeverirHandle session, const QList<TDeverirHandle>& forms);
// The instructions the next request of the session sends.
QString AIChatInstructions(TDeverirHandle context, TDeverirHandle session);

// Returns when the answer has ended.
void AIChatSend(TDeverirHandle context, TDeverirHandle session, const QString& text, TDeverirHandle config);
void AIChatCancel(TDeverirHandle context, TDeverirHandle session);
void AIChatRetry(TDeverirHandle context, TDeverirHandle session, TDeverirHandle message, TDeverirHandle config);

struct TAIChatHit {
  TDeverirHandle Session = 0;
  int64_t UnixTimestamp = 0;
  QString RawMessage;
  int32_t FoundIndex = 0;
  int32_t MessageType = 0;
  int32_t Provider = 0;
};
QList<TAIChatHit> AIChatSearchAll(TDeverirHandle context, const QString& text);
// Whether a message before message (nil: the oldest loaded) holds the text; with load, the
// messages from the latest such one on are loaded and listed in loaded, oldest first.
bool AIChatSearchBefore(TDeverirHandle context, TDeverirHandle session, TDeverirHandle message, const QString& text,
                        bool load, QList<TDeverirHandle>& loaded);

QStringList AIChatSampleQuestions();

// A text's parts as the message panels show them: plain text and fenced code blocks in order.
struct TAIChatPart {
  bool Code = false;
  QString Text;
  QString Language;
};
QList<TAIChatPart> AIChatParts(const QString& text);

// --- the sessions of saved AI Action runs ------------------------------------------------------

// Where a run of a saved action goes, or why it cannot go (empty when it can).
TAIProviderTarget AIChatTargetOf(TDeverirHandle config, QString& problem);

// A run's request (with what was attached to it) and its answer.
struct TAIRunExchange {
  QString Name;
  TDeverirHandle Config = 0;
  QString Request;
  QString Attachment;
  QString Answer;
};
// A session object outside the chat database holding the run's request and answer; the caller
// destroys it.
TDeverirHandle AIChatRunSession(TDeverirHandle context, const TAIRunExchange& run);
// The run stored in the chat database as a new session, listed first; nil when the database
// refused it ("CSAIAssistantCenterSaveLoadError" says why).
TDeverirHandle AIChatKeepRunSession(TDeverirHandle context, const TAIRunExchange& run);

} // namespace Engine
