// The values of a chat message: its text cut into runs of prose and fenced code blocks, each
// block with the language its fence names. An answer that is still arriving may end inside a
// block; that block runs to the end of the text.
#pragma once

#include "engine/CCConnType.h"
#include "editor/EEMemo.h"
#include "model/CMAIAssistantChat.h"

#include <QList>
#include <QString>

struct TAIChatValue {
  TCMAIAssistantChatMessageValueType Type = AIAssistantChatMessageValueTypePlainText;
  QString Text;
  // The code block's language tag as its fence gave it; empty for prose.
  QString Meta;

  bool operator==(const TAIChatValue&) const = default;
};

QList<TAIChatValue> SplitChatMessageValues(const QString& raw);

// The script editor's language and the connection kind of a fence's language tag (letter case
// ignored); none for a tag the table does not hold.
TEECodeLanguage ObtainCodeBlockLanguage(const QString& tag);
TCCConnType ObtainCodeBlockConnType(const QString& tag);
