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
  // entry tables' rows marked FACADE(AIAssistant). Sessions come the one changed last first; a
  // history part and the messages a search loaded come oldest first; a search hit is a variant
  // map the caller owns (variantDelete). A saved AI Action's inputs go in increasing order of
  // their kinds and stay the caller's.
#include "CCDeverirAIAssistantForwarders.inc"

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
