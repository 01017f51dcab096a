// The data tab over a table of a saved SQLite connection, opened directly: its title, edits typed
// into cells and applied with the navigator (checked by a direct query), a statement failing in
// the middle of three, and paging (first, next, last, a typed page, rows per page).
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditRules.h"
#include "dataeditor/DataEditTab.h"
#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "libs/engine/SavedConnections.h"

#include "EngineDbObjects.h"
#include "model/CONotificationCenter.h"
#include "support/FacadeContext.h"
#include "support/Waiting.h"

#include "cc_engine.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DataEditTabTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    FThreads = std::make_unique<TDeverirThreadCenter>();
    DeverirThreadCenter = FThreads.get();
    FCenter = std::make_unique<TCONotificationCenter>(FFacade.Handle());
    CONotificationCenter = FCenter.get();
    FSavedAutoApply = std::exchange(DeverirOptions.AutoApplyChanges, false);
    FSavedLimit = std::exchange(DeverirOptions.LimitRecord, true);
    ASSERT_TRUE(FFolder.isValid());
    FPath = FFolder.filePath(u"sales.sqlite"_s);
    Run("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer TEXT NOT NULL, qty INTEGER CHECK (qty >= 0), "
        "note TEXT DEFAULT 'none')");
    for (int i = 1; i <= 25; ++i)
      Run(u"INSERT INTO orders (id, customer, qty) VALUES (%1, 'customer %1', %1)"_s.arg(i).toUtf8().constData());
    SavedConnections::TSettings settings;
    settings.Database = FPath;
    const TDeverirHandle server = FConnections.Add(Engine::TServerKind::Sqlite, u"Sales"_s, settings);
    ASSERT_TRUE(Engine::FetchServerChildren(FConnections.Context(), server));
    const Engine::TObjectList databases = ListOf(server, Engine::ServerChildrenPropertyOf(server));
    ASSERT_EQ(databases.size(), 1u);
    FDatabase = databases.front();
    ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), FDatabase, 1));
    for (const TDeverirHandle table : ListOf(FDatabase, Engine::SqliteProp::SchemaTables))
      if (NameOf(table) == u"orders"_s)
        FTable = table;
    ASSERT_NE(FTable, 0u);
  }

  void TearDown() override
  {
    FTab.reset();
    FThreads->WaitThreadsTerminate();
    CONotificationCenter = nullptr;
    FCenter.reset();
    DeverirThreadCenter = nullptr;
    FThreads.reset();
    DeverirOptions.AutoApplyChanges = FSavedAutoApply;
    DeverirOptions.LimitRecord = FSavedLimit;
    QSqlDatabase::removeDatabase(u"data-tab-direct"_s);
  }

  QStringList Run(const char* sql)
  {
    if (!QSqlDatabase::contains(u"data-tab-direct"_s)) {
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"data-tab-direct"_s);
      db.setDatabaseName(FPath);
      EXPECT_TRUE(db.open());
    }
    QSqlQuery query(QSqlDatabase::database(u"data-tab-direct"_s));
    EXPECT_TRUE(query.exec(QString::fromUtf8(sql))) << query.lastError().text().toStdString();
    QStringList rows;
    while (query.next())
      rows.append(query.value(0).isNull() ? u"<null>"_s : query.value(0).toString());
    return rows;
  }

  void OpenTab()
  {
    FTab = std::make_unique<TDataEditTab>();
    FTab->resize(800, 500);
    FTab->show();
    FTab->OpenObjectData(FTable, DataTabTitle(u"orders"_s, u"main"_s, u"Sales"_s, u"Table"_s));
    WaitFetched();
  }

  void WaitFetched()
  {
    ASSERT_TRUE(ProcessEventsUntil([&] { return FTab->Fetched(); }, GenerousMs));
    ASSERT_EQ(FTab->FetchError(), QString());
    ASSERT_TRUE(ProcessEventsUntil([&] { return Grid()->GridModel() && Grid()->GridModel()->IsIdle(); }, GenerousMs));
  }

  TDataEditFrame* Frame() const { return FTab->Frame(); }
  TDeverirGrid* Grid() const { return Frame()->NGrid(); }
  TCCDataset* Data() const { return Frame()->CCDatasetForDisplay(); }

  // Types the text into the cell through its editor and leaves it.
  void TypeIntoCell(int row, int column, const QString& text)
  {
    const QModelIndex cell = Grid()->model()->index(row, column);
    Grid()->setCurrentIndex(cell);
    Grid()->edit(cell);
    auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    line->insert(text);
    ASSERT_TRUE(Grid()->PostEditor()) << Grid()->LastCellMessage().toStdString();
  }

  void Apply()
  {
    FTab->StatusLine()->clear();
    bool ended = false;
    Frame()->SetAfterDone([&ended](bool, bool) { ended = true; });
    Frame()->Navigator()->BtnClick(nbPost);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }, GenerousMs));
  }

  TFacadeContext FFacade;
  SavedConnections FConnections;
  std::unique_ptr<TDeverirThreadCenter> FThreads;
  std::unique_ptr<TCONotificationCenter> FCenter;
  QTemporaryDir FFolder;
  QString FPath;
  TDeverirHandle FDatabase = 0;
  TDeverirHandle FTable = 0;
  bool FSavedAutoApply = true;
  bool FSavedLimit = true;
  std::unique_ptr<TDataEditTab> FTab;
};

