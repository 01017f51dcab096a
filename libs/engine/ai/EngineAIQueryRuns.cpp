/*
 * Turns a saved action into a provider request, waits for the answer and keeps it as a result
 * object. RunAIQuery reads the action's values, hands an action with the table view input to the
 * fill path, and otherwise builds the request and sends it with the cancel flag of its own running
 * entry. Running entries and kept results share one process-wide registry behind a mutex, so
 * cancelling, continuing and freeing may come from other threads. That lock is not held while the
 * provider is asked or an object is destroyed. A result stays registered until it is freed by
 * itself or with its context's object.
 */
#include "ai/EngineAIQueryRuns.h"

#include "ai/EngineAIChats.h"
#include "ai/EngineAIClient.h"
#include "ai/EngineAISchemas.h"
#include "ai/EngineAITableFill.h"
#include "store/EngineContext.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "store/EngineVariants.h"

#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The type has to be known before a result object is created, so KeepResult calls this each time;
// call_once makes later calls do nothing, also when two workers finish together.
void RegisterResultType()
{
  static std::once_flag once;
  std::call_once(once, [] {
    using enum TPropertyKind;
    RegisterObjectType(ObjectTypeNumber::AIAssistantQueryResult, {{AIQueryResultProp::UsingObject, {Handle}},
                                                   {AIQueryResultProp::Query, {Handle}},
                                                   {AIQueryResultProp::QuerySession, {Handle}},
                                                   {AIQueryResultProp::SourceDataset, {Interface}},
                                                   {AIQueryResultProp::ResultDataset, {Interface}}});
  });
}

// What a task of each kind asks when the action gives no request text of its own.
QString KindTask(int32_t kind)
{
  switch (kind) {
  case 1:
    return u"Explain what this SQL does."_s;
  case 2:
    return u"Format this SQL so that it reads well, without changing what it does."_s;
  case 3:
    return u"Make this SQL faster, without changing its result."_s;
  case AIQueryKind::ConvertSQL:
    return u"Convert this SQL to the target database."_s;
  case 5:
    return u"Fix the errors of this SQL."_s;
  case 6:
    return u"Explain this error and how to fix it."_s;
  case 7:
    return u"Write a comment for this database object."_s;
  // An unknown kind has no task of its own; with a blank request text the user's turn is then made
  // of the input sections alone.
  default:
    return {};
  }
}

// A fence longer than any run of backticks in the text, so that the text cannot close it.
QString Fenced(const QString& text, const QString& language)
{
  static const QRegularExpression ticks(u"`+"_s);
  qsizetype longest = 0;
  for (QRegularExpressionMatchIterator it = ticks.globalMatch(text); it.hasNext();)
    longest = std::max(longest, it.next().capturedLength());
  // At least three backticks, and one more than the longest run inside: a text without any gets 3,
  // one with a run of 3 gets 4, one with a run of 5 gets 6.
  const QString fence(std::max<qsizetype>(3, longest + 1), u'`');
  return fence + language + u'\n' + text + u'\n' + fence;
}

// Renders one input as a titled block of the user's turn. An empty return means that the input
// adds nothing here and the caller skips it: attached schemas travel in the instructions instead,
// and the table view input leads to the fill path before any section is made.
QString InputSection(const TAIQueryInput& input, int32_t kind)
{
  switch (input.Kind) {
  case AIQueryInput::SelectedText:
    return u"Selected text:\n"_s + Fenced(input.Text, u"sql"_s);
  case AIQueryInput::AllText:
    return u"Whole text:\n"_s + Fenced(input.Text, u"sql"_s);
  case AIQueryInput::ServerVersion:
    // A blank version would leave a label with nothing behind it, so the whole section is dropped.
    if (input.Text.trimmed().isEmpty())
      return {};
    // For a conversion the server named here is the one to convert to; for the other kinds it is
    // the one the SQL runs on.
    return (kind == AIQueryKind::ConvertSQL ? u"Target database: "_s : u"Database server: "_s) + input.Text.trimmed();
  case AIQueryInput::Error:
    // No language on this fence, since the message is not SQL.
    return u"Error message:\n"_s + Fenced(input.Text, {});
  case AIQueryInput::OriginalDDL:
    return u"Original definition:\n"_s + Fenced(input.Text, u"sql"_s);
  case AIQueryInput::IsNewObject:
    return input.Flag ? u"The object is new: it is not in the database yet."_s
                      : u"The object exists in the database: the definition changes it."_s;
  default:
    return {};
  }
}

