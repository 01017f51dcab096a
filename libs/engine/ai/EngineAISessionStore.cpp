/*
 * Keeps chat sessions and their messages in one SQLite file, with a full-text index over the
 * message texts. Each store method opens its own connection on the calling thread. A method that
 * changes the file works in one write transaction and must reach Commit, since the connection's
 * destructor otherwise rolls back; the list reads go through ReadRows without a transaction.
 * Failures are recorded per file in a shared map that LastError reads and a successful commit or
 * list read clears. Open must come first on a new file, because it creates the tables, the index
 * and its triggers. Sessions are ordered by a change counter, messages by their ids.
 */
#include "ai/EngineAISessionStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <map>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// SQLite's result codes that a user can tell apart.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

// How long a call waits for another program's lock on the file.
constexpr int BusyTimeoutMs = 3000;

// Qt's connection names are process-wide, and adding one that exists replaces the older
// connection; the number keeps calls on different threads apart.
std::atomic<int64_t> ConnectionCounter = 0;

// Guards the map below. Its key is the file name, so stores on the same file share one last error,
// whichever thread caused it.
QMutex ErrorLock;
std::map<QString, QString>& Errors()
{
  static std::map<QString, QString> errors;
  return errors;
}

// An empty text records success; the entry is overwritten, not removed.
void SetError(const QString& file, const QString& text)
{
  const QMutexLocker guard(&ErrorLock);
  Errors()[file] = text;
}

// Each statement does nothing when its object exists, so Open can run them at every start.
// message_words holds only the index and takes the texts from messages, so the triggers must
// follow each insert, delete and change of text. Its 'delete' command needs the old text exactly
// as it was indexed, or the index no longer matches the table.
const char* const Schema[] = {
  "CREATE TABLE IF NOT EXISTS sessions (id INTEGER PRIMARY KEY, uuid TEXT NOT NULL UNIQUE, name TEXT NOT NULL, "
  "config_uuid TEXT NOT NULL DEFAULT '', modified INTEGER NOT NULL, forked_from TEXT NOT NULL DEFAULT '', "
  // The order of the changes, which seconds cannot tell apart.
  "changed INTEGER NOT NULL DEFAULT 0)",
  "CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY AUTOINCREMENT, session_id INTEGER NOT NULL "
  "REFERENCES sessions(id) ON DELETE CASCADE, kind INTEGER NOT NULL, text TEXT NOT NULL, state INTEGER NOT NULL "
  "DEFAULT 0, created INTEGER NOT NULL, config_uuid TEXT NOT NULL DEFAULT '', config_name TEXT NOT NULL DEFAULT '', "
  "provider INTEGER NOT NULL DEFAULT 0, model TEXT NOT NULL DEFAULT '', adhoc INTEGER NOT NULL DEFAULT 0, "
  "attachment TEXT NOT NULL DEFAULT '', partial TEXT NOT NULL DEFAULT '', destination TEXT NOT NULL DEFAULT '')",
  "CREATE INDEX IF NOT EXISTS messages_of_session ON messages (session_id, id)",
  "CREATE VIRTUAL TABLE IF NOT EXISTS message_words USING fts5(text, content='messages', content_rowid='id', "
  "tokenize='unicode61 remove_diacritics 2')",
  "CREATE TRIGGER IF NOT EXISTS messages_added AFTER INSERT ON messages BEGIN "
  "INSERT INTO message_words(rowid, text) VALUES (new.id, new.text); END",
  "CREATE TRIGGER IF NOT EXISTS messages_removed AFTER DELETE ON messages BEGIN "
  "INSERT INTO message_words(message_words, rowid, text) VALUES ('delete', old.id, old.text); END",
  "CREATE TRIGGER IF NOT EXISTS messages_changed AFTER UPDATE OF text ON messages BEGIN "
  "INSERT INTO message_words(message_words, rowid, text) VALUES ('delete', old.id, old.text); "
  "INSERT INTO message_words(rowid, text) VALUES (new.id, new.text); END",
};

// MessageOfRow reads these by position, so the order here and there must stay the same. A new
// column also has to be added to CopiedColumns, to InsertMessage's placeholders and values, to the
// schema and, for existing files, to AddedColumns.
const char MessageColumns[] = "m.id, m.kind, m.text, m.state, m.created, m.config_uuid, m.config_name, m.provider, "
                              "m.model, m.adhoc, m.attachment, m.partial, m.destination";
