// Attaching a further SQLite file to an open SQLite connection: the path is bound and the name
// quoted, so odd characters in either reach SQLite as data; what is refused names the reason.
#include "sql/EngineConnections.h"
#include "sql/EngineServerConnections.h"
#include "cc_engine.h"

#include "SavedConnections.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Attaches a second SQLite file to an open connection and proves it by counting that file's rows
// through the same connection. MakeAttachableDatabase first writes both files over a connection of
// its own, which it removes again. The test then tries the attach on the closed server, opens it
// by asking for its executor, attaches for real and goes through the refusals. TShownErrors
// collects the messages shown, from which the reason of each refusal is read.
void MakeAttachableDatabase(const QString& path, const QString& table, int rows)
{
  // The path makes the connection name unique, so the two files do not share one.
  const QString name = u"attach-setup-"_s + path;
  {
    // The block destroys the database and query objects before removeDatabase, which otherwise
    // warns that the connection is still in use.
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    database.setDatabaseName(path);
    ASSERT_TRUE(database.open());
    QSqlQuery query(database);
    ASSERT_TRUE(query.exec(u"CREATE TABLE %1 (id INTEGER)"_s.arg(table)));
    for (int row = 0; row < rows; ++row)
      ASSERT_TRUE(query.exec(u"INSERT INTO %1 VALUES (%2)"_s.arg(table).arg(row)));
  }
  QSqlDatabase::removeDatabase(name);
}

TEST(EngineAttachDatabase, AFileIsAttachedUnderAQuotedNameWithItsPathBound)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString mainFile = folder.filePath(u"main.sqlite"_s);
  // The apostrophe would end a string literal if the path were written into the statement.
  const QString otherFolder = folder.filePath(u"it's; here"_s);
  ASSERT_TRUE(QDir().mkpath(otherFolder));
  const QString otherFile = otherFolder + u"/sales.db"_s;
  MakeAttachableDatabase(mainFile, u"t"_s, 1);
  MakeAttachableDatabase(otherFile, u"orders"_s, 3);
  SavedConnections connections;
  const TDeverirHandle server = connections.Add(Engine::TServerKind::Sqlite, u"local"_s, {.Database = mainFile});
  TShownErrors shown;

  // Closed: nothing to attach to.
  EXPECT_FALSE(Engine::AttachDatabase(connections.Context(), server, otherFile.toUtf8().constData(), "x", 0, ""));
  QString error;
  // Asking for the executor is what opens the connection; before it the attach above has to fail.
  const auto executor = Engine::ServerExecutor(server, QString(), error);
  ASSERT_TRUE(executor) << error.toStdString();

  // The double quote would end a quoted identifier early and turn the rest into SQL unless it is
  // doubled.
  const QByteArray name = QByteArray("we\"ird; DROP TABLE t --");
  ASSERT_TRUE(
    Engine::AttachDatabase(connections.Context(), server, otherFile.toUtf8().constData(), name.constData(), 0, ""))
    << (shown.Messages.empty() ? std::string() : shown.Messages.back());
  // Starts at a value no count can give, so a query that never ran is not mistaken for an empty
  // table.
  int count = -1;
  // An attached file is visible only on the connection that attached it, so the count must run on
  // the executor's own. The lambda returns an error text, empty on success.
  EXPECT_EQ(executor->Run([&](QSqlDatabase& database) {
    QSqlQuery query(database);
    if (!query.exec(u"SELECT count(*) FROM \"we\"\"ird; DROP TABLE t --\".orders"_s) || !query.next())
      return query.lastError().text();
    count = query.value(0).toInt();
    return QString();
  }),
            QString());
  EXPECT_EQ(count, 3);

  struct TCase {
    const char* Name;
    TDeverirHandle Server;
    QByteArray File;
    QByteArray As;
    uint8_t Encrypted;
    const char* Password;
    QString Reason;
  };
  // The "taken name" case relies on the attach above having succeeded.
  const TCase refusals[] = {
    {"encrypted without its password", server, otherFile.toUtf8(), "enc", 1, "", u"needs its password"_s},
    // The plain connection runs on the plain library, which reads no encrypted file.
    {"encrypted on a plain connection", server, otherFile.toUtf8(), "enc", 1, "key", u"open the connection again"_s},
    {"empty name", server, otherFile.toUtf8(), "", 0, "", u"must not be empty"_s},
    {"taken name", server, otherFile.toUtf8(), name, 0, "", u"already in use"_s},
    {"no connection", 999999, otherFile.toUtf8(), "y", 0, "", u"only SQLite connections"_s},
  };
  for (const TCase& item : refusals) {
    SCOPED_TRACE(item.Name);
    // Cleared for each case, so exactly one message is expected and it belongs to this refusal.
    shown.Messages.clear();
    EXPECT_FALSE(Engine::AttachDatabase(connections.Context(), item.Server, item.File.constData(), item.As.constData(),
                                        item.Encrypted, item.Password));
    ASSERT_EQ(shown.Messages.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(shown.Messages.front()).contains(item.Reason)) << shown.Messages.front();
  }
  // Closes the files before the temporary folder that holds them is removed.
  Engine::CloseServerConnections(server);
}

} // namespace
