// Runs of saved AI Actions: the request made from the action's kind, its answer form and the
// inputs the caller gathered (texts of the editor, attached schemas read from their databases,
// the server, an error, a definition, whether the object is new), sent through the provider of
// the chosen configuration; the answer kept as a result object whose session holds the request
// and the answer, parsed into plain text and code blocks. A failure goes out as
// "CSAIAssistantCenterExecuteQueryFailed" with the action as subject and the reason (UTF-8) as
// user information; a cancelled run answers nil and posts nothing.
//
// Threads: a run waits for the provider, so callers use workers; the other calls answer at once.
#pragma once

#include "ai/EngineAIQueries.h"

#include <QList>
#include "ObjectTypes.h"

#include <QString>

#include <cstdint>

namespace Engine {

namespace AIQueryResultProp {
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantQueryResult.tbl"
#include "PropertyConstants.inc"
} // namespace AIQueryResultProp

namespace AIQueryInput {
inline constexpr int32_t SelectedText = 1;
inline constexpr int32_t AllText = 2;
inline constexpr int32_t AttachSchemas = 3;
inline constexpr int32_t ServerVersion = 4;
inline constexpr int32_t Error = 5;
inline constexpr int32_t OriginalDDL = 6;
inline constexpr int32_t TableView = 7;
inline constexpr int32_t IsNewObject = 8;
} // namespace AIQueryInput

// The action kinds whose request names a task of their own.
namespace AIQueryKind {
inline constexpr int32_t ConvertSQL = 4;
} // namespace AIQueryKind

inline constexpr int32_t AIQueryResultCodeBlock = 2;

// One input as the caller handed it: a text, a flag or database objects, by its kind.
struct TAIQueryInput {
  int32_t Kind = 0;
  QString Text;
  bool Flag = false;
  QList<TDeverirHandle> Objects;
};

// What goes to the provider: the instructions of the system turn, the user's turn, and the text
// of the attached schemas (also in the instructions) as the session's request shows it.
struct TAIQueryRequest {
  QString Instructions;
  QString Text;
  QString Attachment;
};

// The request for the action's values and inputs, inputs in the order given; false with the
// reason when the attached schemas cannot be read. The instructions begin with own (the
// configuration's own instructions).
bool AIQueryRequestOf(const TAIQueryValues& query, const QList<TAIQueryInput>& inputs, const QString& own,
                      TAIQueryRequest& request, QString& problem);

// Runs the action; the result object, or nil after a failure (posted) or a cancel.
TDeverirHandle RunAIQuery(TDeverirHandle context, TDeverirHandle usingObject, TDeverirHandle query,
                          TDeverirHandle config, const QList<TAIQueryInput>& inputs);
// Every run of the action now ends at once without a result.
void CancelAIQueryRuns(TDeverirHandle query);
// Keeps the result's request and answer as a new chat session, which the result's session then
// is; nothing for a result that was kept already or is unknown.
void ContinueAIQueryResult(TDeverirHandle context, TDeverirHandle result);
// Releases the result and its session (a session kept as a chat stays).
void FreeAIQueryResult(TDeverirHandle result);
// Releases every result of the context whose object that is: the context is being dropped.
void FreeAIQueryResultsOf(TDeverirHandle contextObject);

} // namespace Engine