// The columns a message copied into a fork keeps.
const char CopiedColumns[] =
  "kind, text, state, created, config_uuid, config_name, provider, model, adhoc, attachment, partial, destination";
// Columns that files made before them lack, with their definitions.
const char* const AddedColumns[][2] = {{"adhoc", "INTEGER NOT NULL DEFAULT 0"},
                                       {"attachment", "TEXT NOT NULL DEFAULT ''"},
                                       {"partial", "TEXT NOT NULL DEFAULT ''"},
                                       {"destination", "TEXT NOT NULL DEFAULT ''"}};
// The messages the full-text index finds, with their sessions.
const char MatchedMessages[] =
  " FROM message_words w JOIN messages m ON m.id = w.rowid JOIN sessions s ON s.id = m.session_id";

int64_t Now() { return QDateTime::currentSecsSinceEpoch(); }

// One connection to the file for one call, on the calling thread; the call's statements run in
// one transaction that commits only when the call succeeded.
class TStoreConnection {
public:
  // Pass false for transaction when one statement reads alone, or when something has to run before
  // the transaction starts, as in Open.
  explicit TStoreConnection(const QString& file, bool transaction = true)
    : FFile(file), FName(u"deverir-ai-sessions-%1"_s.arg(ConnectionCounter.fetch_add(1)))
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, FName);
    database.setDatabaseName(file);
    // The options are read when the connection opens, so they have to be set before that.
    database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(BusyTimeoutMs));
    FOpen = database.open();
    if (!FOpen)
      Fail(database.lastError());
    else
      FOpen = Run("PRAGMA foreign_keys = ON") && (!transaction || Begin());
  }
  ~TStoreConnection()
  {
    {
      // The handle lives in an inner block because Qt wants no handle or query left when the
      // connection is removed by name. For the same reason callers declare their queries after the
      // connection, so that these are destroyed first.
      QSqlDatabase database = QSqlDatabase::database(FName, false);
      // A method that returns early has its changes undone here, so no error path needs a rollback
      // of its own.
      if (FOpen && !FCommitted)
        database.rollback();
      database.close();
    }
    QSqlDatabase::removeDatabase(FName);
  }
  // Two copies would close and remove the same named connection.
  TStoreConnection(const TStoreConnection&) = delete;
  TStoreConnection& operator=(const TStoreConnection&) = delete;

  bool IsOpen() const { return FOpen; }
  const QString& File() const { return FFile; }

  bool Begin()
  {
    // Taking the write lock at the start keeps two writers from meeting halfway.
    return Run("BEGIN IMMEDIATE");
  }

  // The transaction was begun by a statement because Qt's own call starts a plain one, which takes
  // the write lock only at the first write; Qt's commit ends it all the same.
  bool Commit()
  {
    QSqlDatabase database = QSqlDatabase::database(FName, false);
    // Stays false when the commit fails, so the destructor rolls back.
    FCommitted = database.commit();
    if (!FCommitted)
      return Fail(database.lastError());
    // The error of an earlier call must not outlive a success.
    SetError(FFile, {});
    return true;
  }

  // A prepared statement, bound in order; nil after a failure, which is recorded.
  std::optional<QSqlQuery> Query(const char* statement, const QVariantList& values = {})
  {
    // With false Qt hands out the existing connection and does not try to open it.
    QSqlQuery query(QSqlDatabase::database(FName, false));
    if (!query.prepare(QString::fromUtf8(statement))) {
      Fail(query.lastError());
      return std::nullopt;
    }
    // A text that was never set is stored as an empty one, not as NULL.
    for (const QVariant& value : values)
      query.addBindValue(value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(u""_s) : value);
    if (!query.exec()) {
      Fail(query.lastError());
      return std::nullopt;
    }
    // The query stands before its first row: call next() before reading a value.
    return query;
  }

  // For statements whose rows do not matter: the query is destroyed at once, so no statement stays
  // open on the connection.
  bool Run(const char* statement, const QVariantList& values = {}) { return Query(statement, values).has_value(); }

  // Records the reason in words for the user and returns false, so that callers can return its
  // result directly. The extended code 517 (busy snapshot) is 2 * 256 + 5, so masking leaves 5 and
  // it is reported as a locked file. An error without a native code gives 0 and takes the general
  // wording.
  bool Fail(const QSqlError& error)
  {
    // Extended result codes keep the primary code in their low byte.
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    const QString name = QFileInfo(FFile).fileName();
    QString text;
    if (code == SqliteCorrupt || code == SqliteNotADatabase)
      text = u"The chat history file %1 is damaged and cannot be read (%2)."_s.arg(name, error.databaseText());
    else if (code == SqliteBusy || code == SqliteLocked)
      text = u"The chat history file %1 is locked by another program; try again when it is closed."_s.arg(name);
    else
      text = u"The chat history file %1 could not be used: %2"_s.arg(name, error.text());
    SetError(FFile, text);
    return false;
  }

