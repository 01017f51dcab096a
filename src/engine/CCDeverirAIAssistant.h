// The facade members of the AI assistant's chat: sessions, their messages, attachments,
// requests, retries, forks and searches. Requests, cancels and retries wait on the provider or
// on a running request, so they run on workers; their progress comes as notifications with the
// session as subject (docs/ai.md). Out lists are cleared first and keep nil items.
#pragma once

#include "engine/CCDeverirFamily.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TCCDeverirAIAssistantFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(AIAssistant).
#include "CCDeverirAIAssistantForwarders.inc"

  // The sessions, the one changed last first.
  void aiAssistantObtainSessions(QList<TDeverirHandle>& outSessions);
  // The next older part of the history, oldest first; empty once the start was reached.
  void aiAssistantFetchChatHistoryCached(TDeverirHandle session, QList<TDeverirHandle>& outChatHistory);
  // The new session with the messages up to msg; nil when none was made.
  TDeverirHandle aiAssistantFork(TDeverirHandle session, TDeverirHandle msg);
  void aiAssistantObtainSampleQuestions(QStringList& outQuestions);
  // Whether older messages holding the text were found; outMessages holds the messages before
  // msg (nil: before the oldest loaded one) that were loaded for them, oldest first.
  bool aiAssistantSearchBeforeMessage(TDeverirHandle session, TDeverirHandle msg, const QString& text, bool needFetch,
                                      QList<TDeverirHandle>& outMessages);
  // One variant map per hit, owned by the caller (variantDelete).
  void aiAssistantSearchAllSessions(const QString& text, QList<TDeverirHandle>& outResults);

  // Saved AI Actions (CCDeverirAIAssistantQueries.cpp). A run waits for the provider (worker)
  // and answers its result, or nil: a failure came as "CSAIAssistantCenterExecuteQueryFailed"
  // with the action as subject, a cancel brings nothing. The inputs go in increasing order of
  // their kinds; the values stay the caller's (variantDelete after the call).
  TDeverirHandle aiAssistantExecuteQuery(TDeverirHandle usingObject, TDeverirHandle query, TDeverirHandle config,
                                         const QMap<int32_t, TDeverirHandle>& inputs);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
