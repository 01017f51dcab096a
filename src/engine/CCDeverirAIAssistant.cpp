/*
 * Reads chat sessions, messages, search hits and sample questions from the core library into Qt
 * lists. The list members let the entry fill a local vector first and touch the caller's list only
 * after it has returned. Handles go through PourHandles, texts through PourStrVector, and a fork
 * returns its handle directly.
 */
#include "engine/CCDeverirAIAssistant.h"

#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

namespace {

QList<TDeverirHandle>& PourHandles(const TCCPtrVector& vector, QList<TDeverirHandle>& list)
{
  // PourPtrVector appends, so without this a list used twice would hold the old handles before the
  // new ones.
  list.clear();
  // Keep preserves positions: a vector of 5, nil, 7 gives three entries, not two.
  PourPtrVector(vector.Handle(), list, TCCNilHandle::Keep);
  return list;
}

} // namespace

void TCCDeverirAIAssistantFamily::aiAssistantObtainSessions(QList<TDeverirHandle>& outSessions)
{
  TCCPtrVector sessions;
  LibCC::aiAssistantObtainSessions(FCCHandle, sessions.Out());
  PourHandles(sessions, outSessions);
}

void TCCDeverirAIAssistantFamily::aiAssistantFetchChatHistoryCached(TDeverirHandle session,
                                                                    QList<TDeverirHandle>& outChatHistory)
{
  TCCPtrVector messages;
  LibCC::aiAssistantFetchChatHistoryCached(FCCHandle, session, messages.Out());
  PourHandles(messages, outChatHistory);
}

TDeverirHandle TCCDeverirAIAssistantFamily::aiAssistantFork(TDeverirHandle session, TDeverirHandle msg)
{
  return LibCC::aiAssistantFork(FCCHandle, session, msg);
}

void TCCDeverirAIAssistantFamily::aiAssistantObtainSampleQuestions(QStringList& outQuestions)
{
  TCCStrVector questions;
  LibCC::aiAssistantObtainSampleQuestions(FCCHandle, questions.Out());
  outQuestions.clear();
  PourStrVector(questions.Handle(), outQuestions, TCCNilText::Empty);
}

bool TCCDeverirAIAssistantFamily::aiAssistantSearchBeforeMessage(TDeverirHandle session, TDeverirHandle msg,
                                                                 const QString& text, bool needFetch,
                                                                 QList<TDeverirHandle>& outMessages)
{
  TCCPtrVector messages;
  const bool found =
    LibCC::aiAssistantSearchBeforeMessage(FCCHandle, session, msg, TCCTextArg(text), needFetch, messages.Out()) != 0;
  // The list is replaced whatever the answer, so a false one does not leave the previous search's
  // messages behind.
  PourHandles(messages, outMessages);
  return found;
}

void TCCDeverirAIAssistantFamily::aiAssistantSearchAllSessions(const QString& text, QList<TDeverirHandle>& outResults)
{
  TCCPtrVector results;
  LibCC::aiAssistantSearchAllSessions(FCCHandle, TCCTextArg(text), results.Out());
  PourHandles(results, outResults);
}
