// The entries that run SQL text on a connection the core library holds, and borrowed sessions.
// Each run is posted to the connection's executor as one piece of work: the initialisation
// commands, then the statements of the text as the connection's language splits them, stopping
// at the first failure. The run is an operation named "RunSQL" on its object (or session), whose
// cancel stops the statement running and the ones after it.
#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"
#include "sql/EngineConnections.h"
#include "store/EngineContext.h"
#include "query/EngineDatasets.h"
#include "store/EngineLogs.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "store/EngineObjects.h"
#include "store/EngineOperations.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "sql/EngineSqlSplitter.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The rows of a dataset run; the dataset handed out for them is made on the first ask and lives
// as long as the result.
class TSqlResultItem final : public TEngineItem {
public:
  TSqlResultItem(TDeverirHandle context, TDataset rows) : Context(context), Rows(std::move(rows)) {}

  const TDeverirHandle Context;
  const TDataset Rows;
  std::mutex Lock;
  TDeverirHandle Dataset = 0;
};

// A borrowed session: a connection of its own to its object's database.
class TSessionItem final : public TEngineItem {
public:
  TSessionItem(TDeverirHandle context, TDeverirHandle object, TDeverirHandle server,
               std::shared_ptr<TConnectionExecutor> executor)
      : Context(context), Object(object), Server(server), Executor(std::move(executor))
  {}

  const TDeverirHandle Context;
  const TDeverirHandle Object;
  const TDeverirHandle Server;
  const std::shared_ptr<TConnectionExecutor> Executor;
};

// Which rows a run keeps: none, those of the first or of the last statement that returned rows.
enum class TKeepRows { None, First, Last };

struct TRunRequest {
  TDeverirHandle Context = 0;
  TDeverirHandle Subject = 0;
  TDeverirHandle Server = 0;
  QStringList InitCommands;
  QByteArray Sql;
  bool Log = false;
  TKeepRows Keep = TKeepRows::None;
};

struct TRunOutcome {
  QString Error;
  std::optional<TDataset> Rows;
};

// The object itself when it is of the kind, else its ancestor of the kind; nil for neither.
TDeverirHandle SelfOrAncestor(TDeverirHandle object, TAncestorKind kind)
{
  const TObjectTypeInfo* info = ObjectTypeInfo(ObjectTypeOf(object));
  return info && info->Traits.Kind == kind ? object : AncestorOf(object, kind);
}

// Where an object's statements run: its connection, and the database the object is in or below
// (PostgreSQL's catalog, a MySQL or MariaDB database); the connection's own for the rest and for
// SQLite, whose attached databases share one connection.
bool ConnectionOfObject(TDeverirHandle object, TDeverirHandle& server, QString& database)
{
  server = ServerOf(object);
  if (server == 0)
    return false;
  database.clear();
  switch (ServerKindOfType(ObjectTypeOf(server)).value_or(TServerKind::Sqlite)) {
  case TServerKind::PostgreSql:
    database = ObjectNameOf(SelfOrAncestor(object, TAncestorKind::Catalog));
    break;
  case TServerKind::MySql:
  case TServerKind::MariaDb:
    database = ObjectNameOf(SelfOrAncestor(object, TAncestorKind::Schema));
    break;
  default:
    break;
  }
  return true;
}

// TCCConnType of the language an executor speaks, as the splitter reads it.
int32_t ConnTypeOfLanguage(TConnectionKind kind)
{
  switch (kind) {
  case TConnectionKind::Sqlite:
    return 4;
  case TConnectionKind::PostgreSql:
    return 2;
  case TConnectionKind::MySql:
    return 1;
  default:
    return 0;
  }
}

QStringList Statements(const QByteArray& sql, int32_t connType)
{
  QStringList statements;
  for (const TSqlStatementRange& range : SplitSqlStatements(sql, connType))
    statements.append(QString::fromUtf8(sql.mid(range.Start, range.Length)));
  return statements;
}

QStringList TextsOf(TDeverirHandle vector)
{
  QStringList texts;
  for (int64_t i = 0, n = vector != 0 ? StrVectorCount(vector) : 0; i < n; ++i) {
    const char* text = StrVectorItem(vector, i);
    texts.append(QString::fromUtf8(text ? text : ""));
  }
  return texts;
}