private:
  QString FFile;
  QString FName;
  bool FOpen = false;
  bool FCommitted = false;
};

// Reads by position: the statement must select uuid, name, config_uuid, modified and forked_from
// in this order.
TAIStoredSession SessionOfRow(const QSqlQuery& query)
{
  return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
          query.value(3).toLongLong(), query.value(4).toString()};
}

// first is the column where the message begins. SearchAll selects two session columns ahead of it
// and passes 2, so the text is then read from column 4.
TAIStoredMessage MessageOfRow(const QSqlQuery& query, int first = 0)
{
  TAIStoredMessage message;
  message.Id = query.value(first).toLongLong();
  message.Kind = TAIMessageKind(query.value(first + 1).toInt());
  message.Text = query.value(first + 2).toString();
  message.State = TAIMessageState(query.value(first + 3).toInt());
  message.Created = query.value(first + 4).toLongLong();
  message.ConfigUuid = query.value(first + 5).toString();
  message.ConfigName = query.value(first + 6).toString();
  message.Provider = query.value(first + 7).toInt();
  message.Model = query.value(first + 8).toString();
  message.Adhoc = query.value(first + 9).toBool();
  message.Attachment = query.value(first + 10).toString();
  message.Partial = query.value(first + 11).toString();
  message.Destination = query.value(first + 12).toString();
  return message;
}

// Each row the statement reads, as rowOf makes it, in one transaction; nothing when the store
// cannot be read.
template <class Item, class RowOf>
std::optional<QList<Item>> ReadRows(const QString& fileName, const QByteArray& statement, const QVariantList& values,
                                    RowOf rowOf)
{
  // One statement reads a consistent state by itself: no transaction, so no write lock that
  // would keep a writer waiting while the rows are read.
  TStoreConnection connection(fileName, false);
  if (!connection.IsOpen())
    return std::nullopt;
  // Declared after the connection, so it is destroyed before the connection is closed and removed.
  std::optional<QSqlQuery> query = connection.Query(statement.constData(), values);
  if (!query)
    return std::nullopt;
  QList<Item> items;
  while (query->next())
    items.append(rowOf(*query));
  SetError(connection.File(), {});
  return items;
}

// The stored messages the statement reads, in its order.
std::optional<QList<TAIStoredMessage>> ReadMessages(const QString& fileName, const QByteArray& statement,
                                                    const QVariantList& values)
{
  // A lambda, because MessageOfRow has a default argument and that is lost when the function
  // itself is passed.
  return ReadRows<TAIStoredMessage>(fileName, statement, values,
                                    [](const QSqlQuery& query) { return MessageOfRow(query); });
}

// Messages refer to their session by number, callers know it by uuid. Nothing comes back both when
// the query fails and when the session is gone, and a reason is recorded in either case.
std::optional<int64_t> SessionId(TStoreConnection& connection, const QString& uuid)
{
  std::optional<QSqlQuery> query = connection.Query("SELECT id FROM sessions WHERE uuid = ?", {uuid});
  if (!query)
    return std::nullopt;
  if (!query->next()) {
    SetError(connection.File(), u"The chat no longer exists."_s);
    return std::nullopt;
  }
  return query->value(0).toLongLong();
}

