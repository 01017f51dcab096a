// Encrypted SQLite files: made and read through the cipher driver beside Qt's plain SQLite driver
// in one program; the connection test and a connection open one with its key and refuse a wrong
// key with the library's reason.
#include "sql/EngineConnectionTest.h"
#include "sql/EngineConnections.h"
#include "sql/EngineSqlCipher.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class EngineSqlCipherTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QString error;
    if (!Engine::RegisterCipherSqliteDriver(error))
      GTEST_SKIP() << error.toStdString();
    ASSERT_TRUE(FFolder.isValid());
    FPath = FFolder.filePath(u"secret.db"_s);
    QSqlDatabase database = QSqlDatabase::addDatabase(QString::fromUtf16(Engine::CipherSqliteDriverName), u"maker"_s);
    database.setDatabaseName(FPath);
    database.setPassword(u"s3cret"_s);
    ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
    QSqlQuery query(database);
    ASSERT_TRUE(query.exec(u"CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT, weight REAL, data BLOB)"_s));
    ASSERT_TRUE(query.prepare(u"INSERT INTO notes (text, weight, data) VALUES (?, ?, ?)"_s));
    for (const auto& [text, weight] : {std::pair{u"hidden"_s, 1.5}, std::pair{u"kept"_s, 2.0}}) {
      query.addBindValue(text);
      query.addBindValue(weight);
      query.addBindValue(QByteArray("\x01\x02", 2));
      ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    query.finish();
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"maker"_s);
  }

  QTemporaryDir FFolder;
  QString FPath;
};

TEST_F(EngineSqlCipherTest, AConnectionWithTheKeyReadsTheFileAndAWrongKeyOrNoneIsRefused)
{
  struct TCase {
    const char* Name;
    bool Encrypted;
    const char16_t* Key;
    const char16_t* Refusal;
  };
  const TCase cases[] = {{"the key", true, u"s3cret", nullptr},
                         {"a wrong key", true, u"wrong", u"file is encrypted or is not a database"},
                         {"the plain driver", false, u"", u"file is not a database"}};
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    Engine::TConnectionSettings settings;
    settings.Kind = Engine::TConnectionKind::Sqlite;
    settings.DatabasePath = FPath;
    settings.Encrypted = each.Encrypted;
    settings.Password = QString::fromUtf16(each.Key);
    Engine::TConnectionExecutor executor;
    const QString opened = executor.Open(settings);
    QStringList texts;
    QString error = opened;
    if (opened.isEmpty())
      error = executor.Run([&texts](QSqlDatabase& database) {
        QSqlQuery query(database);
        if (!query.exec(u"SELECT text, weight, data FROM notes ORDER BY id"_s))
          return query.lastError().text();
        while (query.next())
          texts << u"%1 %2 %3"_s.arg(query.value(0).toString()).arg(query.value(1).toDouble()).arg(
            QString::fromLatin1(query.value(2).toByteArray().toHex()));
        return QString();
      });
    if (!each.Refusal) {
      EXPECT_EQ(error, QString());
      EXPECT_EQ(texts, (QStringList{u"hidden 1.5 0102"_s, u"kept 2 0102"_s}));
    } else {
      EXPECT_TRUE(error.contains(QString::fromUtf16(each.Refusal))) << error.toStdString();
      EXPECT_TRUE(texts.isEmpty());
    }
  }
}

TEST_F(EngineSqlCipherTest, TheConnectionTestOpensTheFileWithItsKey)
{
  for (const auto& [key, status] : {std::pair{u"s3cret"_s, Engine::TTestConnectionStatus::DatabaseSuccess},
                                    std::pair{u"wrong"_s, Engine::TTestConnectionStatus::DatabaseError}}) {
    Engine::TProbeSettings settings;
    settings.Kind = Engine::TServerKind::Sqlite;
    settings.File = FPath;
    settings.Encrypted = true;
    settings.EncryptPassword = key;
    Engine::TConnectionProbe probe;
    const Engine::TProbeResult result = probe.Run(settings, {}, {});
    EXPECT_EQ(result.Status, status) << key.toStdString() << ": " << result.Message.toStdString();
  }
}

} // namespace
