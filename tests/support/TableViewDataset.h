// A table view's dataset over a small SQLite table, reached through the facade as the program
// reaches it: the core-library stand-in loaded (TFacadeContext), a database file in a temporary
// folder, a table view with small chunks opened on it and its dataset handed out as a handle,
// and a TCCDataset over that handle with a holder, open. Direct SQL on the same file checks what
// a save wrote.
#pragma once

#include "dataset/CCDataset.h"
#include "support/FacadeContext.h"

#include "query/EngineDatasetItems.h"
#include "store/EngineObjects.h"
#include "query/EngineTableView.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

class TableViewDataset : public ::testing::Test {
protected:
  // The rows of the table: id, name (text, NULL for every fifth), amount (real), and a check that
  // keeps amounts from going below zero.
  void SetUp() override { MakeTable(40); }

  void MakeTable(int rows, Engine::TTableView::TOptions options = {16, 4})
  {
    MakeDatabase();
    Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, amount REAL CHECK (amount >= 0))");
    ASSERT_TRUE(Direct().transaction());
    for (int i = 1; i <= rows; ++i)
      Exec("INSERT INTO items VALUES (?, ?, ?)",
           {i, i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("item %1").arg(i)), i * 1.5});
    ASSERT_TRUE(Direct().commit());
    OpenTable(QStringLiteral("items"), options);
  }

  void MakeDatabase()
  {
    ASSERT_TRUE(FFacade.IsOpen());
    ASSERT_TRUE(FFolder.isValid());
    FPath = FFolder.filePath(QStringLiteral("items.sqlite"));
  }

  // Opens a table view on a table of the database file and the dataset over it.
  // connType: the kind the dataset says its rows come from.
  void OpenTable(const QString& table, Engine::TTableView::TOptions options = {16, 4}, int32_t connType = ccSQLITE)
  {
    FExecutor = std::make_shared<Engine::TConnectionExecutor>();
    ASSERT_EQ(FExecutor->Open(Engine::SqliteConnection(FPath)), QString());
    Engine::TTableViewSource source;
    source.Table = table;
    FView = std::make_shared<Engine::TTableView>(FExecutor, source, options);
    ASSERT_EQ(FView->Open(), QString());
    FHandle = Engine::AddItem(std::make_shared<Engine::TTableViewDatasetItem>(FView, connType));
    FDataset = std::make_unique<TCCDataset>(*CCDeverir);
    FDataset->SetCCHandle(FHandle);
    FDataset->SetCMHolder(FFacade.Handle());
    FDataset->Open();
  }

  void TearDown() override
  {
    FDataset.reset();
    Engine::TakeItem(FHandle);
    FView.reset();
    FExecutor.reset();
    if (QSqlDatabase::contains(FConnection)) {
      QSqlDatabase::database(FConnection).close();
      QSqlDatabase::removeDatabase(FConnection);
    }
  }

  QSqlDatabase Direct()
  {
    if (!QSqlDatabase::contains(FConnection)) {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
      db.setDatabaseName(FPath);
      EXPECT_TRUE(db.open());
    }
    return QSqlDatabase::database(FConnection);
  }

  // The first column of every row of the statement, as texts ("<null>" for NULL).
  QStringList Exec(const char* sql, const QVariantList& values = {})
  {
    QSqlDatabase db = Direct();
    QSqlQuery query(db);
    EXPECT_TRUE(query.prepare(QString::fromUtf8(sql))) << query.lastError().text().toStdString();
    for (const QVariant& value : values)
      query.addBindValue(value);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    QStringList rows;
    while (query.next())
      rows.append(query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString());
    return rows;
  }

  TFacadeContext FFacade;
  QTemporaryDir FFolder;
  QString FPath;
  const QString FConnection = QStringLiteral("items-direct-%1").arg(NextId()++);
  std::shared_ptr<Engine::TConnectionExecutor> FExecutor;
  std::shared_ptr<Engine::TTableView> FView;
  TDeverirHandle FHandle = 0;
  std::unique_ptr<TCCDataset> FDataset;

private:
  static std::atomic<int>& NextId()
  {
    static std::atomic<int> id{0};
    return id;
  }
};