// Picks the lowest free number, ignoring case: with "Chat 1", "chat 2" and "Chat 4" stored it
// answers "Chat 3". Its callers hold the write lock, so no other writer can take the name before
// the session is inserted.
std::optional<QString> FreeChatName(TStoreConnection& connection)
{
  std::optional<QSqlQuery> query = connection.Query("SELECT name FROM sessions");
  if (!query)
    return std::nullopt;
  QStringList names;
  while (query->next())
    names.append(query->value(0).toString());
  for (int n = 1;; ++n) {
    const QString name = u"Chat %1"_s.arg(n);
    if (!names.contains(name, Qt::CaseInsensitive))
      return name;
  }
}

// Inserts within the caller's transaction: the session returned exists for others only once the
// caller has committed.
std::optional<TAIStoredSession> InsertSession(TStoreConnection& connection, QString name, const QString& configUuid,
                                              const QString& forkedFrom)
{
  if (name.isEmpty()) {
    const std::optional<QString> free = FreeChatName(connection);
    if (!free)
      return std::nullopt;
    name = *free;
  }
  TAIStoredSession session{QUuid::createUuid().toString(QUuid::WithoutBraces), name, configUuid, Now(), forkedFrom};
  // The counter goes one above the highest in the table. In an empty table MAX gives NULL, which
  // COALESCE turns into 0, so the first session gets 1.
  if (!connection.Run("INSERT INTO sessions (uuid, name, config_uuid, modified, forked_from, changed) VALUES "
                      "(?, ?, ?, ?, ?, (SELECT COALESCE(MAX(changed), 0) + 1 FROM sessions))",
                      {session.Uuid, session.Name, session.ConfigUuid, qint64(session.Modified), session.ForkedFrom}))
    return std::nullopt;
  return session;
}

// Moves the session to the front of the list: with counters 3, 7 and 5, touching the first makes
// it 8. No COALESCE is needed, because the row being updated is itself in the table.
bool Touch(TStoreConnection& connection, int64_t sessionId)
{
  return connection.Run("UPDATE sessions SET modified = ?, changed = (SELECT MAX(changed) + 1 FROM sessions) WHERE id = ?",
                        {qint64(Now()), qint64(sessionId)});
}

bool InsertMessage(TStoreConnection& connection, int64_t sessionId, const TAIStoredMessage& message)
{
  // Thirteen placeholders: the session, then the twelve values in the order of CopiedColumns. The
  // message's Id is not used, since the table assigns one, and a Created of 0 means now.
  return connection.Run((QByteArray("INSERT INTO messages (session_id, ") + CopiedColumns +
                         ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .constData(),
                        {qint64(sessionId), int32_t(message.Kind), message.Text, int32_t(message.State),
                         qint64(message.Created ? message.Created : Now()), message.ConfigUuid, message.ConfigName,
                         message.Provider, message.Model, message.Adhoc, message.Attachment, message.Partial,
                         message.Destination});
}

// Creating a table only if it is missing leaves an older table as it is, so columns that came
// later are added here. Each definition has a default, without which SQLite refuses to add a NOT
// NULL column.
bool AddMissingColumns(TStoreConnection& connection)
{
  std::optional<QSqlQuery> query = connection.Query("SELECT name FROM pragma_table_info('messages')");
  if (!query)
    return false;
  QStringList present;
  while (query->next())
    present.append(query->value(0).toString());
  // Ends the read before the table it describes is altered.
  query.reset();
  for (const auto& [name, definition] : AddedColumns)
    if (!present.contains(QString::fromLatin1(name)) &&
        !connection.Run((QByteArray("ALTER TABLE messages ADD COLUMN ") + name + ' ' + definition).constData()))
      return false;
  return true;
}

} // namespace

// Makes an FTS5 expression in which the words fo ba become "fo"* "ba"*, so a message must contain
// both beginnings, in any order. The quotes make words such as AND, OR and NOT ordinary text, and
// a quote inside a word is doubled to stay inside its string. Blank input gives an empty
// expression, which callers must handle before they search.
QString AIFullTextQuery(const QString& text)
{
  QStringList terms;
  for (QString word : text.split(u' ', Qt::SkipEmptyParts)) {
    word = word.trimmed();
    if (word.isEmpty())
      continue;
    word.replace(u'"', u"\"\""_s);
    // A prefix, so that a word being typed already finds its messages.
    terms.append(u'"' + word + u"\"*"_s);
  }
  return terms.join(u' ');
}

// Only remembers the name; the file is not touched before the first call.
TAISessionStore::TAISessionStore(const QString& fileName) : FFileName(fileName) {}