// This goes into the instructions and not into the user's turn. Only the code block type asks for
// bare code; any other value, also one that is not known, allows prose.
QString AnswerForm(int32_t resultType)
{
  return resultType == AIQueryResultCodeBlock
           ? u"Answer with the resulting code in one fenced code block and nothing else."_s
           : u"Answer in plain language; put any code in fenced code blocks."_s;
}

// What the registry remembers of one result object, enough to turn it into a chat or to release it
// without reading the object back.
struct TKeptResult {
  TAIRunExchange Exchange;
  // While Kept is false this session belongs to the result and is destroyed with it; afterwards it
  // is the chat's session and outlives the result.
  TDeverirHandle Session = 0;
  bool Kept = false;
  // The key by which FreeAIQueryResultsOf finds the results of a context that is being dropped.
  TDeverirHandle ContextObject = 0;
  // Filled by a table fill only; an ordinary run leaves it at its default.
  TTableFillDatasets Datasets;
};

// Lock guards both maps; take it for any access to either of them.
struct TRuns {
  QMutex Lock;
  // A multimap, because the same action may run several times at once, each run with its own flag.
  std::multimap<TDeverirHandle, std::shared_ptr<std::atomic<bool>>> Running;
  std::map<TDeverirHandle, TKeptResult> Results;
};

TRuns& Runs()
{
  static TRuns runs;
  return runs;
}

void PostFailure(TDeverirHandle context, TDeverirHandle query, const QString& reason)
{
  // The bytes live in this local array, so the pointer handed on is good only until this function
  // returns.
  QByteArray text = reason.toUtf8();
  NotificationPostToContext(context, "CSAIAssistantCenterExecuteQueryFailed", query, text.data());
}

// The run's cancel flag, listed under the action while the run lives.
class TRunningEntry {
public:
  // The flag exists before the entry is listed, so a cancel that arrives at once already finds
  // something to set.
  explicit TRunningEntry(TDeverirHandle query) : FFlag(std::make_shared<std::atomic<bool>>(false))
  {
    const QMutexLocker guard(&Runs().Lock);
    FEntry = Runs().Running.emplace(query, FFlag);
  }
  ~TRunningEntry()
  {
    const QMutexLocker guard(&Runs().Lock);
    // Erased by iterator and not by key, so that other runs of the same action keep their entries;
    // multimap iterators stay valid while other entries come and go.
    Runs().Running.erase(FEntry);
  }
  // A copy would erase the same entry a second time.
  TRunningEntry(const TRunningEntry&) = delete;
  TRunningEntry& operator=(const TRunningEntry&) = delete;
  // The pointer is handed to the chat call, so the entry must outlive that call.
  const std::atomic<bool>* Flag() const { return FFlag.get(); }
  bool Cancelled() const { return *FFlag; }

private:
  std::shared_ptr<std::atomic<bool>> FFlag;
  std::multimap<TDeverirHandle, std::shared_ptr<std::atomic<bool>>>::iterator FEntry;
};

// Makes the session, then the result object that refers to it, and registers the result last, when
// its properties are written. The caller gets the handle only after that, so continuing or freeing
// it finds the entry.
TDeverirHandle KeepResult(TDeverirHandle context, TDeverirHandle usingObject, TDeverirHandle query,
                          const TAIRunExchange& exchange, const TTableFillDatasets& datasets = {})
{
  RegisterResultType();
  const TDeverirHandle session = AIChatRunSession(context, exchange);
  const TDeverirHandle result = CreateObject(TObjectType(ObjectTypeNumber::AIAssistantQueryResult), ContextObject(context));
  {
    TObjectWriter writer(result);
    writer.Set(AIQueryResultProp::UsingObject, THandleRef{usingObject});
    writer.Set(AIQueryResultProp::Query, THandleRef{query});
    writer.Set(AIQueryResultProp::QuerySession, THandleRef{session});
    writer.Set(AIQueryResultProp::SourceDataset, TInterfaceRef{datasets.Source});
    writer.Set(AIQueryResultProp::ResultDataset, TInterfaceRef{datasets.Result});
  }
  const QMutexLocker guard(&Runs().Lock);
  Runs().Results[result] = {exchange, session, false, ContextObject(context), datasets};
  return result;
}

void PostFillProgress(TDeverirHandle context, TDeverirHandle query, int64_t done, int64_t total)
{
  const TDeverirHandle info = VariantMapCreate();
  VariantMapSet(info, "progressed_count", VariantCreateInt64(done));
  VariantMapSet(info, "total_count", VariantCreateInt64(total));
  NotificationPostToContext(context, "TableViewAIFillProgressed", query, reinterpret_cast<void*>(uintptr_t(info)));
  // The map is deleted right after the post, so a receiver must read the counts during the
  // notification and not keep the handle.
  VariantMapDelete(info);
}