TEST_F(DataEditTabTest, EditsTypedIntoTheTabReachTheTableWhenApplied)
{
  OpenTab();
  EXPECT_EQ(FTab->windowTitle(), u"orders @main (Sales) - Table"_s);
  ASSERT_EQ(Grid()->model()->rowCount(), 25);
  struct TCase {
    const char* Name;
    int Row;
    int Column;
    QString Typed;
    const char* Check;
    QString Stored;
  };
  const TCase cases[] = {
    {"update", 0, 1, u"Ada"_s, "SELECT customer FROM orders WHERE id = 1", u"Ada"_s},
    {"quotes and SQL", 1, 1, u"O'Brien\"; DROP TABLE orders; --"_s, "SELECT customer FROM orders WHERE id = 2",
     u"O'Brien\"; DROP TABLE orders; --"_s},
    {"non-ASCII", 2, 1, u"Zoë Ünal 東京"_s, "SELECT customer FROM orders WHERE id = 3", u"Zoë Ünal 東京"_s},
  };
  for (const TCase& c : cases)
    TypeIntoCell(c.Row, c.Column, c.Typed);
  // NULL goes in through the cell's value, not as text.
  ASSERT_EQ(Data()->SetCellNull(2, 3), QString());
  EXPECT_TRUE(FTab->windowTitle().startsWith(u"* "_s));
  Apply();
  for (const TCase& c : cases)
    EXPECT_EQ(Run(c.Check), QStringList{c.Stored}) << c.Name;
  EXPECT_EQ(Run("SELECT qty FROM orders WHERE id = 4"), QStringList{u"<null>"_s});
  EXPECT_EQ(FTab->windowTitle(), u"orders @main (Sales) - Table"_s);

  // A new row takes the table's defaults for what is left untouched.
  Frame()->Navigator()->BtnClick(nbAppend);
  const int added = Grid()->currentIndex().row();
  ASSERT_EQ(added, 25);
  TypeIntoCell(added, 0, u"100"_s);
  TypeIntoCell(added, 1, u"new customer"_s);
  Apply();
  EXPECT_EQ(Run("SELECT customer || '/' || note FROM orders WHERE id = 100"), QStringList{u"new customer/none"_s});

  // A deletion.
  Grid()->setCurrentIndex(Grid()->model()->index(4, 1));
  Frame()->Navigator()->BtnClick(nbDelete);
  Apply();
  EXPECT_EQ(Run("SELECT COUNT(*) FROM orders WHERE id = 5"), QStringList{u"0"_s});
}