// Empty when the last recorded outcome for this file was a success, and also when nothing has been
// recorded yet.
QString TAISessionStore::LastError() const
{
  const QMutexLocker guard(&ErrorLock);
  const auto found = Errors().find(FFileName);
  return found == Errors().end() ? QString() : found->second;
}

bool TAISessionStore::Open()
{
  // Opened without a transaction, because SQLite cannot switch to the write-ahead log inside one;
  // Begin follows the switch.
  TStoreConnection connection(FFileName, false);
  // The write-ahead log keeps what was committed when the program ends halfway through a write;
  // reading the file's header also finds a file that is no database.
  if (!connection.IsOpen() || !connection.Run("PRAGMA journal_mode = WAL") || !connection.Begin())
    return false;
  // The schema and the added columns share one transaction, so a failure does not leave a file
  // with half of them.
  for (const char* statement : Schema)
    if (!connection.Run(statement))
      return false;
  return AddMissingColumns(connection) && connection.Commit();
}

std::optional<TAIStoredSession> TAISessionStore::AddSession(const QString& name, const QString& configUuid)
{
  TStoreConnection connection(FFileName);
  if (!connection.IsOpen())
    return std::nullopt;
  // A name of spaces only becomes empty here and so gets the next free "Chat n".
  std::optional<TAIStoredSession> session = InsertSession(connection, name.trimmed(), configUuid, {});
  if (!session || !connection.Commit())
    return std::nullopt;
  return session;
}

// The name is stored as given, without the trimming and the free name that AddSession applies. The
// counter is raised too, so a rename moves the session to the front of the list.
bool TAISessionStore::UpdateSession(const QString& uuid, const QString& name, const QString& configUuid)
{
  TStoreConnection connection(FFileName);
  return connection.IsOpen() &&
         connection.Run("UPDATE sessions SET name = ?, config_uuid = ?, modified = ?, "
                        "changed = (SELECT MAX(changed) + 1 FROM sessions) WHERE uuid = ?",
                        {name, configUuid, qint64(Now()), uuid}) &&
         connection.Commit();
}

bool TAISessionStore::DeleteSession(const QString& uuid)
{
  TStoreConnection connection(FFileName);
  if (!connection.IsOpen())
    return false;
  const std::optional<int64_t> id = SessionId(connection, uuid);
  // The messages go before the session they refer to, and the delete trigger takes their words out
  // of the index. The chain stops at the first failure, and without the commit nothing is removed.
  return id && connection.Run("DELETE FROM messages WHERE session_id = ?", {qint64(*id)}) &&
         connection.Run("DELETE FROM sessions WHERE id = ?", {qint64(*id)}) && connection.Commit();
}

// Empties the session but keeps its row, so its name, its configuration and its uuid stay valid;
// the touch moves it to the front of the list.
bool TAISessionStore::ClearSession(const QString& uuid)
{
  TStoreConnection connection(FFileName);
  if (!connection.IsOpen())
    return false;
  const std::optional<int64_t> id = SessionId(connection, uuid);
  return id && connection.Run("DELETE FROM messages WHERE session_id = ?", {qint64(*id)}) && Touch(connection, *id) &&
         connection.Commit();
}

std::optional<QList<TAIStoredSession>> TAISessionStore::Sessions()
{
  // Sorted by the counter and not by modified, because two changes within the same second have
  // equal times.
  return ReadRows<TAIStoredSession>(
    FFileName, "SELECT uuid, name, config_uuid, modified, forked_from FROM sessions ORDER BY changed DESC", {},
    SessionOfRow);
}

std::optional<TAIStoredSession> TAISessionStore::Session(const QString& uuid)
{
  TStoreConnection connection(FFileName);
  if (!connection.IsOpen())
    return std::nullopt;
  std::optional<QSqlQuery> query =
    connection.Query("SELECT uuid, name, config_uuid, modified, forked_from FROM sessions WHERE uuid = ?", {uuid});
  // An unknown uuid gives nothing as well, but unlike SessionId it records no reason.
  if (!query || !query->next())
    return std::nullopt;
  const TAIStoredSession session = SessionOfRow(*query);
  // The row is copied out and the query ended before the commit, so that no statement is still
  // reading.
  query.reset();
  if (!connection.Commit())
    return std::nullopt;
  return session;
}