// A statement that runs through an ODBC driver, without the comments in front of it: the
// SQLite ODBC driver looks for a second statement by the semicolons outside quotes and refuses a
// statement whose leading comment holds one. Nothing but comments is taken off.
QString WithoutLeadingComments(const QString& statement)
{
  qsizetype at = 0;
  for (;;) {
    while (at < statement.size() && statement.at(at).isSpace())
      ++at;
    if (QStringView(statement).sliced(at).startsWith(u"--")) {
      const qsizetype end = statement.indexOf(u'\n', at);
      at = end < 0 ? statement.size() : end + 1;
    } else if (QStringView(statement).sliced(at).startsWith(u"/*")) {
      const qsizetype end = statement.indexOf(u"*/"_s, at + 2);
      if (end < 0)
        return statement.sliced(at);
      at = end + 2;
    } else {
      return statement.sliced(at);
    }
  }
}

// The ODBC statement a run executes now, which a cancel from another thread stops through the
// driver manager's SQLCancel (the driver then interrupts it: SQLite's interrupt, PostgreSQL's
// cancel request). The handle is held only while the statement runs, under the lock, so that a
// cancel never reaches a freed handle.
class TOdbcRunningStatement {
public:
  void Set(void* statement)
  {
    const std::lock_guard lock(FLock);
    FStatement = statement;
  }
  void Cancel()
  {
    using TSqlCancel = short (*)(void*);
    static const auto sqlCancel = reinterpret_cast<TSqlCancel>(LoadedSymbol("libodbc.so.2", "SQLCancel"));
    const std::lock_guard lock(FLock);
    if (sqlCancel && FStatement)
      sqlCancel(FStatement);
  }

private:
  std::mutex FLock;
  void* FStatement = nullptr;
};

// The transaction statements ODBC drivers would not honour as text: in the driver manager's
// autocommit mode the PostgreSQL driver commits after every statement, a textual BEGIN too.
enum class TTransactionStatement { None, Begin, Commit, Rollback };