// A table fill: batches of records sent as the action's request map says, the answers checked,
// the records kept as the result's two datasets.
TDeverirHandle RunTableFillQuery(TDeverirHandle context, TDeverirHandle usingObject, TDeverirHandle query,
                                 TDeverirHandle config, const TAIQueryValues& values, const TRunningEntry& running)
{
  // One reason gates the steps: each runs only while it is still empty, so the first failure is
  // the one reported.
  QString problem;
  TAIProviderTarget target = AIChatTargetOf(config, problem);
  TTableFillRequest request;
  if (problem.isEmpty())
    TableFillRequestOf(ReadPlain<TVariantRef>(query, AIQueryProp::ExtraInfo).value_or(TVariantRef{}).Handle, request,
                       problem);
  TTableFillOutcome outcome;
  if (problem.isEmpty()) {
    // The configuration's own instructions come first and the answer form of the fill last; a
    // blank own text is left out so that no empty paragraph opens the instructions.
    QStringList instructions;
    if (!target.Instructions.trimmed().isEmpty())
      instructions.append(target.Instructions.trimmed());
    instructions.append(TableFillAnswerForm(request.Insert));
    target.Instructions = instructions.join(u"\n\n"_s);
    outcome = RunTableFill(
      request, values.Request,
      [&](const QString& turn) {
        // Each turn goes out as a conversation of one message, so the provider sees nothing of
        // earlier batches and a turn must carry what it needs.
        const TAIChatOutcome reply = RunAIChat(target, {{true, turn}}, {}, running.Flag());
        // The run's flag is asked as well, so a cancel that lands just after a complete reply
        // still stops the fill before the next batch.
        return TTableFillAsk{reply.Text, reply.Problem, reply.Cancelled || running.Cancelled()};
      },
      [&](int64_t done, int64_t total) { PostFillProgress(context, query, done, total); });
    problem = outcome.Problem;
  }
  // Looked at before the problem, so a cancelled run posts no failure. The datasets are freed here
  // because no result will take them over.
  if (running.Cancelled() || outcome.Cancelled) {
    FreeTableFillDatasets(outcome.Datasets);
    return 0;
  }
  if (!problem.isEmpty()) {
    PostFailure(context, query, problem);
    return 0;
  }
  return KeepResult(context, usingObject, query, {values.Name, config, outcome.Request, {}, outcome.Answer},
                    outcome.Datasets);
}

} // namespace

// Builds two texts: sections for the user's turn and instructions for the system turn, each joined
// by blank lines. With kind 5, a blank request and one selected text, Text is the sentence asking
// to fix the errors, then the titled fence with the SQL; Instructions is own, then the answer
// form.
bool AIQueryRequestOf(const TAIQueryValues& query, const QList<TAIQueryInput>& inputs, const QString& own,
                      TAIQueryRequest& request, QString& problem)
{
  QStringList sections;
  // The action's own request text replaces the task of its kind; the two are not combined.
  const QString task = query.Request.trimmed().isEmpty() ? KindTask(query.QueryType) : query.Request.trimmed();
  if (!task.isEmpty())
    sections.append(task);
  QList<TDeverirHandle> schemas;
  // The objects of several schema inputs are gathered first and read in one call, so they share
  // one size bound.
  for (const TAIQueryInput& input : inputs) {
    if (input.Kind == AIQueryInput::AttachSchemas)
      schemas.append(input.Objects);
    if (const QString section = InputSection(input, query.QueryType); !section.isEmpty())
      sections.append(section);
  }
  // Emptied before the schemas are read, so a failure leaves no instructions or text of an earlier
  // use behind.
  request = {};
  if (!AISchemaText(schemas, {}, request.Attachment, problem))
    return false;
  QStringList instructions;
  if (!own.trimmed().isEmpty())
    instructions.append(own.trimmed());
  instructions.append(AnswerForm(query.ResultType));
  if (!request.Attachment.isEmpty())
    instructions.append(u"The user attached these database objects:\n"_s + request.Attachment);
  request.Instructions = instructions.join(u"\n\n"_s);
  request.Text = sections.join(u"\n\n"_s);
  return true;
}