std::optional<int64_t> TAISessionStore::AddMessage(const QString& sessionUuid, const TAIStoredMessage& message)
{
  TStoreConnection connection(FFileName);
  if (!connection.IsOpen())
    return std::nullopt;
  const std::optional<int64_t> session = SessionId(connection, sessionUuid);
  if (!session || !InsertMessage(connection, *session, message))
    return std::nullopt;
  // The value belongs to this connection, so a message that another thread adds at the same time
  // cannot be answered here.
  std::optional<QSqlQuery> last = connection.Query("SELECT last_insert_rowid()");
  if (!last || !last->next())
    return std::nullopt;
  const int64_t id = last->value(0).toLongLong();
  last.reset();
  // Adding a message counts as a change of the session, in the same transaction: either both are
  // stored or neither is.
  if (!Touch(connection, *session) || !connection.Commit())
    return std::nullopt;
  return id;
}

// Does not touch the session, so its place in the list and its time stay as they are. The change
// trigger indexes the new text.
bool TAISessionStore::UpdateMessage(int64_t id, const QString& text, TAIMessageState state)
{
  TStoreConnection connection(FFileName);
  return connection.IsOpen() &&
         connection.Run("UPDATE messages SET text = ?, state = ? WHERE id = ?", {text, int32_t(state), qint64(id)}) &&
         connection.Commit();
}

std::optional<QList<TAIStoredMessage>> TAISessionStore::Messages(const QString& sessionUuid)
{
  // An unknown session gives an empty list and not a failure, because the join finds no rows.
  return ReadMessages(FFileName,
                      QByteArray("SELECT ") + MessageColumns +
                        " FROM messages m JOIN sessions s ON s.id = m.session_id WHERE s.uuid = ? ORDER BY m.id",
                      {sessionUuid});
}

std::optional<QList<TAIStoredMessage>> TAISessionStore::MessagesBefore(const QString& sessionUuid, int64_t beforeId,
                                                                      int count)
{
  // beforeId itself is excluded, and 0 means from the newest message. With ids 1 to 5, beforeId 4
  // and count 2 the statement reads 3 and 2, and the answer is 2, 3. The next page back is asked
  // for with the first id of this answer.
  std::optional<QList<TAIStoredMessage>> messages = ReadMessages(
    FFileName,
    QByteArray("SELECT ") + MessageColumns +
      " FROM messages m JOIN sessions s ON s.id = m.session_id WHERE s.uuid = ? AND (? = 0 OR m.id < ?)"
      " ORDER BY m.id DESC LIMIT ?",
    {sessionUuid, qlonglong(beforeId), qlonglong(beforeId), count});
  // Read newest first to take the last ones; the answer is oldest first.
  if (messages)
    std::reverse(messages->begin(), messages->end());
  return messages;
}

std::optional<std::optional<TAIStoredMessage>> TAISessionStore::LatestMessage(const QString& sessionUuid)
{
  const std::optional<QList<TAIStoredMessage>> latest = ReadMessages(
    FFileName,
    QByteArray("SELECT ") + MessageColumns +
      " FROM messages m JOIN sessions s ON s.id = m.session_id WHERE s.uuid = ? ORDER BY m.id DESC LIMIT 1",
    {sessionUuid});
  // The outer optional is empty only when the store could not be read.
  if (!latest)
    return std::nullopt;
  // A session without messages answers a present outer value with an empty inner one, so callers
  // can tell it from a failure.
  return latest->isEmpty() ? std::optional<TAIStoredMessage>() : latest->first();
}

// Removes the message with this id and the later ones of the session. Ids run across all sessions,
// so the session is part of the condition too; without it, newer messages of other chats would go
// as well.
bool TAISessionStore::DeleteMessagesFrom(const QString& sessionUuid, int64_t id)
{
  TStoreConnection connection(FFileName);
  if (!connection.IsOpen())
    return false;
  const std::optional<int64_t> session = SessionId(connection, sessionUuid);
  return session && connection.Run("DELETE FROM messages WHERE session_id = ? AND id >= ?", {qint64(*session), qint64(id)}) &&
         Touch(connection, *session) && connection.Commit();
}