TEST_F(DataEditTabTest, AStatementFailingInTheMiddleLeavesTheTableAndTheEditsAsTheyWere)
{
  OpenTab();
  TypeIntoCell(0, 1, u"first"_s);
  TypeIntoCell(5, 2, u"-1"_s);
  TypeIntoCell(9, 1, u"third"_s);
  Apply();
  EXPECT_EQ(Run("SELECT customer FROM orders WHERE id = 1"), QStringList{u"customer 1"_s});
  EXPECT_EQ(Run("SELECT customer FROM orders WHERE id = 10"), QStringList{u"customer 10"_s});
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Grid()->currentIndex().row(), 5);
  EXPECT_TRUE(FTab->StatusLine()->text().contains(u"CHECK"_s, Qt::CaseInsensitive))
    << FTab->StatusLine()->text().toStdString();
  // Mended, Apply succeeds.
  TypeIntoCell(5, 2, u"7"_s);
  Apply();
  EXPECT_EQ(Run("SELECT customer || qty FROM orders WHERE id IN (1, 6, 10) ORDER BY id"),
            (QStringList{u"first1"_s, u"customer 67"_s, u"third10"_s}));
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
}

TEST_F(DataEditTabTest, PagesMoveThroughTheTable)
{
  OpenTab();
  const auto firstId = [&] { return Grid()->model()->index(0, 0).data().toString(); };
  const auto rowsPerPage = [&](const QString& rows) {
    Frame()->PageSettingClick();
    QLineEdit* box = Frame()->NoOfRowsEdit();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, rows);
    QTest::keyClick(box, Qt::Key_Return);
    WaitFetched();
  };
  rowsPerPage(u"10"_s);
  EXPECT_EQ(Grid()->model()->rowCount(), 10);
  EXPECT_EQ(Frame()->NoOfPagesEdit()->text(), u"1"_s);
  struct TStep {
    const char* Name;
    std::function<void()> Move;
    QString Page;
    QString FirstId;
  };
  const TStep steps[] = {
    {"next", [&] { Frame()->NextPageClick(); }, u"2"_s, u"11"_s},
    {"last", [&] { Frame()->LastPageClick(); }, u"3"_s, u"21"_s},
    {"previous", [&] { Frame()->PreviousPageClick(); }, u"2"_s, u"11"_s},
    {"first", [&] { Frame()->FirstPageClick(); }, u"1"_s, u"1"_s},
    {"typed",
     [&] {
       QLineEdit* pages = Frame()->NoOfPagesEdit();
       pages->setFocus();
       pages->selectAll();
       QTest::keyClicks(pages, u"3"_s);
       QTest::keyClick(pages, Qt::Key_Return);
     },
     u"3"_s, u"21"_s},
  };
  for (const TStep& step : steps) {
    step.Move();
    WaitFetched();
    EXPECT_EQ(Frame()->NoOfPagesEdit()->text(), step.Page) << step.Name;
    EXPECT_EQ(firstId(), step.FirstId) << step.Name;
  }
  EXPECT_EQ(Grid()->model()->rowCount(), 5);
}

TEST_F(DataEditTabTest, ColumnWidthsAreKeptAcrossReopeningWhateverTheColumnsAreCalled)
{
  Run("CREATE TABLE odd (id INTEGER PRIMARY KEY, \"a\\b\" TEXT, \"c/d\" TEXT, \"50%\" TEXT)");
  Run("INSERT INTO odd VALUES (1, 'x', 'y', 'z')");
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), FDatabase, 1));
  TDeverirHandle odd = 0;
  for (const TDeverirHandle table : ListOf(FDatabase, Engine::SqliteProp::SchemaTables))
    if (NameOf(table) == u"odd"_s)
      odd = table;
  ASSERT_NE(odd, 0u);
  const QString title = DataTabTitle(u"odd"_s, u"main"_s, u"Sales"_s, u"Table"_s);
  const int widths[] = {61, 123, 77, 140};
  FTab = std::make_unique<TDataEditTab>();
  FTab->show();
  FTab->OpenObjectData(odd, title);
  WaitFetched();
  ASSERT_EQ(Data()->FieldInfos().at(1).FieldName, u"a\\b"_s);
  for (int column = 0; column < 4; ++column)
    Grid()->setColumnWidth(column, widths[column]);
  FTab.reset();

  FTab = std::make_unique<TDataEditTab>();
  FTab->show();
  FTab->OpenObjectData(odd, title);
  WaitFetched();
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(Grid()->columnWidth(column), widths[column]) << column;
}

} // namespace