TTransactionStatement TransactionStatementOf(const QString& statement)
{
  static const QRegularExpression begin(u"^(BEGIN(\\s+(TRANSACTION|WORK))?|START\\s+TRANSACTION)\\s*;?$"_s,
                                        QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression commit(u"^(COMMIT|END)(\\s+(TRANSACTION|WORK))?\\s*;?$"_s,
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression rollback(u"^ROLLBACK(\\s+(TRANSACTION|WORK))?\\s*;?$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
  const QString text = statement.trimmed();
  if (begin.match(text).hasMatch())
    return TTransactionStatement::Begin;
  if (commit.match(text).hasMatch())
    return TTransactionStatement::Commit;
  return rollback.match(text).hasMatch() ? TTransactionStatement::Rollback : TTransactionStatement::None;
}

// Runs a statement through the ODBC driver, prepared first so that its statement handle is known
// to a cancel while it executes.
bool ExecOdbc(QSqlDatabase& database, QSqlQuery& query, const QString& statement, const TOperationScope& operation,
              TOdbcRunningStatement& running)
{
  const QString text = WithoutLeadingComments(statement);
  // The connection's own transaction calls stand for the statements that open and end one.
  switch (TransactionStatementOf(text)) {
  case TTransactionStatement::Begin:
    return database.transaction();
  case TTransactionStatement::Commit:
    return database.commit();
  case TTransactionStatement::Rollback:
    return database.rollback();
  case TTransactionStatement::None:
    break;
  }
  if (!query.prepare(text))
    return false;
  const QVariant handle = query.result()->handle();
  running.Set(handle.isValid() ? *static_cast<void* const*>(handle.constData()) : nullptr);
  // A cancel that came before the handle was known is seen here.
  const bool ran = !operation.Cancelled() && query.exec();
  running.Set(nullptr);
  return ran;
}

TDataset RowsOf(QSqlQuery& query)
{
  QList<TDatasetColumn> columns = DatasetColumnsOf(query);
  QList<QVariantList> rows;
  while (query.next()) {
    QVariantList row;
    row.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i)
      row.append(query.value(i));
    rows.append(std::move(row));
  }
  return TDataset(std::move(columns), std::move(rows), 0, false);
}

TRunOutcome Run(TConnectionExecutor& executor, const TRunRequest& request)
{
  TRunOutcome outcome;
  const TOperationScope operation(request.Context, u"RunSQL"_s, request.Subject);
  const QString connection = ObjectNameOf(request.Server);
  const auto odbc = std::make_shared<TOdbcRunningStatement>();
  TExecutorJob job = executor.Post([&](QSqlDatabase& database) -> QString {
    const QStringList statements = request.InitCommands + Statements(request.Sql, ConnTypeOfLanguage(executor.Kind()));
    const bool throughOdbc = database.driverName() == ConnectionDriverName(TConnectionKind::Odbc);
    for (const QString& statement : statements) {
      if (operation.Cancelled())
        return CancelledText();
      if (request.Log)
        WriteEngineLog(request.Context, TEngineLog::History, connection, statement);
      QSqlQuery query(database);
      query.setForwardOnly(true);
      if (!(throughOdbc ? ExecOdbc(database, query, statement, operation, *odbc) : query.exec(statement))) {
        // A transaction call of the ODBC connection fails on the connection, not on the query.
        const QSqlError failure = query.lastError().isValid() ? query.lastError() : database.lastError();
        return operation.Cancelled() && !failure.isValid() ? CancelledText() : DatabaseMessage(failure);
      }
      const bool keep = request.Keep == TKeepRows::Last || (request.Keep == TKeepRows::First && !outcome.Rows);
      if (query.isSelect() && keep)
        outcome.Rows = RowsOf(query);
      if (query.lastError().isValid())
        return DatabaseMessage(query.lastError());
    }
    return {};
  });
  SetOperationCancelHook(operation.Id(), [job, odbc]() mutable {
    odbc->Cancel();
    job.Cancel();
  });
  job.Wait();
  outcome.Error = job.Error();
  if (!outcome.Error.isEmpty()) {
    outcome.Rows.reset();
    if (request.Log)
      WriteEngineLog(request.Context, TEngineLog::Diagnostic, connection, outcome.Error);
  }
  return outcome;
}

// The run on the object's shared connection; a connection that cannot be opened is the failure.
TRunOutcome RunOnObject(TDeverirHandle object, TRunRequest request)
{
  QString database;
  if (ContextObject(request.Context) == 0 || !ConnectionOfObject(object, request.Server, database))
    return {u"The object does not belong to a connection."_s, std::nullopt};
  request.Subject = object;
  QString error;
  const std::shared_ptr<TConnectionExecutor> executor = ServerExecutor(request.Server, database, error);
  return executor ? Run(*executor, request) : TRunOutcome{error, std::nullopt};
}

std::shared_ptr<TSessionItem> SessionOf(TDeverirHandle context, TDeverirHandle session)
{
  const auto item = Find<TSessionItem>(session);
  return item && item->Context == context ? item : nullptr;
}

void PopError(const QString& error)
{
  if (const auto popError = Callbacks().PopError)
    popError(nullptr, 0, error.toUtf8().constData());
}

// A run's Boolean answer: its error (if any) shown when asked and handed out.
uint8_t Answer(const TRunOutcome& outcome, uint8_t shouldPopErr, char** errMsg)
{
  if (errMsg)
    *errMsg = outcome.Error.isEmpty() ? nullptr : DuplicateText(outcome.Error.toUtf8());
  if (!outcome.Error.isEmpty() && shouldPopErr)
    PopError(outcome.Error);
  return outcome.Error.isEmpty() ? 1 : 0;
}

TDeverirHandle DatasetRun(TDeverirHandle context, TDeverirHandle hCMBase, const char* sql, TDeverirHandle initCommands,
                          uint8_t requireLogging, TKeepRows keep, bool muteError)
{
  TRunRequest request{context, 0, 0, TextsOf(initCommands), QByteArray(sql ? sql : ""), requireLogging != 0, keep};
  TRunOutcome outcome = RunOnObject(hCMBase, std::move(request));
  if (!outcome.Error.isEmpty() && !muteError)
    PopError(outcome.Error);
  return outcome.Rows ? AddItem(std::make_shared<TSqlResultItem>(context, std::move(*outcome.Rows))) : 0;
}

} // namespace

uint8_t RunSQL(TDeverirHandle context, TDeverirHandle hCMBase, const char* sql, TDeverirHandle initCommands,
               uint8_t requireLogging, uint8_t shouldPopErr, char** errMsg)
{
  TRunRequest request{context, 0, 0, TextsOf(initCommands), QByteArray(sql ? sql : ""), requireLogging != 0};
  return Answer(RunOnObject(hCMBase, std::move(request)), shouldPopErr, errMsg);
}

uint8_t RunSQLWithSession(TDeverirHandle context, TDeverirHandle hCMSession, const char* sql,
                          TDeverirHandle initCommands, uint8_t requireLogging, uint8_t shouldPopErr, char** errMsg)
{
  const std::shared_ptr<TSessionItem> session = SessionOf(context, hCMSession);
  if (!session)
    return Answer({u"The session is not one this context lent."_s, std::nullopt}, shouldPopErr, errMsg);
  const TRunRequest request{
    context, hCMSession, session->Server, TextsOf(initCommands), QByteArray(sql ? sql : ""), requireLogging != 0};
  return Answer(Run(*session->Executor, request), shouldPopErr, errMsg);
}

TDeverirHandle RunSQLAndGetFirstDatasetResult(TDeverirHandle context, TDeverirHandle hCMBase, const char* sql,
                                              TDeverirHandle initCommands, uint8_t requireLogging)
{
  return DatasetRun(context, hCMBase, sql, initCommands, requireLogging, TKeepRows::First, false);
}

TDeverirHandle RunSQLAndGetLastDatasetResult(TDeverirHandle context, TDeverirHandle hCMBase, const char* sql,
                                             TDeverirHandle initCommands, uint8_t requireLogging, uint8_t muteError)
{
  return DatasetRun(context, hCMBase, sql, initCommands, requireLogging, TKeepRows::Last, muteError != 0);
}

TDeverirHandle ObtainDatasetForResult(TDeverirHandle context, TDeverirHandle hSQLResult)
{
  const auto result = Find<TSqlResultItem>(hSQLResult);
  if (!result || result->Context != context)
    return 0;
  const std::lock_guard lock(result->Lock);
  if (result->Dataset == 0)
    result->Dataset = AddItem(std::make_shared<TPreviewDatasetItem>(result->Rows));
  return result->Dataset;
}

void FreeDatasetResult(TDeverirHandle context, TDeverirHandle hSQLResult)
{
  const auto result = Find<TSqlResultItem>(hSQLResult);
  if (!result || result->Context != context)
    return;
  TakeItem(hSQLResult);
  const std::lock_guard lock(result->Lock);
  TakeItem(std::exchange(result->Dataset, 0));
}

TDeverirHandle AcquireConnectedSession(TDeverirHandle context, TDeverirHandle hCMBase)
{
  TDeverirHandle server = 0;
  QString database;
  if (ContextObject(context) == 0 || !ConnectionOfObject(hCMBase, server, database))
    return 0;
  QString error;
  std::shared_ptr<TConnectionExecutor> executor = ServerSessionExecutor(server, database, error);
  if (!executor) {
    PopError(error);
    return 0;
  }
  return AddItem(std::make_shared<TSessionItem>(context, hCMBase, server, std::move(executor)));
}

// Closing the session's connection rolls back what it left open, dirty or not; a run still
// holding the connection keeps it until the run ends.
void ReleaseConnectedSession(TDeverirHandle context, TDeverirHandle hCMBase, TDeverirHandle hConnSession,
                             uint8_t /*isDirtySession*/)
{
  const std::shared_ptr<TSessionItem> session = SessionOf(context, hConnSession);
  if (session && session->Object == hCMBase)
    TakeItem(hConnSession);
}

} // namespace Engine