// Copies a session up to and including one message into a new session, and leaves a note in the
// original when one is given. Everything happens in one transaction, so there is no fork without
// its messages or its note.
std::optional<TAIStoredSession> TAISessionStore::Fork(const QString& sessionUuid, int64_t messageId,
                                                      const QString& note)
{
  TStoreConnection connection(FFileName);
  if (!connection.IsOpen())
    return std::nullopt;
  std::optional<QSqlQuery> original =
    connection.Query("SELECT id, config_uuid FROM sessions WHERE uuid = ?", {sessionUuid});
  if (!original || !original->next())
    return std::nullopt;
  const int64_t from = original->value(0).toLongLong();
  const QString config = original->value(1).toString();
  original.reset();
  // The empty name makes InsertSession choose a free one; the fork keeps the original's
  // configuration and remembers its uuid.
  std::optional<TAIStoredSession> fork = InsertSession(connection, {}, config, sessionUuid);
  if (!fork)
    return std::nullopt;
  // With messages 3, 5 and 8 and messageId 5, the copies are of 3 and 5. They get new ids, and the
  // ORDER BY hands these out in the old order, on which reading by id depends. The subquery finds
  // the fork's number, since InsertSession returns only its uuid.
  if (!connection.Run((QByteArray("INSERT INTO messages (session_id, ") + CopiedColumns +
                       ") SELECT (SELECT id FROM sessions WHERE uuid = ?), " + CopiedColumns +
                       " FROM messages WHERE session_id = ? AND id <= ? ORDER BY id")
                        .constData(),
                      {fork->Uuid, qint64(from), qint64(messageId)}))
    return std::nullopt;
  // The note goes into the original session, not into the fork. A %1 in it is replaced by the
  // fork's name, and the destination holds the fork's uuid.
  if (!note.isEmpty()) {
    TAIStoredMessage told;
    told.Kind = TAIMessageKind::SystemMessage;
    told.Text = note.arg(fork->Name);
    told.Destination = fork->Uuid;
    // Later than every message of the session, so that its time names it.
    std::optional<QSqlQuery> latest = connection.Query("SELECT MAX(created) FROM messages WHERE session_id = ?", {qint64(from)});
    // When the newest message has the time 1000 and the clock also says 1000, the note gets 1001.
    // In a session without messages the maximum is NULL, which reads as 0, so the clock wins.
    if (latest && latest->next())
      told.Created = std::max<int64_t>(Now(), latest->value(0).toLongLong() + 1);
    latest.reset();
    if (!InsertMessage(connection, from, told))
      return std::nullopt;
  }
  // The original is not touched, so the fork, which has the newest counter, stands first in the
  // list.
  if (!connection.Commit())
    return std::nullopt;
  return fork;
}

std::optional<QList<TAISearchHit>> TAISessionStore::SearchAll(const QString& text, int limit)
{
  const QString words = AIFullTextQuery(text);
  // A blank search is answered as no hits and not as a failure, without opening the file.
  if (words.isEmpty())
    return QList<TAISearchHit>();
  return ReadRows<TAISearchHit>(
    FFileName,
    QByteArray("SELECT s.uuid, s.name, ") + MessageColumns + MatchedMessages +
      " WHERE message_words MATCH ? ORDER BY m.id DESC LIMIT ?",
    {words, limit}, [](const QSqlQuery& query) {
      // Columns 0 and 1 are the session's uuid and name; the message starts at column 2.
      return TAISearchHit{query.value(0).toString(), query.value(1).toString(), MessageOfRow(query, 2)};
    });
}

// Finds matches in one session that are older than messageId, or in the whole session when it is
// 0. Unlike MessagesBefore the answer stays newest first, so the first hit is the nearest one
// going back.
std::optional<QList<TAIStoredMessage>> TAISessionStore::SearchBefore(const QString& sessionUuid, int64_t messageId,
                                                                     const QString& text, int limit)
{
  const QString words = AIFullTextQuery(text);
  if (words.isEmpty())
    return QList<TAIStoredMessage>();
  return ReadMessages(FFileName,
                      QByteArray("SELECT ") + MessageColumns + MatchedMessages +
                        " WHERE message_words MATCH ? AND s.uuid = ? AND (? = 0 OR m.id < ?) ORDER BY m.id DESC LIMIT ?",
                      {words, sessionUuid, qlonglong(messageId), qlonglong(messageId), limit});
}

} // namespace Engine