TDeverirHandle RunAIQuery(TDeverirHandle context, TDeverirHandle usingObject, TDeverirHandle query,
                          TDeverirHandle config, const QList<TAIQueryInput>& inputs)
{
  // Checked before the run is listed, because the action may have been deleted before the worker
  // got here.
  if (ObjectTypeOf(query) != ObjectTypeNumber::AIAssistantQuery) {
    PostFailure(context, query, u"The AI Action no longer exists."_s);
    return 0;
  }
  // From here on CancelAIQueryRuns reaches this run; the entry leaves the registry on each return
  // path.
  const TRunningEntry running(query);
  const TAIQueryValues values = ReadAIQueryValues(query);
  // InputTypes holds one bit per input kind: the table view is kind 7, so its bit is 1 << 7 = 128,
  // and a value of 130 (kinds 7 and 1) takes this path. The caller's inputs are not used there.
  if (values.InputTypes & (1u << AIQueryInput::TableView))
    return RunTableFillQuery(context, usingObject, query, config, values, running);
  QString problem;
  TAIProviderTarget target = AIChatTargetOf(config, problem);
  TAIQueryRequest request;
  // The returned bool is not needed: a failure leaves its reason in problem, which gates the
  // sending below.
  if (problem.isEmpty())
    AIQueryRequestOf(values, inputs, target.Instructions, request, problem);
  TAIChatOutcome outcome;
  if (problem.isEmpty()) {
    // This replaces the configuration's instructions without losing them, since the request's
    // instructions begin with them.
    target.Instructions = request.Instructions;
    outcome = RunAIChat(target, {{true, request.Text}}, {}, running.Flag());
    problem = outcome.Problem;
  }
  // A cancelled run ends silently, even when the interrupted chat also reported a problem.
  if (running.Cancelled() || outcome.Cancelled)
    return 0;
  // An answer in prose where code was asked for is still a result: the user reads it, and
  // there is nothing to apply.
  if (!problem.isEmpty()) {
    PostFailure(context, query, problem);
    return 0;
  }
  return KeepResult(context, usingObject, query, {values.Name, config, request.Text, request.Attachment, outcome.Text});
}

void CancelAIQueryRuns(TDeverirHandle query)
{
  const QMutexLocker guard(&Runs().Lock);
  // This only raises the flags; each run notices its own on its worker, so the runs may still be
  // winding down when this returns. The lock keeps entries from being erased during the walk.
  const auto [first, last] = Runs().Running.equal_range(query);
  for (auto it = first; it != last; ++it)
    *it->second = true;
}

void ContinueAIQueryResult(TDeverirHandle context, TDeverirHandle result)
{
  // Copied under the lock so that the chat can be stored without holding it.
  TAIRunExchange exchange;
  {
    const QMutexLocker guard(&Runs().Lock);
    const auto found = Runs().Results.find(result);
    if (found == Runs().Results.end() || found->second.Kept)
      return;
    exchange = found->second.Exchange;
  }
  const TDeverirHandle session = AIChatKeepRunSession(context, exchange);
  // When the chat could not be stored the entry is still unkept, so the call can be repeated.
  if (session == 0)
    return;
  TDeverirHandle detached = 0;
  {
    const QMutexLocker guard(&Runs().Lock);
    TKeptResult& kept = Runs().Results[result];
    detached = std::exchange(kept.Session, session);
    kept.Kept = true;
  }
  // The result is pointed at the new session before the old one is destroyed, so it does not refer
  // to a destroyed object in between.
  WriteValue(result, AIQueryResultProp::QuerySession, THandleRef{session});
  DestroyObject(detached);
  // The chat frame opens the new chat.
  NotificationPostToContext(context, "CSAIAssistantCenterContinueQuerySessionInNewChat", 0,
                            reinterpret_cast<void*>(uintptr_t(session)));
}

void FreeAIQueryResultsOf(TDeverirHandle contextObject)
{
  // Handles are collected first because FreeAIQueryResult takes the same non-recursive lock and
  // erases from the map being walked.
  std::vector<TDeverirHandle> results;
  {
    const QMutexLocker guard(&Runs().Lock);
    for (const auto& [result, kept] : Runs().Results)
      if (kept.ContextObject == contextObject)
        results.push_back(result);
  }
  for (const TDeverirHandle result : results)
    FreeAIQueryResult(result);
}

void FreeAIQueryResult(TDeverirHandle result)
{
  // The entry is copied and removed in one locked step, so of two calls for the same result only
  // one goes on to destroy it.
  TKeptResult kept;
  {
    const QMutexLocker guard(&Runs().Lock);
    const auto found = Runs().Results.find(result);
    if (found == Runs().Results.end())
      return;
    kept = found->second;
    Runs().Results.erase(found);
  }
  // A kept session is now a chat of its own and must survive the result.
  if (!kept.Kept)
    DestroyObject(kept.Session);
  DestroyObject(result);
  FreeTableFillDatasets(kept.Datasets);
}

} // namespace Engine
